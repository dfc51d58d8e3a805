#pragma once
// The form that posts an article's title and link to the user's Twitter account: one text field
// with a length limit that leaves room for the link. It needs the Twitter account of the
// settings and hands the post to the engine.
#include <cstdint>
#include <memory>

#include "platform/core/String.h"
#include "ui/screens/TwitterMenu.h"
#include "ui/toolkit/FormHost.h"

class Engine;

class TwitterSendScreen : public FormHost {
public:
    // The Twitter user name and password.
    static constexpr int32_t SettingUser = 49;
    static constexpr int32_t SettingPassword = 50;
    // What the text may hold beside the link.
    static constexpr int32_t MaxTextLength = 109;

    // engine must outlive the screen.
    TwitterSendScreen(Controller* owner, Engine& engine);
    ~TwitterSendScreen() override;

    // The form for the article; without a Twitter account only the hint where to set it up.
    void open(const String& title, const String& link);
    // A title longer than the field takes is cut to fit (never inside a surrogate pair).
    void buildForm(const String& title);
    // Done: the post goes to the engine and the form closes.
    void send();

    const String& link() const { return m_link; }
    int32_t textItem() const { return m_textItem; }
    TwitterMenu& menu() { return *m_menu; }

private:
    Engine& m_engine;
    String m_link;
    int32_t m_textItem = 0;
    std::unique_ptr<TwitterMenu> m_menu;
};
