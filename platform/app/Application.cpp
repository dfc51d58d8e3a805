/*
 * Runs the window from start-up to teardown on one UI thread. Backend events become queued
 * messages, getMessage hands them out one at a time, and windowProc passes them to the hooks after
 * preTranslateMessage has had its chance. Work from other threads enters through UiThreadChannel
 * and joins the same queue as owned callbacks. Drawing goes to a back buffer for the client area
 * and a separate surface for the soft-key bar, with the pop-up and message boxes painted over the
 * buffer. Sizes must be updated before the display is opened, and the channel closed before the
 * backend is destroyed.
 */
#include "platform/app/Application.h"

#include "platform/app/MessageBoxView.h"
#include "platform/core/Callback.h"
#include "platform/core/MemberCallback.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/DibSection.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplayState.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "platform/os/InstanceLock.h"
#include "platform/os/WindowBackend.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

namespace {

// Set by the constructor and cleared by the destructor of the same object, so the raise listener
// in run() can find the application or learn that it is gone.
Application* s_instance = nullptr;

constexpr int32_t KeyControl = 17;
constexpr int32_t KeyBack = 27;
constexpr int32_t KeyPageUp = 33;
constexpr int32_t KeyPageDown = 34;
constexpr int32_t KeyDropped = 132;
// The soft-key code for the left key; a different code in a soft-key event counts as the right
// one.
constexpr int32_t SoftKeyLeft = 112;
constexpr int32_t CommandOk = 1;
constexpr int32_t CommandBack = 2002;
constexpr int32_t CommandClose = 2028;

std::u16string toU16(const String& text) { return std::u16string(text.text(), static_cast<size_t>(text.length())); }

// An empty rectangle is skipped rather than merged, otherwise a default one at the origin would
// stretch the result to the corner. Uniting (10, 20, 30, 40) with (0, 50, 20, 10) gives left 0,
// top 20, right 40, bottom 60, so (0, 20, 40, 40).
Rect unite(const Rect& a, const Rect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    int32_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect(left, top, right - left, bottom - top);
}

}  // namespace

Application::Application(const AppConfig& config, WindowBackend& backend)
    : m_config(config), m_backend(backend), m_width(config.width), m_height(config.height) {
    // The brand's short form, then the fixed suffix: the name a second start looks for.
    m_className = String(u"PLGN") + u" WndCls";
    // A failed allocation leaves a null pointer instead of throwing; run() tests both pointers and
    // reports it as out of memory.
    m_display.reset(new (std::nothrow) Display);
    if (m_display) {
        m_displaySurface.reset(new (std::nothrow) DisplaySurface(*m_display));
    }
    s_instance = this;
}

// The surfaces are released before m_display because they were built on it. The queue and the
// channel are emptied here too, for runs that ended before closeWindow could do it.
Application::~Application() {
    deleteQueuedCallbacks();
    if (m_channelOpen) {
        UiThreadChannel::instance().close();
        m_channelOpen = false;
    }
    m_barSurface.reset();
    m_displaySurface.reset();
    m_display.reset();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

Application* Application::instance() { return s_instance; }

// Only raises a flag: run() tests it between messages, so the message in hand is finished, and
// closeWindow drops those still queued.
int32_t Application::requestExit() {
    m_exit = true;
    return 0;
}

// Zero is refused and leaves the earlier parameter in place.
int32_t Application::setParameter(intptr_t value) {
    if (value == 0) {
        return AppMessage::Failed;
    }
    m_parameter = value;
    return 0;
}

int32_t Application::setFrameInterval(int32_t value) {
    m_frameInterval = value;
    return 0;
}

// The separate flag lets mode 0 count as a choice, whereas 0 in the configuration means no change.
// The mode takes effect at the next openDisplay.
int32_t Application::setDisplayMode(uint32_t mode) {
    m_displayModeSet = true;
    m_displayMode = mode;
    return 0;
}

// Records the text that closeWindow later shows; a later call replaces it. Two codes have fixed
// texts and ignore the text argument, even a null one.
int32_t Application::setError(const char16_t* text, int32_t code) {
    if (static_cast<uint32_t>(code) == 0xC8660110u) {
        m_error = String(u"This application requires a 16-bit Pocket PC or Smartphone.");
        return 0;
    }
    if (static_cast<uint32_t>(code) == 0xC8660120u) {
        m_error = String(u"Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows folder "
                         u"on this device.");
        return 0;
    }
    if (text == nullptr) {
        m_error = String(u"Invalid error code description.");
        return AppMessage::Failed;
    }
    StringBuffer buffer;
    buffer.append(text);
    // A negative code is appended in hexadecimal, so AppMessage::Failed adds "Error
    // code=0x80004005." on a new line; zero and positive codes add nothing.
    if (code < 0) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "\nError code=0x%x.", static_cast<unsigned>(code));
        buffer.append(hex);
    }
    m_error = buffer.toString();
    return 0;
}

