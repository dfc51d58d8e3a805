/*
 * Turns window messages, input, posted callbacks and timer ticks into calls on the root and its
 * active controller. Input goes through route, which runs due timers, delivers the event, asks for
 * a repaint and re-arms the wake thread; paints and posted callbacks also run timers first and
 * re-arm last. windowProc brackets each dispatch so that repaint requests made inside it collapse
 * into one. Until init has made the root, input finds no controller and is dropped.
 */
#include "platform/app/ReaderApp.h"

#include "platform/app/AppClock.h"
#include "platform/app/AppInputTarget.h"
#include "platform/app/AppRoot.h"
#include "platform/app/AppRootFactory.h"
#include "platform/app/UiTimerThread.h"
#include "platform/core/Callback.h"
#include "platform/core/MethodCallback.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "platform/services/SettingsStore.h"

#include <algorithm>
#include <memory>

namespace {

ReaderApp* s_reader = nullptr;

constexpr int32_t MenuKindPopup = 0;
constexpr int32_t SettingFontFace = 55;
constexpr int32_t SettingFontSize = 56;

}  // namespace

ReaderApp::ReaderApp(const AppConfig& config, WindowBackend& backend, AppRootFactory& factory,
                     const AppClock& clock)
    : Application(config, backend), m_factory(factory), m_clock(clock), m_currentTick(clock.now()) {
    s_reader = this;
}

ReaderApp::~ReaderApp() {
    // A thread still running at this point (shutdown never ran) is stopped before its frame goes.
    m_timerThread.reset();
    m_splashScreen.reset();
    m_mainScreen.reset();
    // The timer list deletes its waiting callbacks unrun.
    m_timers.clear();
    // A frame constructed later has already replaced the pointer, and destroying this one must not
    // take that away.
    if (s_reader == this) {
        s_reader = nullptr;
    }
}

ReaderApp* ReaderApp::instance() { return s_reader; }

// ---- timers ----

void ReaderApp::addTimer(int32_t milliseconds, Callback* callback) {
    m_currentTick = m_clock.now();
    // A negative delay would wrap to a huge unsigned number, so it counts as zero: at tick 1000,
    // -5 is due at 1000 and 125 at 1125. The wake thread is not told here; it learns of the entry
    // at the next scheduleTimerWake.
    uint64_t delay = milliseconds > 0 ? static_cast<uint64_t>(milliseconds) : 0;
    m_timers.add(m_currentTick + delay, callback);
}

void ReaderApp::runDueTimers() {
    m_currentTick = m_clock.now();
    m_timers.runDue(m_currentTick);
    scheduleTimerWake();
}

// The controller is looked up after the timers have run, because a callback may change which one
// is active.
AppInputTarget* ReaderApp::runTimersForInput() {
    m_currentTick = m_clock.now();
    m_timers.runDue(m_currentTick);
    return m_root != nullptr ? m_root->activeController() : nullptr;
}

void ReaderApp::scheduleTimerWake() {
    // Needs no initial value: earliest writes it whenever it returns true, and with an empty list
    // the thread is left alone.
    uint64_t due;
    if (m_timerThread && m_timers.earliest(due)) {
        m_timerThread->wakeAt(due);
    }
}

void ReaderApp::runPostedCallback(Callback* callback) {
    // Owned before the timers run, so the callback is freed even if one of theirs throws.
    std::unique_ptr<Callback> owned(callback);
    runTimersForInput();
    if (owned) {
        owned->invoke();
    }
    // Deleted before the wake is computed, so a timer added by its destructor is still counted.
    owned.reset();
    scheduleTimerWake();
}

// ---- repaints ----

void ReaderApp::requestRepaint() {
    // Inside a dispatch only the flag is set, so several requests during one key press cost a
    // single paint when windowProc finishes.
    if (m_dispatching) {
        m_repaintPending = true;
    } else {
        invalidate();
    }
}

