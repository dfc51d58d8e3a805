#pragma once
// The abstract frame of the program: it owns the window (through a window backend), the soft-key
// bar and the display objects, runs the message loop on the UI thread and turns the window's
// messages into calls of its own virtual operations, which ReaderApp overrides. It also handles
// full-screen mode, the single-instance start, the private messages (posted callbacks, the
// connection count) and the reporting of a start-up failure. The backend's events become the
// usual window messages first, so everything above the loop keeps the message numbers.
#include "platform/app/AppConfig.h"
#include "platform/app/AppMessage.h"
#include "platform/app/KeyMap.h"
#include "platform/app/SoftKeyBar.h"
#include "platform/core/String.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <deque>
#include <memory>

class Callback;
class Display;
class DisplaySurface;
class InstanceLock;
class Surface;
class WindowBackend;
struct WindowEvent;

class Application {
public:
    // Frame flags given to render.
    static constexpr uint32_t FrameReactivated = 2;
    static constexpr uint32_t FrameDisplayRestored = 4;
    // The loop wakes at least this often when nothing happens, so the root's refresh check runs.
    static constexpr int32_t IdleWakeMilliseconds = 30000;
    // The bar created with the window.
    static constexpr int32_t InitialMenuBar = 2067;

    // Copies the record, builds the window-class name and makes the display objects; the backend
    // must outlive the frame.
    Application(const AppConfig& config, WindowBackend& backend);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one frame of the process (set by the constructor), or null.
    static Application* instance();

