/*
 * Acts as tab and controller in one object, so being shown or hidden as a controller runs the same
 * steps as being selected or deselected as a tab. What is visible depends on the single child of
 * m_content, which is swapped between the explanation and the selection's element in step with
 * m_selectionShown.
 */
#pragma once
// The "+" tab: a centred line explaining that this tab arranges the news tabs, and the tab
// selection that it opens in place of that line.
#include <cstdint>
#include <memory>

#include "ui/toolkit/ContainerElement.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/Tab.h"

class TabButton;
class TabSelectionScreen;

class ConfigureTab : public DelegatingController, public Tab {
public:
    static constexpr int32_t StringExplanation = 2421;

    explicit ConfigureTab(Controller* owner);
    ~ConfigureTab() override;

    Controller* controller() override { return this; }
    void select() override;
    void deselect() override;

    Controller* activeController() override;
    void onShown() override { select(); }
    void onHidden() override { deselect(); }
    void updateMenu() override;
    void handleCommand(int32_t command) override;
    Controller* getDelegate() override { return m_owner; }
    Element* getElement() override { return &m_content; }

    void openSelection();
    void closeSelection();

    void setTabButton(TabButton* button) { m_button = button; }
    TabButton* tabButton() const { return m_button; }
    bool selectionShown() const { return m_selectionShown; }
    const RichTextView& explanation() const { return m_explanation; }
    TabSelectionScreen& selection() { return *m_selection; }

private:
    // Gives its one shown child (not owned) the content bounds.
    class Content : public ContainerElement {
    public:
        void setShown(Element* shown) { m_shown = shown; }
        Element* shown() const { return m_shown; }
        void layout(Graphics& g) override;
        void paint(Graphics& g) override;
        void onPointerDown(int32_t x, int32_t y) override;

    private:
        Element* m_shown = nullptr;
    };

    Controller* m_owner;
    // Null until setTabButton is called, so each focus change checks it first.
    TabButton* m_button = nullptr;
    // Must stay declared before the two members it can point to: it then outlives them, and the
    // destructor can still clear its child.
    Content m_content;
    RichTextView m_explanation;
    bool m_selectionShown = false;
    std::unique_ptr<TabSelectionScreen> m_selection;
};