void ReaderApp::requestRepaintSoon() {
    // The pointer doubles as the "already asked" flag: requests at 0, 40 and 100 ms give one
    // repaint, due at 125 ms.
    if (m_deferredRepaint != nullptr) {
        return;
    }
    m_deferredRepaint = new MethodCallback<ReaderApp>(this, &ReaderApp::doDeferredRepaint);
    addTimer(DeferredRepaintMilliseconds, m_deferredRepaint);
}

void ReaderApp::doDeferredRepaint() {
    // The timer list deletes the callback once this returns; a pointer left behind would block
    // every later deferred repaint.
    m_deferredRepaint = nullptr;
    requestRepaint();
}

// ---- soft keys and message boxes ----

int32_t ReaderApp::setSoftKeyBar(int32_t barId) {
    // The result is the id held before the call in both cases: with bar 5 current, asking for 7
    // returns 5 whether the bar was rebuilt or not, so callers can't tell from it that a request
    // was refused.
    if (!m_menuOpen && isActive() && (m_barDirty || barId != m_currentBar)) {
        int32_t previous = m_currentBar;
        m_currentBar = barId;
        destroyMenuBar();
        createMenuBar(barId);
        m_barDirty = false;
        return previous;
    }
    return m_currentBar;
}

void ReaderApp::setSoftKeyItem(int32_t kind, int32_t command, const String* text, bool enabled, bool remove) {
    SoftKeyBar& bar = softKeyBar();
    // Any kind other than 0 counts as a soft key. Only those changes mark the bar for painting,
    // since pop-up entries don't show on the strip.
    if (kind == MenuKindPopup) {
        if (remove) {
            bar.menu().remove(command);
        } else {
            bar.menu().setItem(command, text, enabled);
        }
        return;
    }
    if (bar.setKey(command, text, enabled, remove)) {
        markBarForPaint();
    }
}

void ReaderApp::cleanSoftKeyMenu() {
    softKeyBar().menu().clean();
    // The next setSoftKeyBar builds the bar again, which brings the removed entries back.
    m_barDirty = true;
}

int32_t ReaderApp::messageBox(const String& text, const String* title, uint32_t flags) {
    // A box without a title of its own (the questions and notices) carries the program's name
    // rather than an empty title bar.
    return showMessageBox(stripTags(text), title != nullptr && !title->isEmpty() ? stripTags(*title) : config().title,
                          flags);
}

String ReaderApp::stripTags(const String& text) {
    const char16_t* chars = text.text();
    int32_t length = text.length();
    std::u16string out;
    out.reserve(static_cast<size_t>(length));
    int32_t i = 0;
    while (i < length) {
        if (chars[i] == u'<') {
            int32_t close = i + 1;
            // The scan looks for ">" alone, so a second "<" inside the run is cut with it. A text
            // such as "1 < 2" has no ">" and stays whole.
            while (close < length && chars[close] != u'>') {
                ++close;
            }
            if (close >= length) {
                // No ">" follows: the rest stays as it is.
                out.append(chars + i, static_cast<size_t>(length - i));
                break;
            }
            i = close + 1;
            continue;
        }
        out.push_back(chars[i]);
        ++i;
    }
    return String::fromChars(out.data(), static_cast<int>(out.size()));
}

int32_t ReaderApp::keyToCommand(int32_t key, const KeyMap& keys) {
    // Only the letter table uses the folded key; the tests after it compare the key as it came.
    int32_t lower = key >= 'A' && key <= 'Z' ? key + ('a' - 'A') : key;
    int32_t command = 0;
    switch (lower) {
    case ' ': command = 41; break;
    case 'b': command = 3; break;
    case 'd': command = 2008; break;  // the help page's "Send menu": send the article
    case 'e': command = 2006; break;
    case 'f': command = 34; break;
    case 'h': command = 2025; break;
    case 'l': command = 2011; break;
    case 'n': command = 2005; break;
    case 'p': command = 2007; break;
    case 'q': command = 21; break;
    case 'r': command = 2019; break;
    case 's': command = 6; break;
    case 't': command = 4; break;
    case 'u': command = 2014; break;
    case 'y': command = 7; break;
    default: break;
    }
    // Tested last, so they win over the letters.
    if (key == '$') command = 4;
    if (key == '#') command = 3;
    // Later tests win over earlier ones: if keys.down equals 'n' the result is 41 and not 2005,
    // and a code shared by up and action gives 2003.
    if (key == keys.up) command = 40;
    if (key == keys.down) command = 41;
    if (key == keys.left) command = 44;
    if (key == keys.right) command = 45;
    if (key == keys.action) command = 2003;
    return command;
}

