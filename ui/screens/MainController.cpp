/*
 * Connects the application frame to whichever screen is in front. Frame calls enter through
 * FrameRoot, and m_current, backed by m_stack, decides which controller receives them; the root
 * itself is the bottom entry. Keys become commands for the active controller, and those it passes
 * on end in handleCommand. Engine messages turn into message boxes, or wait in m_heldMessages
 * while the splash is current and appear in popToHome. start() has to run before refreshes or
 * account set-up can work, and shutdown() or the destructor undoes its listener registration.
 */
#include "ui/screens/MainController.h"

#include "data/store/Database.h"
#include "data/store/FileCache.h"
#include "platform/app/AppClock.h"
#include "platform/app/ReaderApp.h"
#include "platform/core/MemberCallback.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/services/SettingsStore.h"
#include "ui/screens/AboutScreen.h"
#include "ui/screens/AccountSetupScreen.h"
#include "ui/screens/EngineImagePoster.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/screens/SplashScreen.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/ScreenStack.h"
#include "ui/toolkit/Element.h"

namespace {

// Set at the end of the constructor and cleared by the destructor only if it still names that
// object. The hooks below are plain functions without an object, so they reach the controller
// through it and do nothing while it is null.
MainController* s_instance = nullptr;

// The toolkit's pop-ups and form hosts put themselves on the stack through these.
void pushOnRoot(Controller* screen) {
    if (s_instance != nullptr) s_instance->pushScreen(screen);
}
void popOnRoot() {
    if (s_instance != nullptr) s_instance->popScreen();
}
Controller* currentOnRoot() { return s_instance != nullptr ? s_instance->currentScreen() : nullptr; }

constexpr int32_t SettingAskBeforeClose = 21;
// Zero or a negative value turns the automatic refresh off; see onTimer.
constexpr int32_t SettingRefreshMinutes = 27;
constexpr int32_t SettingRefreshAtStart = 33;
constexpr int32_t SettingFullCacheKilobytes = 36;
constexpr int32_t SettingThumbCacheKilobytes = 37;
constexpr int32_t SettingAirplaneMode = 52;
constexpr int32_t SettingFontFace = 55;
constexpr int32_t SettingFontSize = 56;

constexpr int32_t StringCloseQuestion = 2072;
constexpr int32_t StringErrorTitle = 2266;

constexpr uint32_t BoxInfo = 0x10040;
constexpr uint32_t BoxError = 0x10010;
constexpr uint32_t BoxWarning = 0x10030;
constexpr uint32_t BoxYesNo = 0x10024;
constexpr uint32_t BoxYesNoCancel = 0x10023;

constexpr uint64_t MillisecondsPerMinute = 60000;

}  // namespace

// What the frame holds: its pointer calls are the root's capture routing, which differ from the
// Controller pointer slots of the same names that screens reach through their delegates.
class MainController::FrameRoot final : public AppRoot {
public:
    explicit FrameRoot(MainController& root) : m_root(root) {}

    bool start() override { return m_root.start(); }
    void shutdown() override { m_root.shutdown(); }
    void onTimer() override { m_root.onTimer(); }
    AppInputTarget* activeController() override { return m_root.activeController(); }
    void pushScreen(AppInputTarget* screen) override {
        // The reader's factory makes only Controllers; anything else cannot be shown.
        if (Controller* controller = dynamic_cast<Controller*>(screen)) {
            m_root.pushScreen(controller);
        }
    }
    void updateMenus() override { m_root.updateMenus(); }
    void pointerDown(int32_t x, int32_t y) override { m_root.framePointerDown(x, y); }
    void pointerUp(int32_t x, int32_t y) override { m_root.framePointerUp(x, y); }
    void pointerDoubleClick(int32_t x, int32_t y) override { m_root.framePointerDoubleClick(x, y); }
    void pointerMove(int32_t x, int32_t y) override { m_root.framePointerMove(x, y); }
    Callback* popToHomeCallback() override { return m_root.popToHomeCallback(); }

private:
    MainController& m_root;
};