// Neutral defaults: false lets the message go on to windowProc, and 0 counts as success, since
// callers that test a result treat only negative values as failure.
bool Application::preTranslateMessage(const AppMessageRecord&) { return false; }
int32_t Application::init() { return 0; }
int32_t Application::shutdown() { return 0; }
int32_t Application::onActivate(bool) { return 0; }
int32_t Application::keyDown(int32_t, const KeyMap&) { return 0; }
int32_t Application::keyUp(int32_t, const KeyMap&) { return 0; }
int32_t Application::stylusDown(int32_t, int32_t) { return 0; }
int32_t Application::stylusUp(int32_t, int32_t) { return 0; }
int32_t Application::stylusDoubleClick(int32_t, int32_t) { return 0; }
int32_t Application::stylusMove(int32_t, int32_t) { return 0; }

// The message owns the callback, so this default must delete it; it does so without running it.
intptr_t Application::onPostedCallback(uintptr_t, Callback* callback) {
    delete callback;
    return 0;
}

// Kinds 1 and 4 are passed on as a queued Minimized message, which then goes through
// preTranslateMessage like other queued messages.
intptr_t Application::onSizeMessage(int32_t kind) {
    if (kind == 1 || kind == 4) {
        postMessage(AppMessage::Minimized);
    }
    return 0;
}

int32_t Application::onConnectionCount(int32_t count) {
    // With no connections the phone's radio state would decide; this platform has no radio to
    // read, which counts as "service available".
    (void)count;
    return onServiceAvailability(false);
}

// Only bit 0x10 of the status counts: 0x30 passes true, 0x2F passes false.
int32_t Application::onPhoneStatus(int32_t status) {
    return onServiceAvailability((status & 0x10) != 0);
}

// Caches a pointer that belongs to m_displaySurface. Whoever closes or recreates that surface must
// set m_backBuffer to null, so that the next call fetches the new one. The result can be null, and
// callers check it.
Surface* Application::backBuffer() {
    if (m_backBuffer == nullptr && m_displaySurface) {
        m_backBuffer = m_displaySurface->backBuffer();
    }
    return m_backBuffer;
}

void Application::setBackKeyMode(int32_t mode) { m_backKeyMode = mode; }

// ---- start-up and the loop ----

int32_t Application::run() {
    // These two checks come before the lock and the window exist, so they return without
    // closeWindow and only leave the text in m_error.
    if (!m_display || !m_displaySurface || !m_display->isOpen()) {
        setError(u"Out of memory.", 0);
        return AppMessage::Failed;
    }
    if (!m_config.hasInstance || m_config.title.isEmpty()) {
        setError(u"Invalid configuration.", 0);
        return AppMessage::Failed;
    }
    // The lock is tried before a window is made, so a second start ends without showing one of its
    // own.
    m_instanceLock = std::make_unique<InstanceLock>(toUtf8(m_className));
    InstanceLock::Result lock = m_instanceLock->acquire();
    if (lock == InstanceLock::Result::AlreadyRunning) {
        // A second start: the running window comes to the front and this process ends.
        m_instanceLock->requestRaise();
        m_instanceLock.reset();
        return 0;
    }
    int32_t result = createMainWindow();
    if (result < 0) {
        m_instanceLock.reset();
        return result;
    }
    // Only a lock that was really acquired can hear raise requests; other results that get this
    // far run without listening. The request is handed to the UI thread through the channel, which
    // createMainWindow has opened by now.
    if (lock == InstanceLock::Result::Acquired) {
        m_instanceLock->listen([] {
            if (Application* app = Application::instance()) {
                postToUiThread(MemberCallback::create(app, &Application::raiseWindow));
            }
        });
    }
    // From here on a window exists, so a failure goes through closeWindow, which shows the
    // recorded error and releases the lock.
    result = openDisplay();
    if (result < 0) {
        closeWindow();
        return result;
    }
    // Cleared before init(), so that a requestExit() made inside the start-up hooks is still seen
    // by the loop.
    m_exit = false;
    result = init();
    // Each start-up step runs only if the one before it succeeded. A failure sets m_exit, so the
    // loop handles no message but the teardown below it still runs, shutdown() included.
    if (result >= 0) {
        result = onDisplayInit(*m_displaySurface);
    }
    if (result >= 0) {
        result = onDisplayRestore(*m_displaySurface);
    }
    if (result < 0) {
        m_exit = true;
    }
    // present() takes its dirty area from the clip, so the clip is reset for the first frame to
    // cover the whole surface.
    if (Surface* surface = backBuffer()) {
        surface->setClipRect(nullptr);
    }
    invalidate();
    // The phone watched its connection count; here one connection is reported once at start.
    postMessage(AppMessage::ConnectionCount, 1, 0);

    AppMessageRecord message;
    while (!m_exit) {
        if (!getMessage(message)) {
            break;
        }
        if (preTranslateMessage(message)) {
            // A swallowed hand-over still owns its callback: drop it unrun.
            if (message.message == AppMessage::PostedCallback) {
                delete reinterpret_cast<Callback*>(message.lParam);
            }
            continue;
        }
        windowProc(message);
    }
    // shutdown() runs while the display is still open. The cached buffer is dropped together with
    // its surface, because closeWindow may show an error box and asks backBuffer() again.
    shutdown();
    m_displaySurface->close();
    m_backBuffer = nullptr;
    closeWindow();
    return 0;
}

