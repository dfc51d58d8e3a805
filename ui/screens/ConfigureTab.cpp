/*
 * Switches one content area between an explanatory line and the tab selection. Opening the
 * selection loads it, shows its element and locks the tab bar; closing or leaving it unloads it
 * and releases the lock. m_selectionShown records which of the two is up, and the menu, the
 * commands and the active controller all follow it.
 */
#include "ui/screens/ConfigureTab.h"

#include "platform/core/MethodCallback.h"
#include "platform/core/StringBuffer.h"
#include "ui/screens/TabSelectionScreen.h"
#include "ui/toolkit/TabBar.h"
#include "ui/toolkit/TabButton.h"

namespace {

constexpr int32_t CommandConfigureTab = 2024;

}  // namespace

ConfigureTab::ConfigureTab(Controller* owner) : m_owner(owner) {
    StringBuffer markup(u"<c>");
    markup.appendResource(StringExplanation);
    markup.append(u"</c>");
    m_explanation.setMarkup(markup.toString());
    m_explanation.setOwner(this);
    m_content.setOwner(this);
    m_selection = std::make_unique<TabSelectionScreen>(
        this, new MethodCallback<ConfigureTab>(this, &ConfigureTab::closeSelection));
}

Controller* ConfigureTab::activeController() {
    // While the selection is open it names the active controller, which may be one further down
    // than the selection itself.
    return m_selectionShown ? m_selection->activeController() : this;
}

// m_selection and m_explanation are declared after m_content and so destroyed before it; clearing
// the child first keeps m_content from pointing at a dead element.
ConfigureTab::~ConfigureTab() { m_content.setShown(nullptr); }

void ConfigureTab::select() {
    m_content.setShown(&m_explanation);
    if (m_button) m_button->setFocused(true);
    m_selectionShown = false;
}

void ConfigureTab::deselect() {
    m_content.setShown(nullptr);
    // Left while the selection is open (the "+" tab goes when no category is left): the
    // selection closes unsaved and takes the tab-switch lock with it.
    if (m_selectionShown) {
        m_selection->unload();
        m_selectionShown = false;
        setTabBarLocked(false);
    }
    if (m_button) m_button->setFocused(false);
}

void ConfigureTab::updateMenu() {
    DelegatingController::updateMenu();
    if (!m_selectionShown) setMenuItem(MenuPopup, CommandConfigureTab, nullptr, true, false);
}

void ConfigureTab::handleCommand(int32_t command) {
    if (command == CommandUp) {
        if (!m_selectionShown && m_button) m_button->setFocused(true);
        repaint();
    } else if (command == CommandOpen || command == CommandConfigureTab) {
        openSelection();
    } else {
        DelegatingController::handleCommand(command);
    }
}

void ConfigureTab::openSelection() {
    // With the selection already up, the same command saves it; loading it again would start the
    // editing over.
    if (m_selectionShown) {
        m_selection->save();
        return;
    }
    if (m_button) m_button->setFocused(false);
    m_selection->load();
    m_selectionShown = true;
    m_content.setShown(m_selection->getElement());
    setTabBarLocked(true);
}

void ConfigureTab::closeSelection() {
    if (m_button) m_button->setFocused(true);
    m_selectionShown = false;
    m_selection->unload();
    m_content.setShown(&m_explanation);
    setTabBarLocked(false);
    repaint();
}

void ConfigureTab::Content::layout(Graphics& g) {
    // Having no child is a normal state: deselect leaves the area empty.
    if (!m_shown) return;
    m_shown->setBounds(getContentBounds());
    m_shown->layout(g);
}

void ConfigureTab::Content::paint(Graphics& g) {
    if (m_shown) m_shown->paintClipped(g);
}

void ConfigureTab::Content::onPointerDown(int32_t x, int32_t y) {
    // The hit test needs local coordinates, and a tap outside the child is dropped.
    toLocal(x, y);
    if (m_shown && m_shown->hitTest(x, y)) m_shown->onPointerDown(x, y);
}