void ReaderApp::fullScreenKeyFilter(int32_t key, const KeyMap& keys) {
    // A key without a command yields 0 and reaches the default too, so it ends full-screen mode
    // just as 'h' does.
    switch (keyToCommand(key, keys)) {
    case 3: case 4: case 6: case 40: case 41: case 44: case 45: case 2003: case 2005: case 2007:
        return;
    default:
        if (isFullScreen()) {
            leaveFullScreen();
        }
    }
}

// ---- the Application slots ----

bool ReaderApp::preTranslateMessage(const AppMessageRecord& message) {
    if (m_root == nullptr) {
        return false;
    }
    // Runs before the lookup, so a change of controller made here already applies to this message.
    m_root->onTimer();
    AppInputTarget* active = m_root->activeController();
    return active != nullptr && active->preTranslateMessage(message);
}

int32_t ReaderApp::onDisplayInit(DisplaySurface&) { return 0; }
int32_t ReaderApp::onDisplayRestore(DisplaySurface&) { return 0; }

int32_t ReaderApp::render(Surface* surface, uint32_t) {
    if (surface == nullptr || !m_mainScreen) {
        return 0;
    }
    Graphics graphics(*surface);
    setCurrentSurface(surface);
    // Timers run before drawing, so what they change, the active controller included, shows in
    // this frame.
    if (AppInputTarget* active = runTimersForInput()) {
        active->setupMenu();
        active->render(graphics);
    }
    scheduleTimerWake();
    return 0;
}

int32_t ReaderApp::init() {
    settings().load();
    // Needs the settings loaded, as face and size are read from them.
    setFontFace(settings().getString(SettingFontFace), settings().getInt(SettingFontSize));
    // The lambda makes a new callback on each call, because a posted one is deleted after it runs.
    // It captures this, so the thread must end before the frame does.
    m_timerThread = std::make_unique<UiTimerThread>(
        m_clock, [this]() -> Callback* { return new MethodCallback<ReaderApp>(this, &ReaderApp::runDueTimers); });
    m_root = m_factory.createRoot(*this);
    if (m_root == nullptr) {
        setError(u"Out of memory.", 0);
        return AppMessage::Failed;
    }
    // If start returns false the thread object stays unstarted, yet init carries on and still
    // succeeds.
    if (m_root->start()) {
        m_timerThread->startThread();
    }
    // The root gets bare pointers while the two members own the screens. The main screen is pushed
    // first, so the splash covers it until the timed callback below.
    m_mainScreen.reset(m_factory.createMainScreen(*this, *m_root));
    if (m_mainScreen) {
        m_root->pushScreen(m_mainScreen.get());
    }
    m_splashScreen.reset(m_factory.createSplashScreen(*this, *m_root));
    if (m_splashScreen) {
        m_root->pushScreen(m_splashScreen.get());
    }
    addTimer(SplashMilliseconds, m_root->popToHomeCallback());
    // Nine tenths of the shorter side, fraction cut off: a 640 by 480 client area gives 432.
    adImageSize.store(static_cast<int32_t>(0.9 * std::min(clientWidth(), clientHeight())));
    return 0;
}

int32_t ReaderApp::shutdown() {
    // The thread stops first so that it can't call into a frame being taken apart. The root shuts
    // down next, while the screens it was given still exist. The null tests let this run after a
    // failed init.
    if (m_timerThread) {
        m_timerThread->stop();
        m_timerThread.reset();
    }
    if (m_root != nullptr) {
        m_root->shutdown();
    }
    m_mainScreen.reset();
    m_splashScreen.reset();
    return 0;
}