// m_current starts as the root itself, so the first push stores the root at the bottom of m_stack.
// After pushing A and then B the stack is [root, A] with B current; two pops lead back to the root
// with an empty stack.
MainController::MainController(ReaderApp& app, std::unique_ptr<Engine> engine)
    : m_app(app), m_current(this), m_engine(std::move(engine)),
      m_appRoot(std::make_unique<FrameRoot>(*this)) {
    m_stack.reserve(4);
    m_imagePoster = std::make_unique<EngineImagePoster>(*m_engine);
    // ImageEnvironment is given a raw pointer while this object keeps the ownership, which is why
    // the destructor withdraws it before the poster goes.
    ImageEnvironment::setDownloadPoster(m_imagePoster.get());
    m_about = std::make_unique<AboutScreen>(this, popScreenCallback());
    m_settingsScreen = std::make_unique<SettingsScreen>(*this);
    m_lastRefresh = 0;
    s_instance = this;
    ScreenStack::setHooks(ScreenStack::Hooks{&pushOnRoot, &popOnRoot, &currentOnRoot});
}

MainController::~MainController() {
    // Withdrawn only if the registered poster is still this one, so a poster set later by someone
    // else stays in place.
    if (ImageEnvironment::downloadPoster() == m_imagePoster.get()) {
        ImageEnvironment::setDownloadPoster(nullptr);
    }
    // False when start() failed early or shutdown() has already run, so the listener is not
    // removed a second time.
    if (m_listening) {
        m_engine->removeListener(this);
    }
    if (s_instance == this) {
        ScreenStack::setHooks(ScreenStack::Hooks{nullptr, nullptr, nullptr});
        s_instance = nullptr;
    }
}

MainController* MainController::instance() { return s_instance; }

uint64_t MainController::now() const { return m_app.clock().now(); }

// ---- start-up and shutdown ----

bool MainController::start() {
    // Made before the database test, so popToHome finds it even when start() fails.
    m_accountSetup = std::make_unique<AccountSetupScreen>(*m_engine, this);
    if (!m_engine->isOpen()) {
        // Goes through onEngineMessage rather than straight to showError: if the splash is
        // current, the text is held until popToHome. Returning here leaves the engine unstarted
        // and m_listening false.
        onEngineMessage(MessageError, m_engine->database().lastError());
        return false;
    }
    // The resume flag and cache limits are set before the engine starts working, so its first
    // tasks already run under them.
    applySettings();
    bool started = m_engine->start();
    m_engine->addListener(this);
    m_listening = true;
    if (settings().isRegistered()) {
        // Counting from now puts the first automatic refresh a full interval after the start,
        // whether or not one is also requested here.
        m_lastRefresh = now();
        if (settings().getBool(SettingRefreshAtStart)) {
            requestRefresh();
        }
    }
    return started;
}

void MainController::applySettings() {
    m_engine->setResumeEnabled(true);
    applyCacheLimits();
}

void MainController::applyCacheLimits() {
    // Either cache may be missing, so each is tested on its own and one without the other still
    // gets its limit.
    if (FileCache* thumbs = m_engine->thumbCache()) {
        thumbs->setLimit(settings().getInt(SettingThumbCacheKilobytes));
    }
    if (FileCache* full = m_engine->fullCache()) {
        full->setLimit(settings().getInt(SettingFullCacheKilobytes));
    }
}

void MainController::shutdown() {
    // The engine is stopped while this object is still registered, so what it reports during the
    // stop can still arrive here.
    m_engine->stop();
    m_engine->removeListener(this);
    m_listening = false;
}

// ---- the screen stack ----

void MainController::pushScreen(Controller* screen) {
    if (screen == nullptr) {
        return;
    }
    // The old screen is told it is hidden before the new one is told it is shown, so two screens
    // do not both believe they are in front. popScreen keeps the same order.
    if (m_current != nullptr) {
        m_current->onHidden();
    }
    m_stack.push_back(m_current);
    m_current = screen;
    m_current->onShown();
    // The menu comes from the innermost active controller, not from the pushed screen itself, and
    // is asked for after onShown so that the screen can settle its active child first.
    activeController()->setupMenu();
    m_app.requestRepaint();
}

void MainController::popScreen() {
    // An empty stack means the root is current, and there is nothing below it.
    if (m_stack.empty()) {
        return;
    }
    // The screen that leaves is not deleted here. The stack holds plain pointers, and the owners
    // keep their screens for the next time.
    m_current->onHidden();
    m_current = m_stack.back();
    m_stack.pop_back();
    m_current->onShown();
    activeController()->setupMenu();
    repaint();
}