// Builds the window, then the channel, then the menu bar. The size comes last because the client
// height depends on whether a bar exists.
int32_t Application::createMainWindow() {
    if (!m_backend.initialize()) {
        setError(u"Could not register main m_hWnd class.", 0);
        return AppMessage::Failed;
    }
    WindowConfig window;
    window.title = toUtf8(m_config.title);
    window.width = m_backend.screenWidth();
    window.height = m_backend.screenHeight();
    window.scale = m_config.windowScale;
    if (!m_backend.create(window)) {
        setError(u"Could not create main m_hWnd.", 0);
        return AppMessage::Failed;
    }
    m_windowExists = true;
    WindowBackend* backend = &m_backend;
    // The waker holds a plain pointer to the backend, which must therefore stay usable until the
    // channel is closed; closeWindow keeps that order.
    UiThreadChannel::instance().open([backend] { return backend->wake(); });
    m_channelOpen = true;
    if (createMenuBar(InitialMenuBar) < 0) {
        return AppMessage::Failed;
    }
    updateWindowSize();
    return 0;
}

// m_height is the height of the client area, not of the screen: on a 240 by 320 screen it is 320
// less SoftKeyBar::Height while a bar exists outside full screen. Pointer events use it as the
// border between client and bar. The orientation flags compare the full screen instead.
void Application::updateWindowSize() {
    int32_t width = m_backend.screenWidth();
    int32_t height = m_backend.screenHeight();
    m_landscape = width > height;
    m_portrait = height > width;
    m_square = width == height;
    m_width = width;
    m_height = m_fullScreen || !m_barExists ? height : height - SoftKeyBar::Height;
    // A bar as tall as the screen would leave zero or less, and openDisplay passes this value on
    // as a bitmap height.
    if (m_height < 1) {
        m_height = 1;
    }
}

// Uses m_width and m_height as they stand, so updateWindowSize must have run first. A mode given
// to setDisplayMode wins over the configured one.
int32_t Application::openDisplay() {
    if (m_displayModeSet || m_config.displayMode != 0) {
        uint32_t mode = m_displayModeSet ? m_displayMode : m_config.displayMode;
        int32_t result = m_displaySurface->setOrientation(mode);
        if (result < 0) {
            setError(u"Could not change m_pDisplay mode.", result);
            return result;
        }
    }
    int32_t result = m_displaySurface->createDib(0, m_width, m_height);
    if (result < 0) {
        setError(u"Could not open m_pDisplay.", result);
        return result;
    }
    m_backBuffer = nullptr;
    // Losing the bar's surface is not fatal: presentBar then draws nothing and the program goes on
    // without a visible bar.
    m_barSurface.reset(new (std::nothrow) Surface(*m_display));
    if (m_barSurface && m_barSurface->create(0, m_width, SoftKeyBar::Height) < 0) {
        m_barSurface.reset();
    }
    m_barNeedsPaint = true;
    return 0;
}

void Application::closeWindow() {
    leaveFullScreen();
    // The error is shown first, while there may still be a window and a surface to draw it on.
    if (!m_error.isEmpty()) {
        showMessageBox(m_error, String(u"Error"),
                       AppMessage::BoxOk | AppMessage::BoxIconError | AppMessage::BoxSetForeground);
    }
    if (m_windowExists) {
        // Called directly rather than posted, because the message loop may no longer be reading
        // the queue.
        windowProc(AppMessageRecord{AppMessage::Destroy, 0, 0});
        m_windowExists = false;
    }
    // Callbacks that can no longer run are deleted unrun, and later posts fail (and delete theirs).
    if (m_channelOpen) {
        UiThreadChannel::instance().close();
        m_channelOpen = false;
    }
    deleteQueuedCallbacks();
    // The backend goes only after the channel, whose waker calls into it. The lock is released
    // last, so another start cannot take it while this window is still being torn down.
    m_backend.destroy();
    m_instanceLock.reset();
}

// The queue is swapped into a local one first, so a callback whose destructor posts a message
// cannot change the container being walked.
void Application::deleteQueuedCallbacks() {
    std::deque<AppMessageRecord> left;
    left.swap(m_queue);
    for (const AppMessageRecord& message : left) {
        if (message.message == AppMessage::PostedCallback) {
            delete reinterpret_cast<Callback*>(message.lParam);
        }
    }
}

// The queue has no lock of its own, so this is for the UI thread; other threads use
// postToUiThread.
void Application::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    m_queue.push_back(AppMessageRecord{message, wParam, lParam});
}

// Moves the channel's callbacks into the message queue instead of running them here, so they keep
// their place among other messages and pass preTranslateMessage. Each pointer is then owned by its
// message.
void Application::runChannel() {
    m_channelWoken = false;
    UiThreadChannel::instance().runPending([this](Callback* callback) {
        postMessage(AppMessage::PostedCallback, 0, reinterpret_cast<intptr_t>(callback));
    });
}