    virtual int32_t run();
    virtual int32_t requestExit();
    virtual int32_t setParameter(intptr_t value);
    virtual int32_t setFrameInterval(int32_t value);
    virtual int32_t setDisplayMode(uint32_t mode);
    // Records the error text shown when the window closes; Failed for a null text.
    virtual int32_t setError(const char16_t* text, int32_t code);
    // Non-zero swallows the message.
    virtual bool preTranslateMessage(const AppMessageRecord& message);
    virtual int32_t onDisplayInit(DisplaySurface& surface) = 0;
    virtual int32_t onDisplayRestore(DisplaySurface& surface) = 0;
    virtual int32_t render(Surface* backBuffer, uint32_t frameFlags) = 0;
    virtual int32_t init();
    virtual int32_t shutdown();
    virtual int32_t onActivate(bool wholeWindow);
    virtual int32_t keyDown(int32_t key, const KeyMap& keys);
    virtual int32_t keyUp(int32_t key, const KeyMap& keys);
    virtual int32_t stylusDown(int32_t x, int32_t y);
    virtual int32_t stylusUp(int32_t x, int32_t y);
    virtual int32_t stylusDoubleClick(int32_t x, int32_t y);
    virtual int32_t stylusMove(int32_t x, int32_t y);
    virtual intptr_t windowProc(const AppMessageRecord& message);
    virtual intptr_t onKeyDownMessage(int32_t key);
    virtual intptr_t onLButtonDown(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t onActivateMessage(uintptr_t wParam, intptr_t lParam);
    // The frame owns the callback; the base deletes it unrun.
    virtual intptr_t onPostedCallback(uintptr_t wParam, Callback* callback);
    virtual intptr_t onSizeMessage(int32_t kind);
    virtual intptr_t onSettingChange(uintptr_t wParam, intptr_t lParam);
    virtual int32_t onConnectionCount(int32_t count);
    virtual int32_t onPhoneStatus(int32_t status);
    virtual int32_t onResize(int32_t width, int32_t height) = 0;
    virtual int32_t onCommand(int32_t command) = 0;
    virtual int32_t onServiceAvailability(bool noService) = 0;

    bool isFullScreen() const { return m_fullScreen; }
    bool isActive() const { return m_active; }
    bool exitRequested() const { return m_exit; }
    Display* display() const { return m_display.get(); }
    DisplaySurface* displaySurface() const { return m_displaySurface.get(); }
    // The display surface's back buffer, fetched once and kept while the display is open.
    Surface* backBuffer();
    void setBackKeyMode(int32_t mode);
    int32_t backKeyMode() const { return m_backKeyMode; }
    int32_t enterFullScreen() { return setFullScreen(true); }
    int32_t leaveFullScreen() { return setFullScreen(false); }
    int32_t setFullScreen(bool on);
    int32_t createMenuBar(int32_t barId);
    void destroyMenuBar();

    // Renders (when active) and copies the back buffer's clip rectangle to the window.
    int32_t present();
    // Queues a message for the loop (UI thread).
    void postMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Marks the whole client area for a WM_PAINT.
    void invalidate() { m_invalid = true; }
    bool isInvalid() const { return m_invalid; }

    // The window's modal message box: answered by the backend when it can (a test script), else
    // drawn over the frame and answered by keys or taps. Returns 1, 2, 6 or 7.
    int32_t showMessageBox(const String& text, const String& title, uint32_t flags);

    const String& errorText() const { return m_error; }
    const String& windowClassName() const { return m_className; }
    const AppConfig& config() const { return m_config; }
    const KeyMap& keyMap() const { return m_keyMap; }
    int32_t clientWidth() const { return m_width; }
    int32_t clientHeight() const { return m_height; }
    bool isLandscape() const { return m_landscape; }
    bool isPortrait() const { return m_portrait; }
    bool isSquare() const { return m_square; }
    SoftKeyBar& softKeyBar() { return m_bar; }
    bool isMenuBarVisible() const { return m_barExists && !m_fullScreen; }
    // The drawn pop-up of the right soft key is showing; selected is its highlighted entry.
    bool isPopupShowing() const { return m_popupShowing; }
    int popupSelection() const { return m_popupSelection; }
    WindowBackend& backend() const { return m_backend; }

protected:
    int32_t createMainWindow();
    int32_t openDisplay();
    void closeWindow();
    void updateWindowSize();
    // The soft-key strip was changed and is drawn again at the next present.
    void markBarForPaint() { m_barNeedsPaint = true; }

private:
    // The next message; false at the quit message.
    bool getMessage(AppMessageRecord& message);
    void handleWindowEvent(const WindowEvent& event);
    void runChannel();
    void softKey(int which);
    void openPopup();
    void closePopup(int32_t chosenCommand);
    void popupKey(int32_t key);
    void paintOverlays(Rect& presented);
    void presentBar();
    void presentBackBuffer(const Rect& area);
    void deleteQueuedCallbacks();
    void raiseWindow();

    AppConfig m_config;
    WindowBackend& m_backend;
    bool m_active = false;
    bool m_displayModeSet = false;
    uint32_t m_displayMode = 1;
    intptr_t m_parameter = 0;
    int32_t m_frameInterval = 0;
    bool m_exit = false;
    bool m_wasInactive = false;
    String m_error;
    String m_className;
    uint32_t m_frameFlags = 0;
    bool m_fullScreen = false;
    bool m_landscape = false;
    bool m_portrait = false;
    bool m_square = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::unique_ptr<Display> m_display;
    std::unique_ptr<DisplaySurface> m_displaySurface;
    Surface* m_backBuffer = nullptr;
    KeyMap m_keyMap;
    int32_t m_backKeyMode = 1;
    int32_t m_keyLastPressed = 0;
    int32_t m_hotKeyPressed = 0;

    bool m_windowExists = false;
    bool m_barExists = false;
    SoftKeyBar m_bar;
    std::unique_ptr<Surface> m_barSurface;
    bool m_barNeedsPaint = false;
    int m_barPressed = -1;  // the soft key a tap on the strip started on
    bool m_pointerInClient = false;

    bool m_popupShowing = false;
    int m_popupSelection = -1;
    Rect m_popupBox;

    std::deque<AppMessageRecord> m_queue;
    bool m_invalid = false;
    bool m_quit = false;
    bool m_channelOpen = false;
    bool m_channelWoken = false;
    std::unique_ptr<InstanceLock> m_instanceLock;
};
