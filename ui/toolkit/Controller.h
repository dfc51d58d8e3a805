#pragma once
// The interface of every screen, panel, pop-up and input target: keys, commands, pointer events
// with capture, menus, message boxes and painting. The frame hands everything to the root
// controller, which passes it to the current screen; what a screen does not handle goes up its
// chain of delegates to the root (see DelegatingController).
#include <cstdint>

#include "platform/app/AppInputTarget.h"

class Application;
class Callback;
class Element;
class Graphics;
class String;

class Controller : public AppInputTarget {
public:
    // Toolkit command ids.
    static constexpr int32_t CommandOk = 1;
    static constexpr int32_t CommandCancel = 2;
    static constexpr int32_t CommandUp = 40;
    static constexpr int32_t CommandDown = 41;
    static constexpr int32_t CommandLeft = 44;
    static constexpr int32_t CommandRight = 45;
    static constexpr int32_t CommandBack = 2002;
    static constexpr int32_t CommandOpen = 2003;
    static constexpr int32_t CommandNext = 2005;
    static constexpr int32_t CommandDone = 2031;
    // Menu bars the toolkit uses.
    static constexpr int32_t MenuBarDoneBack = 2030;
    static constexpr int32_t MenuBarBack = 2032;
    static constexpr int32_t MenuBarClose = 2067;
    // askYesNo's answer for Yes.
    static constexpr int32_t AnswerYes = 6;
    // setMenuItem's where for the pop-up menu; any other value names a soft key.
    static constexpr int32_t MenuPopup = 0;

    Controller() = default;
    // Withdraws any pointer capture that still names this controller.
    ~Controller() override;

    // The controller that takes input now.
    virtual Controller* activeController() = 0;
    // True when c is this controller or one reached by following the delegates.
    virtual bool isOrContains(Controller* c) = 0;
    virtual Application* getApp() = 0;
    virtual void onShown() {}
    virtual void onHidden() {}
    // Runs the callback once on the UI thread after ms milliseconds and then deletes it.
    virtual void schedule(int32_t ms, Callback* callback) = 0;
    // Paint once when the current dispatch ends.
    virtual void repaint() = 0;
    // A delayed repaint, merged with any pending one.
    virtual void scheduleUpdate() = 0;
    void onKeyDown(int32_t key, const KeyMap& keys) override = 0;
    void onKeyUp(int32_t key, const KeyMap& keys) override = 0;
    void render(Graphics& g) override = 0;
    bool preTranslateMessage(const AppMessageRecord&) override { return false; }
    void onResize(int32_t width, int32_t height) override = 0;
    void setupMenu() override {}
    virtual void updateMenu() {}
    // Returns the bar that was in place.
    virtual int32_t setMenuBar(int32_t barId) = 0;
    // In the pop-up menu (where 0): sets the text when given, enables or disables, removes the
    // item when hidden. On a soft key: sets the text when given, shows it enabled, disabled or
    // hidden.
    virtual void setMenuItem(int32_t where, int32_t command, const String* text, bool enabled,
                             bool hidden) = 0;
    void handleCommand(int32_t command) override = 0;
    // Later moves, double clicks and the release go to target, with the screen point moved by
    // (screen x - x, screen y - y); the release ends the capture.
    virtual void capturePointer(Controller* target, int32_t x, int32_t y) = 0;
    virtual void pointerDown(int32_t x, int32_t y) = 0;
    virtual void pointerUp(int32_t x, int32_t y) = 0;
    virtual void pointerDoubleClick(int32_t x, int32_t y) = 0;
    virtual void pointerMove(int32_t x, int32_t y) = 0;
    // Scroll one step; the answer is whether the caller may go on asking.
    virtual bool scrollUp() { return true; }
    virtual bool scrollDown() { return true; }
    virtual void showInfo(const String& text) = 0;
    virtual void showError(const String& text) = 0;
    virtual void showWarning(const String& text) = 0;
    virtual int32_t askYesNo(const String& text) = 0;
    virtual int32_t askYesNoCancel(const String& text) = 0;
    // The root element that render lays out and paints; not owned.
    virtual Element* getElement() { return m_element; }

    void setElement(Element* element) { m_element = element; }

    // Shared setupMenu of pages whose only soft key is Back.
    void showMenuBarBack();
    // Shared pointerDown of pages that pass presses straight to their root element.
    void pointerDownToElement(int32_t x, int32_t y);

protected:
    Element* m_element = nullptr;
};