bool Application::getMessage(AppMessageRecord& message) {
    for (;;) {
        // Queued messages come first, even after m_quit is set, so what was posted before the end
        // is still handled; only an empty queue lets the quit flag stop the loop.
        if (!m_queue.empty()) {
            message = m_queue.front();
            m_queue.pop_front();
            return true;
        }
        if (m_quit) {
            return false;
        }
        // Set when a message box used up the wake event; the callbacks it announced are fetched
        // now.
        if (m_channelWoken) {
            runChannel();
            continue;
        }
        WindowEvent event;
        // Polls without waiting. Pending input is drained before a paint is considered, and since
        // m_invalid is a single flag, a burst of events costs one paint.
        if (m_backend.waitEvent(event, 0)) {
            handleWindowEvent(event);
            continue;
        }
        if (m_invalid) {
            // The paint message is made up on the spot and never queued. m_invalid stays set until
            // the Paint case of windowProc clears it.
            message = AppMessageRecord{AppMessage::Paint, 0, 0};
            return true;
        }
        // Nothing is left to do, so this blocks. An event may queue no message at all, hence the
        // new round; a timeout yields the idle Null message.
        if (m_backend.waitEvent(event, IdleWakeMilliseconds)) {
            handleWindowEvent(event);
            continue;
        }
        message = AppMessageRecord{AppMessage::Null, 0, 0};
        return true;
    }
}

void Application::handleWindowEvent(const WindowEvent& event) {
    using AppMessage::pointParam;
    // While the pop-up is showing, keys and pointer releases steer it directly and are not queued,
    // so the screen beneath receives no input.
    switch (event.kind) {
    case WindowEvent::KeyDown:
        if (m_popupShowing) {
            popupKey(event.key);
        } else {
            postMessage(AppMessage::KeyDown, static_cast<uintptr_t>(event.key));
        }
        break;
    case WindowEvent::KeyUp:
        if (!m_popupShowing) {
            postMessage(AppMessage::KeyUp, static_cast<uintptr_t>(event.key));
        }
        break;
    case WindowEvent::Char:
        // Typed text goes to the focused control; an open soft-key menu takes keys only.
        if (!m_popupShowing) {
            postMessage(AppMessage::Char, static_cast<uintptr_t>(event.key));
        }
        break;
    case WindowEvent::HotKeyDown:
    case WindowEvent::HotKeyUp:
        if (m_popupShowing) {
            // With the menu open a hot key cancels it on release; neither the press nor the
            // release reaches the window.
            if (event.kind == WindowEvent::HotKeyUp) {
                closePopup(0);
            }
        } else {
            // The key sits in the upper half of lParam and the release bit below it: releasing key
            // 27 gives 0x1B1000, pressing it 0x1B0000.
            intptr_t modifiers = event.kind == WindowEvent::HotKeyUp ? AppMessage::HotKeyRelease : 0;
            postMessage(AppMessage::HotKey, static_cast<uintptr_t>(event.key),
                        (static_cast<intptr_t>(event.key) << 16) | modifiers);
        }
        break;
    case WindowEvent::SoftKeyDown:
    case WindowEvent::SoftKeyUp:
        if (m_fullScreen && !m_popupShowing) {
            // The bar is hidden: the window gets the soft keys as plain keys.
            postMessage(event.kind == WindowEvent::SoftKeyDown ? AppMessage::KeyDown : AppMessage::KeyUp,
                        static_cast<uintptr_t>(event.key));
        } else if (event.kind == WindowEvent::SoftKeyUp) {
            softKey(event.key == SoftKeyLeft ? 0 : 1);
        }
        break;
    case WindowEvent::PointerDown:
        if (m_popupShowing) {
            break;
        }
        // The place of the press decides who gets the rest of the gesture. One that began in the
        // client area keeps delivering moves and its release even over the bar, and one that began
        // on the bar never reaches the screen.
        if (event.y >= m_height && isMenuBarVisible()) {
            m_barPressed = SoftKeyBar::keyAt(event.x, m_width);
            m_pointerInClient = false;
        } else {
            m_pointerInClient = true;
            postMessage(AppMessage::LButtonDown, 1, pointParam(event.x, event.y));
        }
        break;
    case WindowEvent::PointerMove:
        if (m_pointerInClient && !m_popupShowing) {
            postMessage(AppMessage::MouseMove, 1, pointParam(event.x, event.y));
        }
        break;
    case WindowEvent::PointerUp:
        if (m_popupShowing) {
            // The pop-up acts on the release alone: the item under it is chosen wherever the press
            // was, and a release off the items cancels.
            int index = m_bar.menu().itemAt(m_popupBox, event.x, event.y);
            if (index >= 0) {
                closePopup(m_bar.menu().at(index).command);
            } else if (event.y < m_height) {
                closePopup(0);
            } else {
                closePopup(0);
            }
        } else if (m_pointerInClient) {
            m_pointerInClient = false;
            postMessage(AppMessage::LButtonUp, 0, pointParam(event.x, event.y));
        } else if (m_barPressed >= 0) {
            // A bar key fires only if the release lands on the key that was pressed; sliding off
            // cancels it.
            int pressed = m_barPressed;
            m_barPressed = -1;
            if (event.y >= m_height && SoftKeyBar::keyAt(event.x, m_width) == pressed) {
                softKey(pressed);
            }
        }
        break;
    case WindowEvent::Activate:
        postMessage(AppMessage::Activate,
                    event.flag == 0 ? AppMessage::Inactive : event.byClick ? AppMessage::ClickActive : AppMessage::Active);
        break;
    case WindowEvent::ScreenChanged:
        postMessage(AppMessage::SettingChange, AppMessage::SettingScreenChanged);
        break;
    case WindowEvent::Close:
        postMessage(AppMessage::SysCommand, AppMessage::SysClose);
        break;
    case WindowEvent::Expose:
        invalidate();
        break;
    case WindowEvent::Command:
        postMessage(AppMessage::Command, static_cast<uintptr_t>(event.key));
        break;
    case WindowEvent::Wake:
        runChannel();
        break;
    case WindowEvent::Quit:
        // Only a flag: messages already queued are still handled before getMessage reports the
        // end.
        m_quit = true;
        break;
    case WindowEvent::None:
        break;
    }
}

