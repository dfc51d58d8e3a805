#pragma once
// The "New version!" tab: a page announcing the newer program version the server named, with
// "Download now" (the brand's mobile site in the browser) and "Download later". Either link runs
// the close callback, which takes the tab away; the page then deletes itself.
#include <memory>

#include "platform/core/String.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/RichTextPanel.h"
#include "ui/toolkit/Tab.h"

class Callback;
class TabButton;

class NewVersionTab : public DelegatingController, public Tab {
public:
    // Takes the close callback.
    NewVersionTab(const String& version, Controller* owner, Callback* close);
    ~NewVersionTab() override;

    Controller* controller() override { return this; }
    void select() override {}
    void deselect() override {}

    Controller* activeController() override { return &m_panel; }
    Controller* getDelegate() override { return m_owner; }
    Element* getElement() override { return m_panel.getElement(); }

    void downloadNow();
    void later();

    void setTabButton(TabButton* button) { m_button = button; }
    TabButton* tabButton() const { return m_button; }
    RichTextPanel& panel() { return m_panel; }

private:
    Controller* m_owner;
    std::unique_ptr<Callback> m_close;
    TabButton* m_button = nullptr;
    RichTextPanel m_panel;
};
