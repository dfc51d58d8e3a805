#pragma once
// The root of the controller tree and the one object through which the frame reaches the user
// interface: it keeps the screen stack, routes the stylus by capture, turns unhandled keys into
// commands, shows every screen's message boxes, handles the program-wide commands (About,
// Refresh, Settings, Close), owns the background engine, starts it and runs the automatic
// refresh. Screens reach it at the end of their delegate chains and through instance(). It lives
// for the whole process; the reader never deletes it.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "data/engine/Engine.h"
#include "data/engine/EngineListener.h"
#include "platform/app/AppRoot.h"
#include "ui/toolkit/Controller.h"
#include "ui/toolkit/PointerCapture.h"

class AboutScreen;
class AccountSetupScreen;
class EngineImagePoster;
class ReaderApp;
class SettingsScreen;

class MainController : public Controller, public EngineListener {
public:
    // Commands handled here.
    static constexpr int32_t CommandAbout = 58;
    static constexpr int32_t CommandRefresh = 2014;
    static constexpr int32_t CommandSettings = 2016;
    static constexpr int32_t CommandClose = 2028;
    // The shortcut keys' commands that no screen takes for itself.
    static constexpr int32_t CommandToggleFullScreen = 6;
    static constexpr int32_t CommandToggleOffline = 34;
    // The refresh task.
    static constexpr int32_t TaskRefresh = 22;

    // Takes the engine (already made: it opened the database) and builds the About screen.
    MainController(ReaderApp& app, std::unique_ptr<Engine> engine);
    // Deletes the owned screens and the engine; the reader itself never calls it.
    ~MainController() override;

    // Null before the first controller is made.
    static MainController* instance();

    // Applies the engine settings, starts the engine and listens to it; a registered user may get
    // a refresh at once. When the database did not open its error is shown and false returned.
    bool start();
    void pushScreen(Controller* screen);
    // Back to the screen below; nothing with an empty stack.
    void popScreen();
    // popScreen, then the account set-up when no user is registered.
    void popToHome();
    // New callbacks (the receiver deletes them after their one call).
    Callback* popToHomeCallback();
    Callback* popScreenCallback();
    // Posts the refresh task unless airplane mode is on or no user is registered.
    void requestRefresh();
    // requestRefresh, and the automatic refresh counts from now.
    void refreshNow();
    // The automatic-refresh check, at every window message.
    void onTimer();
    // Enables the entries every menu has while the soft-key menu opens.
    void updateMenus();
    // Stops the engine and stops listening to it.
    void shutdown();
    void applySettings();
    // The thumbnail and story caches' size limits from the settings.
    void applyCacheLimits();
    void closeApplication();

    // The frame's pointer entry points: a press clears the capture and goes to the current screen;
    // later moves, double clicks and the release go to the capture only.
    void framePointerDown(int32_t x, int32_t y);
    void framePointerUp(int32_t x, int32_t y);
    void framePointerDoubleClick(int32_t x, int32_t y);
    void framePointerMove(int32_t x, int32_t y);

    // The face the frame holds (the factory hands it over); it forwards to this controller.
    AppRoot& appRoot();
    Engine& engine() { return *m_engine; }
    ReaderApp& app() { return m_app; }
    Controller* currentScreen() const { return m_current; }
    const std::vector<Controller*>& screenStack() const { return m_stack; }
    AboutScreen* aboutScreen() const { return m_about.get(); }
    AccountSetupScreen* accountSetupScreen() const { return m_accountSetup.get(); }
    SettingsScreen* settingsScreen() const { return m_settingsScreen.get(); }
    uint64_t lastRefreshTick() const { return m_lastRefresh; }

    // Controller.
    Controller* activeController() override;
    bool isOrContains(Controller* c) override { return c == this; }
    Application* getApp() override;
    void schedule(int32_t ms, Callback* callback) override;
    void repaint() override;
    void scheduleUpdate() override;
    void onKeyDown(int32_t key, const KeyMap& keys) override;
    void onKeyUp(int32_t, const KeyMap&) override {}
    void render(Graphics& g) override;
    void onResize(int32_t, int32_t) override {}
    int32_t setMenuBar(int32_t barId) override;
    void setMenuItem(int32_t where, int32_t command, const String* text, bool enabled,
                     bool hidden) override;
    void handleCommand(int32_t command) override;
    void capturePointer(Controller* target, int32_t x, int32_t y) override;
    void pointerDown(int32_t x, int32_t y) override;
    void pointerUp(int32_t, int32_t) override {}
    void pointerDoubleClick(int32_t, int32_t) override {}
    void pointerMove(int32_t, int32_t) override {}
    void showInfo(const String& text) override;
    void showError(const String& text) override;
    void showWarning(const String& text) override;
    int32_t askYesNo(const String& text) override;
    int32_t askYesNoCancel(const String& text) override;
    Element* getElement() override { return nullptr; }

    // EngineListener.
    void onEngineEvent(const EngineEvent& event) override;
    void onEngineMessage(int32_t kind, const String& text) override;

private:
    class FrameRoot;

    uint64_t now() const;
    void showEngineMessage(int32_t kind, const String& text);

    ReaderApp& m_app;
    Controller* m_current;
    PointerCapture m_capture;
    std::unique_ptr<AboutScreen> m_about;
    std::unique_ptr<SettingsScreen> m_settingsScreen;
    std::vector<Controller*> m_stack;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<FrameRoot> m_appRoot;
    std::unique_ptr<EngineImagePoster> m_imagePoster;
    // After the engine: it stops listening to it when it goes.
    std::unique_ptr<AccountSetupScreen> m_accountSetup;
    uint64_t m_lastRefresh = 0;
    bool m_listening = false;
    // Engine texts that came while the splash was up, in order.
    std::vector<std::pair<int32_t, String>> m_heldMessages;
};