// Runs on the UI thread as a posted callback when a second start asks for the window. An inactive
// window also gets an Activate message, so painting resumes without waiting for the backend to
// report the focus.
void Application::raiseWindow() {
    m_backend.raise();
    if (!m_active) {
        postMessage(AppMessage::Activate, AppMessage::Active);
    }
}

// ---- the window procedure ----

intptr_t Application::windowProc(const AppMessageRecord& message) {
    using namespace AppMessage;
    switch (message.message) {
    case Destroy:
        destroyMenuBar();
        // Lets getMessage end the loop once the queue is empty, also when the window is closed
        // from inside a message.
        m_quit = true;
        return 0;
    case Size:
        return onSizeMessage(static_cast<int32_t>(message.wParam));
    case Activate:
        return onActivateMessage(message.wParam, message.lParam);
    case Paint:
        // Consumed either way: an inactive window that left the request standing would be asked
        // to paint again at once, for ever.
        m_invalid = false;
        if (m_active) {
            present();
        }
        return 0;
    case SettingChange:
        return onSettingChange(message.wParam, message.lParam);
    case KeyDown:
        return onKeyDownMessage(static_cast<int32_t>(message.wParam));
    case KeyUp: {
        int32_t key = static_cast<int32_t>(message.wParam);
        // A release is delivered only for the key last pressed. Code that sets m_keyLastPressed to
        // zero, as setFullScreen does, thereby suppresses the release of a key still held.
        if (key == m_keyLastPressed && key != KeyControl) {
            keyUp(key, m_keyMap);
        }
        m_keyLastPressed = 0;
        return 0;
    }
    case Command: {
        // Only the low 16 bits are the command. Command 1 is turned into 2002, so OK and Back
        // share one handler, and 0 does nothing.
        int32_t id = static_cast<int32_t>(message.wParam & 0xFFFF);
        if (id == CommandOk) {
            onCommand(CommandBack);
        } else if (id != 0) {
            onCommand(id);
        }
        return 0;
    }
    case SysCommand:
        // The close button asks like "Close" does, confirmation included.
        if ((message.wParam & 0xFFF0) == SysClose) {
            onCommand(CommandClose);
        }
        return 0;
    case MouseMove:
        if (m_active) {
            SurfacePoint point{pointX(message.lParam), pointY(message.lParam)};
            m_displaySurface->convertPoint(&point);
            stylusMove(point.x, point.y);
        }
        return 0;
    case LButtonDown:
        return onLButtonDown(message.wParam, message.lParam);
    // Unlike moves, releases are passed on even while the window is inactive, so a press does not
    // stay open.
    case LButtonUp:
    case LButtonDoubleClick: {
        SurfacePoint point{pointX(message.lParam), pointY(message.lParam)};
        m_displaySurface->convertPoint(&point);
        if (message.message == LButtonUp) {
            stylusUp(point.x, point.y);
        } else {
            stylusDoubleClick(point.x, point.y);
        }
        return 0;
    }
    case HotKey: {
        int32_t key = static_cast<int32_t>((message.lParam >> 16) & 0xFFFF);
        bool release = (message.lParam & HotKeyRelease) != 0;
        // A press is only remembered. Back acts on release, and only if the last hot-key press was
        // Back too, so a release whose press went elsewhere, for instance to the pop-up, does
        // nothing.
        if (!release) {
            m_hotKeyPressed = key;
            return 0;
        }
        if (key == KeyBack && m_hotKeyPressed == KeyBack) {
            if (m_backKeyMode == 0) {
                onCommand(CommandBack);
            } else {
                // The shell would hand Back to the focused control; the window is that control.
                m_keyLastPressed = KeyBack;
                keyDown(KeyBack, m_keyMap);
                keyUp(KeyBack, m_keyMap);
                m_keyLastPressed = 0;
            }
        }
        m_hotKeyPressed = 0;
        return 0;
    }
    case WaitCursor:
    case NoCursor:
        return 0;
    case PostedCallback:
        // Ownership of the callback passes to the handler here.
        return onPostedCallback(message.wParam, reinterpret_cast<Callback*>(message.lParam));
    case ConnectionCount:
        return onConnectionCount(static_cast<int32_t>(message.wParam));
    case PhoneStatus:
        return onPhoneStatus(static_cast<int32_t>(message.wParam));
    default:
        return 0;
    }
}