void MainController::popToHome() {
    // Popped first, so that the boxes below stand over the screen underneath and not over the
    // splash.
    popScreen();
    // What the engine reported while the start-up picture was up is shown now, over the screen
    // the user is on.
    std::vector<std::pair<int32_t, String>> held;
    // The list is emptied before the first box opens. Messages that arrive while a box is up can
    // then be added to m_heldMessages without disturbing this loop.
    held.swap(m_heldMessages);
    for (const auto& [kind, text] : held) {
        showEngineMessage(kind, text);
    }
    // Comes after the held messages, so the user has read any start-up error before being asked
    // for an account. The pointer is null until start() has run.
    if (!settings().isRegistered() && m_accountSetup) m_accountSetup->start();
}

Callback* MainController::popToHomeCallback() {
    return MemberCallback::create(this, &MainController::popToHome);
}

Callback* MainController::popScreenCallback() {
    return MemberCallback::create(this, &MainController::popScreen);
}

// ---- refreshes ----

void MainController::requestRefresh() {
    if (settings().getBool(SettingAirplaneMode) || !settings().isRegistered()) {
        return;
    }
    m_engine->post(TaskRefresh);
}

void MainController::refreshNow() {
    requestRefresh();
    // Moved on even when requestRefresh declined, so the next automatic attempt is a full interval
    // away either way.
    m_lastRefresh = now();
}

void MainController::onTimer() {
    int32_t minutes = settings().getInt(SettingRefreshMinutes);
    if (minutes <= 0) {
        return;
    }
    // 64-bit ticks: the interval test never wraps, however long the reader runs.
    uint64_t due = m_lastRefresh + static_cast<uint64_t>(minutes) * MillisecondsPerMinute;
    uint64_t current = now();
    // The test is strict. With 30 minutes and a last refresh at tick 1000000, due is 2800000:
    // nothing happens at 2800000, and the refresh is requested at 2800001.
    if (due < current) {
        // Counts from the present tick rather than from due, so after a long pause one refresh
        // follows and missed intervals are not made up. It also moves when requestRefresh
        // declines, which keeps the check from firing at every call.
        m_lastRefresh = current;
        requestRefresh();
    }
}

// ---- commands, keys and menus ----

void MainController::handleCommand(int32_t command) {
    switch (command) {
    case CommandAbout:
        // MainScreen sets mode 1 again at its next layout.
        m_app.setBackKeyMode(0);
        pushScreen(m_about.get());
        break;
    case CommandRefresh:
        requestRefresh();
        break;
    case CommandSettings:
        m_app.setBackKeyMode(0);
        m_settingsScreen->showMenu();
        break;
    case CommandClose:
        closeApplication();
        break;
    case CommandToggleOffline:
        // The shortcut key of the settings menu's "Go offline" / "Go online".
        engine().setOffline(!engine().isOffline());
        repaint();
        break;
    case CommandToggleFullScreen:
        if (m_app.isFullScreen()) {
            m_app.leaveFullScreen();
        } else {
            m_app.enterFullScreen();
        }
        break;
    // The root is the last stop for commands, so an unknown one is simply dropped.
    default:
        break;
    }
}

void MainController::closeApplication() {
    // The question is asked only when the setting is on, and any answer other than yes keeps the
    // program running.
    if (settings().getBool(SettingAskBeforeClose) &&
        askYesNo(String(StringCloseQuestion, true)) != AnswerYes) {
        return;
    }
    m_app.requestExit();
}

void MainController::onKeyDown(int32_t key, const KeyMap& keys) {
    int32_t command = ReaderApp::keyToCommand(key, keys);
    // Zero means the key has no command. Others go to the active controller first, which may take
    // them or hand them back to handleCommand here, as MainScreen does.
    if (command != 0) {
        activeController()->handleCommand(command);
    }
}

void MainController::updateMenus() {
    // The common entries are set first, so the active controller can still change them in its own
    // updateMenu.
    setMenuItem(MenuPopup, CommandSettings, nullptr, true, false);
    setMenuItem(MenuPopup, CommandClose, nullptr, true, false);
    activeController()->updateMenu();
}

