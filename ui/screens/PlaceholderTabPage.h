#pragma once
// An empty white page under a tab, standing in for the tab pages the reader does not build yet,
// so the tab bar can show every category.
#include <memory>

#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/Tab.h"

class StyledElement;
class TabButton;

class PlaceholderTabPage : public DelegatingController, public Tab {
public:
    explicit PlaceholderTabPage(Controller* owner);
    ~PlaceholderTabPage() override;

    Controller* getDelegate() override { return m_owner; }
    Controller* controller() override { return this; }
    void select() override {}
    void deselect() override {}

    void setButton(TabButton* button) { m_button = button; }
    TabButton* button() const { return m_button; }

private:
    Controller* m_owner;
    TabButton* m_button = nullptr;  // the main screen's
    std::unique_ptr<StyledElement> m_page;
};
