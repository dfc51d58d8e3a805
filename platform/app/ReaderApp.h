#pragma once
// The program's concrete frame: the UI thread's own machinery on top of Application. It keeps the
// one-shot timers and the "UI Timer" thread that wakes the UI thread for them, runs the callbacks
// other threads post, routes keys, pen events, commands and resizes to the root's active
// controller, merges repaint requests, keeps the soft-key bar and its menu, shows message boxes
// and orders start-up and shutdown. The root and the two start screens come from a factory.
#include "platform/app/Application.h"
#include "platform/app/TimerList.h"

#include <cstdint>
#include <functional>
#include <memory>

class AppClock;
class AppInputTarget;
class AppRoot;
class AppRootFactory;
class UiTimerThread;

class ReaderApp : public Application {
public:
    // The splash screen goes after this long.
    static constexpr int32_t SplashMilliseconds = 2000;
    // Deferred repaints wait this long and merge.
    static constexpr int32_t DeferredRepaintMilliseconds = 125;

    ReaderApp(const AppConfig& config, WindowBackend& backend, AppRootFactory& factory,
              const AppClock& clock);
    ~ReaderApp() override;

    // The one reader frame of the process, or null.
    static ReaderApp* instance();

    // Runs the callback once on the UI thread after the milliseconds; takes it.
    void addTimer(int32_t milliseconds, Callback* callback);
    // Paints once when the current dispatch ends, or at the next paint message outside one.
    void requestRepaint();
    // One repaint 125 ms from the first of any requests made meanwhile.
    void requestRepaintSoon();
    // Rebuilds the bar from the resource when the id differs or the bar is dirty (never while
    // the pop-up is open or the window is inactive). Returns the previous id when rebuilt.
    int32_t setSoftKeyBar(int32_t barId);
    // kind 0: an entry of the Menu pop-up; kind 1: a soft key. See SoftKeyMenu and SoftKeyBar.
    void setSoftKeyItem(int32_t kind, int32_t command, const String* text, bool enabled, bool remove);
    // The text with its markup tags removed, in the window's message box; a null title is empty.
    int32_t messageBox(const String& text, const String* title, uint32_t flags);

    // Every run from "<" to the next ">" cut; a "<" without a ">" after it ends the cutting.
    static String stripTags(const String& text);
    // The command of a key (letters either case, "$" and "#", and the KeyMap's five keys).
    static int32_t keyToCommand(int32_t key, const KeyMap& keys);
    // Keys that do not move through the content leave full-screen mode.
    void fullScreenKeyFilter(int32_t key, const KeyMap& keys);

    void runDueTimers();
    AppInputTarget* runTimersForInput();
    void scheduleTimerWake();
    void cleanSoftKeyMenu();
    void runPostedCallback(Callback* callback);

    AppRoot* root() const { return m_root; }
    TimerList& timers() { return m_timers; }
    UiTimerThread* timerThread() const { return m_timerThread.get(); }
    uint64_t currentTick() const { return m_currentTick; }
    int32_t currentSoftKeyBar() const { return m_currentBar; }
    bool isMenuOpen() const { return m_menuOpen; }
    bool isBarDirty() const { return m_barDirty; }
    bool isDispatching() const { return m_dispatching; }
    const AppClock& clock() const { return m_clock; }

    bool preTranslateMessage(const AppMessageRecord& message) override;
    int32_t onDisplayInit(DisplaySurface& surface) override;
    int32_t onDisplayRestore(DisplaySurface& surface) override;
    int32_t render(Surface* backBuffer, uint32_t frameFlags) override;
    int32_t init() override;
    int32_t shutdown() override;
    int32_t onActivate(bool wholeWindow) override;
    int32_t keyDown(int32_t key, const KeyMap& keys) override;
    int32_t keyUp(int32_t key, const KeyMap& keys) override;
    int32_t stylusDown(int32_t x, int32_t y) override;
    int32_t stylusUp(int32_t x, int32_t y) override;
    int32_t stylusDoubleClick(int32_t x, int32_t y) override;
    int32_t stylusMove(int32_t x, int32_t y) override;
    intptr_t windowProc(const AppMessageRecord& message) override;
    intptr_t onPostedCallback(uintptr_t wParam, Callback* callback) override;
    int32_t onResize(int32_t width, int32_t height) override;
    int32_t onCommand(int32_t command) override;
    int32_t onServiceAvailability(bool noService) override;

private:
    void doDeferredRepaint();
    // Input routing: due timers, the event to the active controller, a repaint, the timer wake.
    template <class Deliver>
    void route(Deliver deliver);

    AppRootFactory& m_factory;
    const AppClock& m_clock;
    Callback* m_deferredRepaint = nullptr;  // owned by the timer list while it waits
    AppRoot* m_root = nullptr;              // never deleted
    std::unique_ptr<AppInputTarget> m_mainScreen;
    std::unique_ptr<AppInputTarget> m_splashScreen;
    uint64_t m_currentTick = 0;
    TimerList m_timers;
    int32_t m_currentBar = 0;
    bool m_dispatching = false;
    bool m_repaintPending = false;
    bool m_menuOpen = false;
    bool m_barDirty = false;
    std::unique_ptr<UiTimerThread> m_timerThread;
};
