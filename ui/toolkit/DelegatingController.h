#pragma once
// The Controller every screen starts from: whatever a subclass does not override goes unchanged
// to its delegate, so unhandled commands, keys and pointer events climb the delegate chain to the
// root controller. Each subclass keeps its delegate itself and returns it from getDelegate.
#include "ui/toolkit/Controller.h"

class DelegatingController : public Controller {
public:
    DelegatingController() = default;
    ~DelegatingController() override = default;

    // Null ends the chain: the calls that would go on are then dropped (answers: 0, false).
    virtual Controller* getDelegate() = 0;

    Controller* activeController() override { return this; }
    bool isOrContains(Controller* c) override;
    Application* getApp() override;
    void schedule(int32_t ms, Callback* callback) override;
    void repaint() override;
    void scheduleUpdate() override;
    void onKeyDown(int32_t key, const KeyMap& keys) override;
    void onKeyUp(int32_t key, const KeyMap& keys) override;
    void render(Graphics& g) override;
    void onResize(int32_t width, int32_t height) override;
    void setupMenu() override;
    void updateMenu() override;
    int32_t setMenuBar(int32_t barId) override;
    void setMenuItem(int32_t where, int32_t command, const String* text, bool enabled,
                     bool hidden) override;
    void handleCommand(int32_t command) override;
    void capturePointer(Controller* target, int32_t x, int32_t y) override;
    void pointerDown(int32_t x, int32_t y) override;
    void pointerUp(int32_t x, int32_t y) override;
    void pointerDoubleClick(int32_t x, int32_t y) override;
    void pointerMove(int32_t x, int32_t y) override;
    void showInfo(const String& text) override;
    void showError(const String& text) override;
    void showWarning(const String& text) override;
    int32_t askYesNo(const String& text) override;
    int32_t askYesNoCancel(const String& text) override;
};