intptr_t Application::onKeyDownMessage(int32_t key) {
    // Key 132 delivers nothing, its release included.
    if (key == KeyDropped) {
        m_keyLastPressed = 0;
        return 0;
    }
    // The raw code is stored before the page keys are turned into arrow keys, because the KeyUp
    // case compares raw codes: page up is stored as 33 while keyDown receives 38.
    m_keyLastPressed = key;
    if (key == KeyPageUp) {
        key = 38;
    } else if (key == KeyPageDown) {
        key = 40;
    }
    keyDown(key, m_keyMap);
    return 0;
}

intptr_t Application::onLButtonDown(uintptr_t, intptr_t lParam) {
    SurfacePoint point{AppMessage::pointX(lParam), AppMessage::pointY(lParam)};
    m_displaySurface->convertPoint(&point);
    stylusDown(point.x, point.y);
    return 0;
}

intptr_t Application::onActivateMessage(uintptr_t wParam, intptr_t lParam) {
    (void)lParam;
    // endDraw runs only on the change from inactive to active, but the hook is told of each
    // activation, with false when it came from a click. Losing the focus calls no hook.
    if (wParam != AppMessage::Inactive) {
        if (!m_active) {
            m_active = true;
            m_displaySurface->endDraw();
        }
        // The whole client area is always what waits for a paint here.
        onActivate(wParam != AppMessage::ClickActive);
    } else {
        // No dialog or menu of this program is a window of its own, so losing the focus always
        // means another program's window came to the front.
        m_active = false;
    }
    return 0;
}

intptr_t Application::onSettingChange(uintptr_t wParam, intptr_t) {
    // Serves real screen changes and setFullScreen alike. The new size must be known before the
    // display is reopened, and onResize comes last so that the screens find the new surface in
    // place.
    if (wParam == AppMessage::SettingScreenChanged) {
        updateWindowSize();
        m_displaySurface->close();
        m_backBuffer = nullptr;
        int32_t result = openDisplay();
        if (result < 0) {
            // Without a display the run cannot go on: the window is closed here and m_exit stops
            // the loop after this message.
            m_exit = true;
            closeWindow();
            return result;
        }
        onResize(m_width, m_height);
    }
    onActivate(true);
    return 0;
}

// Changes the flag at once but leaves the new layout to a queued message, so m_height and the back
// buffer keep their old size until that message is handled.
int32_t Application::setFullScreen(bool on) {
    if (!m_windowExists) {
        return AppMessage::Failed;
    }
    m_keyLastPressed = 0;
    m_fullScreen = on;
    m_barNeedsPaint = true;
    postMessage(AppMessage::SettingChange, AppMessage::SettingScreenChanged);
    return 0;
}

// The old bar is gone before the new one is loaded, so a failed load leaves no bar at all. The
// client height is not touched here.
int32_t Application::createMenuBar(int32_t barId) {
    destroyMenuBar();
    if (!m_bar.load(barId)) {
        return AppMessage::Failed;
    }
    m_barExists = true;
    m_barNeedsPaint = true;
    return 0;
}

void Application::destroyMenuBar() {
    // An open pop-up is dropped without a command, since the menu it shows is cleared next.
    if (m_popupShowing) {
        m_popupShowing = false;
    }
    m_bar.clear();
    m_barExists = false;
    m_barNeedsPaint = true;
}

// ---- soft keys and the pop-up ----

void Application::softKey(int which) {
    // With the pop-up open the keys change meaning: the left one takes the selected entry, and the
    // right one, or a missing selection, cancels.
    if (m_popupShowing) {
        if (which == 0 && m_popupSelection >= 0) {
            closePopup(m_bar.menu().at(m_popupSelection).command);
        } else {
            closePopup(0);
        }
        return;
    }
    if (!m_barExists) {
        return;
    }
    if (m_bar.opensMenu(which)) {
        openPopup();
        return;
    }
    const SoftKey& key = m_bar.key(which);
    // The command is posted rather than run, so it starts only after the current event is
    // finished.
    if (key.state == SoftKey::Enabled && key.command != 0) {
        postMessage(AppMessage::Command, static_cast<uintptr_t>(key.command));
    }
}