int32_t ReaderApp::onActivate(bool) {
    if (Surface* surface = backBuffer()) {
        surface->setClipRect(nullptr);
    }
    return present();
}

// The repaint is requested even when no controller got the event, since the timers may have
// changed something. The wake comes last so that timers added by the handler count.
template <class Deliver>
void ReaderApp::route(Deliver deliver) {
    AppInputTarget* active = runTimersForInput();
    if (active != nullptr) {
        deliver(*active);
    }
    requestRepaint();
    scheduleTimerWake();
}

int32_t ReaderApp::keyDown(int32_t key, const KeyMap& keys) {
    // Full-screen mode is left before the controller sees the key.
    fullScreenKeyFilter(key, keys);
    route([&](AppInputTarget& target) { target.onKeyDown(key, keys); });
    return 0;
}

int32_t ReaderApp::keyUp(int32_t key, const KeyMap& keys) {
    route([&](AppInputTarget& target) { target.onKeyUp(key, keys); });
    return 0;
}

int32_t ReaderApp::stylusDown(int32_t x, int32_t y) {
    // Pen events go to the root, not to the controller passed in. The lambda runs only when a
    // controller was found, which also proves that m_root is not null.
    route([&](AppInputTarget&) { m_root->pointerDown(x, y); });
    return 0;
}

int32_t ReaderApp::stylusUp(int32_t x, int32_t y) {
    route([&](AppInputTarget&) { m_root->pointerUp(x, y); });
    return 0;
}

int32_t ReaderApp::stylusDoubleClick(int32_t x, int32_t y) {
    route([&](AppInputTarget&) { m_root->pointerDoubleClick(x, y); });
    return 0;
}

int32_t ReaderApp::stylusMove(int32_t x, int32_t y) {
    route([&](AppInputTarget&) { m_root->pointerMove(x, y); });
    return 0;
}

int32_t ReaderApp::onResize(int32_t width, int32_t height) {
    // Makes the next permitted setSoftKeyBar rebuild the bar even for an unchanged id.
    m_barDirty = true;
    route([&](AppInputTarget& target) { target.onResize(width, height); });
    return 0;
}

int32_t ReaderApp::onCommand(int32_t command) {
    route([&](AppInputTarget& target) { target.handleCommand(command); });
    return 0;
}

int32_t ReaderApp::onServiceAvailability(bool) { return 0; }

intptr_t ReaderApp::onPostedCallback(uintptr_t, Callback* callback) {
    runPostedCallback(callback);
    return 0;
}

intptr_t ReaderApp::windowProc(const AppMessageRecord& message) {
    // Messages sent from inside a dispatch (the pop-up's) keep the outer dispatch's state.
    bool outer = !m_dispatching;
    // Saved because the flag is cleared for this message; a nested dispatch has to hand the outer
    // request back.
    bool pendingBefore = m_repaintPending;
    m_dispatching = true;
    m_repaintPending = false;
    // updateMenus comes first, as clean drops whatever is still disabled. m_menuOpen is set last
    // because setSoftKeyBar refuses to rebuild once it is true.
    if (message.message == AppMessage::InitMenuPopup) {
        if (m_root != nullptr) {
            m_root->updateMenus();
        }
        cleanSoftKeyMenu();
        m_menuOpen = true;
    } else if (message.message == AppMessage::ExitMenuLoop) {
        m_menuOpen = false;
    }
    intptr_t result = Application::windowProc(message);
    if (outer) {
        // An inactive window skips the direct paint, and its request falls through to invalidate.
        if (isActive() && m_repaintPending) {
            // Cleared before painting, so that a true value afterwards can only be a new request.
            m_repaintPending = false;
            present();
        }
        // A paint may ask for another (a form that closed takes itself off the stack and draws
        // nothing, leaving the screen it covered to the next paint): that paint still comes.
        if (m_repaintPending) {
            invalidate();
        }
        m_repaintPending = false;
        m_dispatching = false;
    } else {
        // A nested dispatch never paints; it passes on its own request or the saved one for the
        // outer dispatch to serve.
        m_repaintPending = m_repaintPending || pendingBefore;
    }
    return result;
}
