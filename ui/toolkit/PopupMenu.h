#pragma once
// A full-screen menu of its own: an optional title bar over a scrolling list of buttons, put on
// the root's screen stack while it is up. Up and down move the selection, Open sends the
// selected button's command, a tap sends the tapped one's, Back and Done take it down. Commands
// it does not know go to its owner. Subclasses add their buttons before each show and handle
// their commands; dismissing deletes the buttons, the menu itself lives on with its owner.
#include <cstdint>

#include "ui/toolkit/ContainerElement.h"
#include "ui/toolkit/DelegatingController.h"

class ButtonWidget;
class RichTextView;
class ScrollPane;
class VerticalListPanel;

class PopupMenu : public ContainerElement, public DelegatingController {
public:
    // A title id of 0 gives no title bar; a menu id of 0 no soft-key bar of its own.
    PopupMenu(Controller* owner, int32_t titleId, int32_t menuId);
    // Deletes the title and the pane, and with it the list and its buttons.
    ~PopupMenu() override = default;

    // Creates the button with the container's owner controller and appends it.
    static ButtonWidget* addButton(ContainerElement* container, int32_t labelId, int32_t command);

    // Element part.
    void layout(Graphics& g) override;
    void onPointerDown(int32_t x, int32_t y) override;
    // Goes on the screen stack, shows its soft-key bar and selects the first button.
    virtual void show();
    // Deletes the buttons and leaves the screen stack (only when it is up and current).
    void dismiss();

    // Controller part.
    Controller* getDelegate() override { return m_owner; }
    void render(Graphics& g) override;
    void setupMenu() override;
    void handleCommand(int32_t command) override;
    void pointerDown(int32_t x, int32_t y) override { onPointerDown(x, y); }
    // The end of a thumb drag that the pane captured for the menu; nothing to do.
    void pointerUp(int32_t, int32_t) override {}
    void pointerMove(int32_t x, int32_t y) override;
    bool scrollUp() override;
    bool scrollDown() override;

    Controller* ownerController() const { return m_owner; }
    int32_t menuId() const { return m_menuId; }
    RichTextView* title() const { return m_title; }
    VerticalListPanel* list() const { return m_list; }
    ScrollPane* pane() const { return m_pane; }
    bool isShown() const { return m_shown; }

private:
    void placePane(Graphics& g, int32_t top);

    Controller* m_owner;
    int32_t m_menuId;
    RichTextView* m_title = nullptr;
    VerticalListPanel* m_list = nullptr;
    ScrollPane* m_pane = nullptr;
    bool m_shown = false;
};