void Application::openPopup() {
    // The menu opens as the shell's does: the window fills it, then the user picks.
    windowProc(AppMessageRecord{AppMessage::InitMenuPopup, 0, 1});
    // Checked after the window filled the menu, because that step may have emptied it or removed
    // the bar. ExitMenuLoop is sent even then, so each InitMenuPopup has its counterpart.
    if (!m_barExists || m_bar.menu().count() == 0) {
        windowProc(AppMessageRecord{AppMessage::ExitMenuLoop, 0, 0});
        return;
    }
    m_popupShowing = true;
    m_popupSelection = m_bar.menu().firstSelectable();
    // The menu is painted over the frame already in the buffer and only its own box is sent to the
    // screen; no render is needed.
    if (m_active) {
        Rect presented;
        paintOverlays(presented);
        presentBackBuffer(presented);
    }
}

void Application::closePopup(int32_t chosenCommand) {
    // Cleared before the redraw below, so that paintOverlays finds no pop-up and leaves the menu
    // out of the new frame.
    m_popupShowing = false;
    m_popupSelection = -1;
    windowProc(AppMessageRecord{AppMessage::ExitMenuLoop, 0, 0});
    // The pop-up was drawn over the frame: the whole frame is drawn again, at once, so that what
    // the chosen command opens (a message box) never shows the menu behind it.
    if (Surface* surface = backBuffer()) {
        surface->setClipRect(nullptr);
    }
    if (m_active) {
        // The frame is drawn right here, so a paint request still waiting is already met.
        m_invalid = false;
        present();
    } else {
        invalidate();
    }
    if (chosenCommand != 0) {
        postMessage(AppMessage::Command, static_cast<uintptr_t>(chosenCommand));
    }
}

void Application::popupKey(int32_t key) {
    const SoftKeyMenu& menu = m_bar.menu();
    // Page up and page down, 33 and 34, move the selection like the arrow keys. The action key
    // takes the selected entry, or cancels when the selection is negative, and the left key
    // cancels.
    if (key == m_keyMap.up || key == m_keyMap.down || key == 33 || key == 34) {
        int step = key == m_keyMap.up || key == 33 ? -1 : 1;
        m_popupSelection = menu.nextSelectable(m_popupSelection, step);
        if (m_active) {
            Rect presented;
            paintOverlays(presented);
            presentBackBuffer(presented);
        }
    } else if (key == m_keyMap.action) {
        closePopup(m_popupSelection >= 0 ? menu.at(m_popupSelection).command : 0);
    } else if (key == m_keyMap.left) {
        closePopup(0);
    }
}

// ---- presenting ----

void Application::paintOverlays(Rect& presented) {
    Surface* surface = backBuffer();
    if (!m_popupShowing || surface == nullptr) {
        return;
    }
    // The frame may have left a narrow clip behind, which would cut the menu off.
    surface->setClipRect(nullptr);
    Graphics graphics(*surface);
    setCurrentSurface(surface);
    // Kept in a member because the pointer release later looks up the chosen item in this same
    // box.
    m_popupBox = m_bar.menu().layout(graphics, m_width, m_height);
    m_bar.menu().paint(graphics, m_popupBox, m_popupSelection);
    // Widens the caller's area, so the menu reaches the screen even where the frame itself changed
    // nothing.
    presented = unite(presented, m_popupBox);
}

void Application::presentBackBuffer(const Rect& area) {
    DisplayState* state = m_display ? m_display->state() : nullptr;
    if (state == nullptr || !state->open || state->dib == nullptr || area.isEmpty()) {
        return;
    }
    // The view covers the whole buffer while the second argument limits what is sent. It takes
    // edges instead of sizes: area (10, 20, 30, 40) becomes 10, 20, 40, 60.
    PixelView view{state->dibBits, static_cast<int32_t>(state->width), static_cast<int32_t>(state->height),
                   state->dib->stride()};
    m_backend.present(view, PixelRect{area.x, area.y, area.x + area.width, area.y + area.height}, 0, 0);
}

void Application::presentBar() {
    if (!isMenuBarVisible() || !m_barSurface || !m_barNeedsPaint) {
        return;
    }
    m_barNeedsPaint = false;
    m_barSurface->setClipRect(nullptr);
    {
        Graphics graphics(*m_barSurface);
        setCurrentSurface(m_barSurface.get());
        m_bar.paint(graphics, m_barSurface->width(), m_barSurface->height());
    }
    SurfaceLockInfo info;
    if (m_barSurface->lock(&info) < 0) {
        return;
    }
    // Only two-byte pixels are presented. The row pitch is in bytes and the view counts pixels, so
    // 480 bytes become 240. The bar goes directly below the client area, at m_height.
    if (info.xPitch == 2) {
        PixelView view{info.bits, info.width, info.height, info.yPitch / 2};
        m_backend.present(view, PixelRect{0, 0, info.width, info.height}, 0, m_height);
    }
    m_barSurface->unlock();
}

