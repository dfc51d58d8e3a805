/*
 * Lays out and drives a full-screen list of command buttons. Each render sizes the menu to the
 * drawing surface, lays out the title if there is one, and gives the pane the rest. Commands
 * either act on the menu or pass to the owner, and Open feeds the selected button's command back
 * through the same handler. Dismissing empties the list, so the buttons have to be added again
 * before the next show.
 */
#include "ui/toolkit/PopupMenu.h"

#include "platform/core/String.h"
#include "platform/graphics/Graphics.h"
#include "platform/services/BrandProfile.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ButtonWidget.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScreenStack.h"
#include "ui/toolkit/ScrollPane.h"
#include "ui/toolkit/VerticalListPanel.h"

PopupMenu::PopupMenu(Controller* owner, int32_t titleId, int32_t menuId)
    : ContainerElement(styleWhitePage()), m_owner(owner), m_menuId(menuId) {
    if (titleId != 0) {
        m_title = new RichTextView(brandBadgeMarkup(String(titleId, true)));
        m_title->setOwner(this);
        addChild(m_title);
    }
    m_pane = new ScrollPane(true);
    m_list = new VerticalListPanel();
    m_list->setOwner(this);
    m_pane->setChild(m_list);
    m_pane->setOwner(this);
    addChild(m_pane);
    Element::setOwner(this);
    setElement(this);
}

// The button takes the container's owner as it is now, so that owner must be set first; the
// constructor does so for the list.
ButtonWidget* PopupMenu::addButton(ContainerElement* container, int32_t labelId, int32_t command) {
    auto* button = new ButtonWidget(labelId, command);
    button->setOwner(container->owner());
    container->addChild(button);
    return button;
}

void PopupMenu::placePane(Graphics& g, int32_t top) {
    m_pane->setBounds(Rect(0, top, bounds().width, bounds().height - top));
    m_pane->layout(g);
}

void PopupMenu::layout(Graphics& g) {
    placePane(g, m_title ? m_title->bounds().y + m_title->bounds().height : 0);
}

void PopupMenu::onPointerDown(int32_t x, int32_t y) { m_pane->onPointerDown(x, y); }

void PopupMenu::show() {
    ScreenStack::push(this);
    m_shown = true;
    if (m_menuId != 0) setMenuBar(m_menuId);
    m_list->selectFirst();
    m_list->select(0);
}

// The buttons go even when the menu is not up; m_shown guards only the stack part and is cleared
// first, so a nested call stops there.
void PopupMenu::dismiss() {
    m_list->select(-1);
    m_list->removeAll();
    if (!m_shown) return;
    m_shown = false;
    // Only the menu itself comes off the stack: an owner dismissing it while another screen
    // is on top must not take that screen down.
    Controller* current = ScreenStack::current();
    if (current == nullptr || current == this) ScreenStack::pop();
}

void PopupMenu::render(Graphics& g) {
    const int32_t width = g.width();
    const int32_t height = g.height();
    setBounds(Rect(0, 0, width, height));
    int32_t top = 0;
    if (m_title) {
        // The height of 0 is replaced by the title's layout; a title 30 high on a surface 200 high
        // puts the pane at y 30 with height 170.
        m_title->setBounds(Rect(0, 0, width, 0));
        m_title->layout(g);
        top = m_title->bounds().height;
    }
    placePane(g, top);
    paintClipped(g);
    setupMenu();
}

void PopupMenu::setupMenu() { setMenuBar(m_menuId); }

void PopupMenu::handleCommand(int32_t command) {
    switch (command) {
    case CommandOk:
    case CommandBack:
    case CommandDone:
        dismiss();
        break;
    case CommandUp:
        scrollUp();
        break;
    case CommandDown:
        scrollDown();
        break;
    case CommandOpen: {
        auto* selected = dynamic_cast<ButtonWidget*>(m_list->childAt(m_list->selectedIndex()));
        // A button whose own command is Open is ignored, since handling it would come back here
        // without end.
        if (selected && selected->command() != CommandOpen) handleCommand(selected->command());
        break;
    }
    default:
        if (m_owner) m_owner->handleCommand(command);
        break;
    }
}

void PopupMenu::pointerMove(int32_t x, int32_t y) { m_pane->scrollToThumbPos(x, y); }

// The selection moves before the focus rectangle is read. Both results are stored first, because a
// direct || would skip the scroll whenever the selection moved.
bool PopupMenu::scrollUp() {
    const bool moved = m_list->selectPrevious();
    const bool scrolled = m_pane->scrollRectIntoViewUp(m_list->getFocusRect());
    return moved || scrolled;
}

bool PopupMenu::scrollDown() {
    const bool moved = m_list->selectNext();
    const bool scrolled = m_pane->scrollRectIntoViewDown(m_list->getFocusRect());
    return moved || scrolled;
}
