/*
 * Gives the frame a root and two screens whose behaviour a test steers through public fields and
 * hooks, and whose history it reads back from plain lists. The factory makes all three and passes
 * them its one log, so starts, pushes and screen deletions can be compared in order. The factory
 * keeps the root, while the screens belong to the frame: the factory's and the root's pointers to
 * them are good only until the frame deletes them. Fields that matter during start-up have to be
 * set on the factory before the frame asks for its root.
 */
#pragma once
// A stand-in for the root controller and its screens: it records what the frame hands it (keys,
// commands, pointer events, resizes, paints, message hooks) and paints a known pattern, so the
// frame's routing, timers and repaints can be checked without any real screen.
#include "platform/app/AppInputTarget.h"
#include "platform/app/AppRoot.h"
#include "platform/app/AppRootFactory.h"
#include "platform/app/ReaderApp.h"
#include "platform/core/MethodCallback.h"
#include "platform/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FakeScreen : public AppInputTarget {
public:
    FakeScreen(ReaderApp& app, std::string name, std::vector<std::string>& log)
        : m_app(app), m_name(std::move(name)), m_log(log) {}
    // Writes to the factory's log, so the factory has to outlive the screens; the harness declares
    // it before the app for that.
    ~FakeScreen() override { m_log.push_back(m_name + " deleted"); }

    // The key is recorded before the hook runs, so the hook already finds it in keysDown.
    void onKeyDown(int32_t key, const KeyMap&) override {
        keysDown.push_back(key);
        if (onKey) {
            onKey(key);
        }
    }
    void onKeyUp(int32_t key, const KeyMap&) override { keysUp.push_back(key); }
    void handleCommand(int32_t command) override {
        commands.push_back(command);
        if (onCommand) {
            onCommand(command);
        }
    }
    void onResize(int32_t width, int32_t height) override { resizes.push_back({width, height}); }
    void setupMenu() override {
        ++setupMenuCalls;
        // Zero leaves the soft key bar as it is.
        if (barId != 0) {
            m_app.setSoftKeyBar(barId);
        }
    }
    void render(Graphics& graphics) override {
        ++renders;
        // Four bands of known colours across the client area.
        int32_t w = graphics.width(), h = graphics.height();
        // Red, green, blue and white, as 0x00BBGGRR.
        const ColorRef colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
        for (int i = 0; i < 4; ++i) {
            // Each width is the difference of two rounded edges, so the bands meet without gaps
            // and end at w: a width of 242 gives edges 0, 60, 121, 181, 242 and bands of 60, 61,
            // 60 and 61.
            graphics.fillRect(Rect(i * w / 4, 0, (i + 1) * w / 4 - i * w / 4, h), colours[i], 255);
        }
        if (onRender) {
            onRender();
        }
    }
    bool preTranslateMessage(const AppMessageRecord& message) override {
        messages.push_back(message.message);
        // A message is listed even when it is then swallowed. Without a hook nothing is swallowed,
        // and the empty function is not called, which would throw.
        return swallow && swallow(message);
    }

    int32_t barId = 0;
    std::vector<int32_t> keysDown;
    std::vector<int32_t> keysUp;
    std::vector<int32_t> commands;
    std::vector<std::pair<int32_t, int32_t>> resizes;
    std::vector<uint32_t> messages;
    int setupMenuCalls = 0;
    int renders = 0;
    std::function<void(int32_t)> onCommand;
    std::function<void(int32_t)> onKey;
    std::function<void()> onRender;
    std::function<bool(const AppMessageRecord&)> swallow;

private:
    ReaderApp& m_app;
    std::string m_name;
    std::vector<std::string>& m_log;
};

class FakeRoot : public AppRoot {
public:
    FakeRoot(ReaderApp& app, std::vector<std::string>& log) : m_app(app), m_log(log) {}

    bool start() override {
        m_log.push_back("start");
        return engineStarts;
    }
    void shutdown() override { m_log.push_back("shutdown"); }
    void onTimer() override { ++timerChecks; }
    AppInputTarget* activeController() override { return stack.empty() ? nullptr : stack.back(); }
    void pushScreen(AppInputTarget* screen) override {
        stack.push_back(screen);
        m_log.push_back("push");
    }
    void updateMenus() override {
        ++menuUpdates;
        // With the list empty, an update is only counted.
        for (int32_t command : enableOnOpen) {
            m_app.setSoftKeyItem(0, command, nullptr, true, false);
        }
    }
    void pointerDown(int32_t x, int32_t y) override { pointer.push_back("down " + point(x, y)); }
    void pointerUp(int32_t x, int32_t y) override { pointer.push_back("up " + point(x, y)); }
    void pointerDoubleClick(int32_t x, int32_t y) override { pointer.push_back("double " + point(x, y)); }
    void pointerMove(int32_t x, int32_t y) override { pointer.push_back("move " + point(x, y)); }
    // Each call makes a new callback bound to this root, so the root must still be alive when it
    // runs.
    Callback* popToHomeCallback() override { return new MethodCallback<FakeRoot>(this, &FakeRoot::popToHome); }

    void popToHome() {
        m_log.push_back("popToHome");
        // One call takes off one screen, and the last one stays. The pointer is only dropped here,
        // not deleted.
        if (stack.size() > 1) {
            stack.pop_back();
        }
    }

    bool engineStarts = false;
    std::vector<AppInputTarget*> stack;
    std::vector<int32_t> enableOnOpen;
    std::vector<std::string> pointer;
    int timerChecks = 0;
    int menuUpdates = 0;

private:
    static std::string point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

    ReaderApp& m_app;
    std::vector<std::string>& m_log;
};

class FakeFactory : public AppRootFactory {
public:
    AppRoot* createRoot(ReaderApp& app) override {
        // Null stands for a root that could not be made; an earlier root is kept.
        if (failRoot) {
            return nullptr;
        }
        // A second call destroys the root made before it.
        root = std::make_unique<FakeRoot>(app, log);
        root->engineStarts = engineStarts;
        return root.get();
    }
    AppInputTarget* createMainScreen(ReaderApp& app, AppRoot&) override {
        mainScreen = new FakeScreen(app, "main", log);
        // Runs before the frame gets the screen, so a bar or hook set here is in place from its
        // first use.
        if (setUpScreen) setUpScreen(*mainScreen);
        return mainScreen;
    }
    AppInputTarget* createSplashScreen(ReaderApp& app, AppRoot&) override {
        splashScreen = new FakeScreen(app, "splash", log);
        if (setUpScreen) setUpScreen(*splashScreen);
        return splashScreen;
    }

    bool failRoot = false;
    bool engineStarts = false;
    // Called for each screen as it is made.
    std::function<void(FakeScreen&)> setUpScreen;
    std::vector<std::string> log;
    // The root outlives the frame, as the real one does.
    std::unique_ptr<FakeRoot> root;
    FakeScreen* mainScreen = nullptr;    // owned by the frame
    FakeScreen* splashScreen = nullptr;  // owned by the frame
};