int32_t MainController::setMenuBar(int32_t barId) { return m_app.setSoftKeyBar(barId); }

void MainController::setMenuItem(int32_t where, int32_t command, const String* text, bool enabled,
                                 bool hidden) {
    m_app.setSoftKeyItem(where, command, text, enabled, hidden);
}

// ---- the Controller slots ----

Controller* MainController::activeController() {
    // The comparison with this ends the recursion: while the root is current, asking m_current
    // would call this same method without end.
    return m_current == this ? this : m_current->activeController();
}

Application* MainController::getApp() { return &m_app; }

void MainController::schedule(int32_t ms, Callback* callback) { m_app.addTimer(ms, callback); }

void MainController::repaint() { m_app.requestRepaint(); }

void MainController::scheduleUpdate() { m_app.requestRepaintSoon(); }

void MainController::render(Graphics& g) {
    Element* element = m_current != nullptr ? m_current->getElement() : nullptr;
    // The root has no element of its own, so nothing is painted until a screen has been pushed.
    if (element == nullptr) {
        return;
    }
    // The element fills the whole surface, and it is laid out before painting because its children
    // take their positions from these bounds.
    element->setBounds(Rect(0, 0, g.width(), g.height()));
    element->layout(g);
    element->paintClipped(g);
}

void MainController::pointerDown(int32_t x, int32_t y) {
    if (m_current == this || m_current == nullptr) {
        return;
    }
    if (Element* element = m_current->getElement()) {
        element->onPointerDown(x, y);
    }
}

void MainController::capturePointer(Controller* target, int32_t x, int32_t y) { m_capture.capture(target, x, y); }

void MainController::framePointerDown(int32_t x, int32_t y) {
    // Must precede the call to the screen. The screen may capture the pointer during its
    // pointerDown, and clearing afterwards would throw that capture away and lose the following
    // moves and release.
    m_capture.pressed(x, y);
    if (m_current != nullptr && m_current != this) {
        m_current->pointerDown(x, y);
    }
}

void MainController::framePointerUp(int32_t x, int32_t y) { m_capture.release(x, y); }

void MainController::framePointerDoubleClick(int32_t x, int32_t y) { m_capture.doubleClick(x, y); }

void MainController::framePointerMove(int32_t x, int32_t y) { m_capture.move(x, y); }

// ---- message boxes ----

void MainController::showInfo(const String& text) { m_app.messageBox(text, nullptr, BoxInfo); }

void MainController::showError(const String& text) {
    String title(StringErrorTitle, true);
    m_app.messageBox(text, &title, BoxError);
}

void MainController::showWarning(const String& text) { m_app.messageBox(text, nullptr, BoxWarning); }

int32_t MainController::askYesNo(const String& text) { return m_app.messageBox(text, nullptr, BoxYesNo); }

int32_t MainController::askYesNoCancel(const String& text) {
    return m_app.messageBox(text, nullptr, BoxYesNoCancel);
}

// ---- engine events ----

void MainController::onEngineEvent(const EngineEvent& event) {
    // Acts on saved settings alone; other events are left to the other listeners.
    if (event.code == CodeSettingsSaved) {
        setFontFace(settings().getString(SettingFontFace), settings().getInt(SettingFontSize));
        // The Cache page and "Restore defaults" change the limits; the caches follow now, not at
        // the next start.
        applyCacheLimits();
    }
}

void MainController::onEngineMessage(int32_t kind, const String& text) {
    // No box over the start-up picture: a send resumed at start may well be answered first.
    if (dynamic_cast<SplashScreen*>(m_current) != nullptr) {
        // Other kinds are dropped here, just as showEngineMessage would ignore them later.
        if (kind == MessageError || kind == MessageInfo) {
            m_heldMessages.emplace_back(kind, text);
        }
        return;
    }
    showEngineMessage(kind, text);
}

void MainController::showEngineMessage(int32_t kind, const String& text) {
    if (kind == MessageError) {
        showError(text);
    } else if (kind == MessageInfo) {
        showInfo(text);
    }
}

// The object belongs to this controller, so the reference is good only while the controller lives.
AppRoot& MainController::appRoot() { return *m_appRoot; }