int32_t Application::present() {
    Surface* surface = backBuffer();
    Rect dirty;
    if (surface != nullptr) {
        SurfaceRect clip;
        // The clip is read before render(), which may change it while drawing.
        surface->getClipRect(&clip);
        dirty = Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    }
    // The first active frame after a skipped inactive one carries FrameReactivated, which tells
    // render() about the gap.
    if (m_active && m_wasInactive) {
        m_frameFlags |= FrameReactivated;
        m_wasInactive = false;
    }
    if (m_active || m_config.renderWhenInactive) {
        int32_t result = render(surface, m_frameFlags);
        // A failed frame returns before the flags are cleared, so the next one still sees them.
        if (result < 0) {
            return result;
        }
    }
    if (m_active && surface != nullptr) {
        // Overlays come after render(), which would otherwise draw over them, and before
        // presenting, so that dirty already includes their box.
        paintOverlays(dirty);
        presentBackBuffer(dirty);
        presentBar();
    }
    m_frameFlags &= ~FrameReactivated;
    if (!m_active && !m_config.renderWhenInactive) {
        m_wasInactive = true;
    }
    // This frame has seen the flag. It is cleared before the check below, which may set it again
    // for the next frame.
    m_frameFlags &= ~FrameDisplayRestored;
    if (m_active && m_displaySurface->checkPendingChange() == SURFACE_E_DISPLAY_CHANGED) {
        // The pending change is cleared before the restore hook runs, so one change leads to one
        // restore.
        m_displaySurface->clearPendingChange();
        int32_t result = onDisplayRestore(*m_displaySurface);
        if (result < 0) {
            return result;
        }
        m_frameFlags |= FrameDisplayRestored;
    }
    return 0;
}

// ---- message boxes ----

int32_t Application::showMessageBox(const String& text, const String& title, uint32_t flags) {
    int32_t answer = 0;
    // The backend may supply the answer itself; then nothing is drawn and no event is read.
    if (m_backend.answerMessageBox(toU16(text), toU16(title), flags, answer)) {
        return answer;
    }
    MessageBoxView box(text, title, flags);
    Surface* surface = backBuffer();
    if (surface == nullptr || !m_windowExists) {
        // Nowhere to draw it: the text goes to the terminal and the box takes its first answer.
        std::fprintf(stderr, "%s: %s\n", toUtf8(title).c_str(), toUtf8(text).c_str());
        return box.answerOf(0);
    }
    // Repaints the whole box and sends only its bounds to the screen; used for the first display,
    // for focus moves and after an expose or activation.
    auto show = [&] {
        surface->setClipRect(nullptr);
        Graphics graphics(*surface);
        setCurrentSurface(surface);
        box.layout(graphics, m_width, m_height);
        box.paint(graphics);
        presentBackBuffer(box.bounds());
    };
    show();
    int32_t result = 0;
    int pressed = -1;
    // A modal loop that reads the backend directly and not through getMessage, so queued messages
    // wait until the box is answered. Zero means no answer yet, so each answer has to be nonzero.
    while (result == 0) {
        WindowEvent event;
        if (!m_backend.waitEvent(event, IdleWakeMilliseconds)) {
            continue;
        }
        switch (event.kind) {
        case WindowEvent::KeyDown:
            if (event.key == m_keyMap.left || event.key == m_keyMap.right) {
                box.moveFocus(event.key == m_keyMap.left ? -1 : 1);
                show();
            } else if (event.key == m_keyMap.action) {
                result = box.answerOf(box.focus());
            }
            break;
        case WindowEvent::SoftKeyUp:
            // The left soft key gives the first answer, the other one dismisses the box.
            result = event.key == SoftKeyLeft ? box.answerOf(0) : box.dismissAnswer();
            break;
        case WindowEvent::HotKeyUp:
        case WindowEvent::Close:
            result = box.dismissAnswer();
            break;
        case WindowEvent::PointerDown:
            pressed = box.buttonAt(event.x, event.y);
            break;
        case WindowEvent::PointerUp:
            // A button counts only when press and release fall on the same one.
            if (pressed >= 0 && box.buttonAt(event.x, event.y) == pressed) {
                result = box.answerOf(pressed);
            }
            pressed = -1;
            break;
        case WindowEvent::Wake:
            // Posted work waits until the box is answered.
            m_channelWoken = true;
            break;
        case WindowEvent::Activate:
            m_active = event.flag != 0;
            if (m_active) {
                show();
            }
            break;
        case WindowEvent::ScreenChanged:
            // The display is not reopened under the box, which draws on the current surface; the
            // change waits in the queue.
            postMessage(AppMessage::SettingChange, AppMessage::SettingScreenChanged);
            break;
        case WindowEvent::Expose:
            show();
            break;
        case WindowEvent::Quit:
            // The box is dismissed and the flag stays set, so the main loop ends as well once its
            // queue is empty.
            m_quit = true;
            result = box.dismissAnswer();
            break;
        default:
            break;
        }
    }
    // The box was drawn over the frame: the whole frame is drawn again.
    surface->setClipRect(nullptr);
    invalidate();
    return result;
}
