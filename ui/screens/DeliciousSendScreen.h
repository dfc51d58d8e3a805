#pragma once
// The form that posts an article's link to the user's delicious bookmarks: title, notes, tags
// and whether to keep the bookmark private. It needs the delicious account of the settings and
// hands the post to the engine.
#include <cstdint>
#include <memory>

#include "platform/core/String.h"
#include "ui/screens/DeliciousTagMenu.h"
#include "ui/toolkit/FormHost.h"

class Engine;

class DeliciousSendScreen : public FormHost {
public:
    // The delicious user name and password, and the default of "do not share".
    static constexpr int32_t SettingUser = 44;
    static constexpr int32_t SettingPassword = 45;
    static constexpr int32_t SettingDoNotShare = 46;

    // engine must outlive the screen.
    DeliciousSendScreen(Controller* owner, Engine& engine);
    ~DeliciousSendScreen() override;

    // The form for the article; without a delicious account only the hint where to set it up.
    void open(const String& title, const String& link);
    void buildForm(const String& title);
    // Done: the post goes to the engine and the form closes.
    void send();

    const String& link() const { return m_link; }
    int32_t titleItem() const { return m_titleItem; }
    int32_t notesItem() const { return m_notesItem; }
    int32_t tagsItem() const { return m_tagsItem; }
    int32_t doNotShareItem() const { return m_doNotShareItem; }
    DeliciousTagMenu& tagMenu() { return *m_menu; }

private:
    Engine& m_engine;
    String m_link;
    int32_t m_titleItem = 0;
    int32_t m_notesItem = 1;
    int32_t m_tagsItem = 2;
    int32_t m_doNotShareItem = 3;
    std::unique_ptr<DeliciousTagMenu> m_menu;
};
