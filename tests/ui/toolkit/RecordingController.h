/*
 * Turns the calls a controller receives into plain data that a test can compare afterwards. Most
 * calls are appended to vectors in order of arrival, repaints, updates and renders are only
 * counted, and the menu bar and the captured pointer keep just the latest values. Nothing is
 * forwarded and nothing is cleared, so the fields hold all that came in since construction. The
 * question boxes return the value of answer, which a test must set before the code under test
 * asks.
 */
#pragma once
// A concrete controller that records what reaches it, to stand at the end of a delegate chain
// or as an element's owner.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/String.h"
#include "ui/toolkit/Controller.h"

class RecordingController : public Controller {
public:
    struct MenuItem {
        int32_t where;
        int32_t command;
        bool hasText;
        bool enabled;
        bool hidden;
    };

    Controller* activeController() override { return this; }
    bool isOrContains(Controller* c) override { return c == this; }
    Application* getApp() override { return nullptr; }
    // Takes ownership of the callback and deletes it without invoking it, so delayed work does not
    // run here and only the delay can be checked.
    void schedule(int32_t ms, Callback* callback) override {
        scheduled.push_back(ms);
        delete callback;
    }
    void repaint() override { ++repaints; }
    void scheduleUpdate() override { ++updates; }
    void onKeyDown(int32_t key, const KeyMap&) override { keysDown.push_back(key); }
    void onKeyUp(int32_t key, const KeyMap&) override { keysUp.push_back(key); }
    void render(Graphics&) override { ++renders; }
    void onResize(int32_t width, int32_t height) override { sizes.push_back({width, height}); }
    // Hands back the bar it replaces, as a caller needs in order to restore it; the first call
    // returns 0.
    int32_t setMenuBar(int32_t barId) override {
        int32_t previous = menuBar;
        menuBar = barId;
        return previous;
    }
    void setMenuItem(int32_t where, int32_t command, const String* text, bool enabled,
                     bool hidden) override {
        // Only the presence of a text is kept, so no pointer to the caller's string outlives the
        // call.
        items.push_back({where, command, text != nullptr, enabled, hidden});
    }
    void handleCommand(int32_t command) override { commands.push_back(command); }
    void capturePointer(Controller* target, int32_t x, int32_t y) override {
        // Not owned: compare it with a live controller, but do not follow it once the target may
        // be gone.
        captured = target;
        captureX = x;
        captureY = y;
    }
    void pointerDown(int32_t x, int32_t y) override { log("down", x, y); }
    void pointerUp(int32_t x, int32_t y) override { log("up", x, y); }
    void pointerDoubleClick(int32_t x, int32_t y) override { log("double", x, y); }
    void pointerMove(int32_t x, int32_t y) override { log("move", x, y); }
    // All boxes share one vector, so the prefix tells the kinds apart: an error "x" is stored as
    // "error:x".
    void showInfo(const String& text) override { boxes.push_back(u"info:" + std::u16string(text.text())); }
    void showError(const String& text) override { boxes.push_back(u"error:" + std::u16string(text.text())); }
    void showWarning(const String& text) override { boxes.push_back(u"warning:" + std::u16string(text.text())); }
    int32_t askYesNo(const String& text) override {
        boxes.push_back(u"yesno:" + std::u16string(text.text()));
        return answer;
    }
    int32_t askYesNoCancel(const String& text) override {
        boxes.push_back(u"yesnocancel:" + std::u16string(text.text()));
        return answer;
    }

    void log(const char* what, int32_t x, int32_t y) {
        pointer.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }

    std::vector<int32_t> scheduled;
    int repaints = 0;
    int updates = 0;
    int renders = 0;
    std::vector<int32_t> keysDown;
    std::vector<int32_t> keysUp;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    int32_t menuBar = 0;
    std::vector<MenuItem> items;
    std::vector<int32_t> commands;
    Controller* captured = nullptr;
    int32_t captureX = 0;
    int32_t captureY = 0;
    std::vector<std::string> pointer;
    std::vector<std::u16string> boxes;
    int32_t answer = AnswerYes;
};
