/*
 * Lets the user edit the details of one link and submits them as an engine task. open shows a
 * notice and stops if the stored user or password is empty; otherwise it builds the form, whose
 * callback is send. The item numbers kept by buildForm are what send reads the fields by, so it
 * depends on that form still being open.
 */
#include "ui/screens/DeliciousSendScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "platform/core/MethodCallback.h"
#include "platform/services/SettingsStore.h"

namespace {

constexpr int32_t StringFormTitle = 2354;
constexpr int32_t StringNoAccount = 2359;
constexpr int32_t StringTitleLabel = 2361;
constexpr int32_t StringNotesLabel = 2363;
constexpr int32_t StringTagsLabel = 2364;
constexpr int32_t StringDoNotShareLabel = 2365;

}  // namespace

DeliciousSendScreen::DeliciousSendScreen(Controller* owner, Engine& engine)
    : FormHost(owner), m_engine(engine), m_menu(std::make_unique<DeliciousTagMenu>(this)) {}

DeliciousSendScreen::~DeliciousSendScreen() = default;

void DeliciousSendScreen::open(const String& title, const String& link) {
    const SettingsStore& store = settings();
    if (store.getString(SettingUser).isEmpty() || store.getString(SettingPassword).isEmpty()) {
        showInfo(String(StringNoAccount, true));
        return;
    }
    // The link is not a form field, so it is held here until send needs it.
    m_link = link;
    buildForm(title);
}

void DeliciousSendScreen::buildForm(const String& title) {
    openForm(StringFormTitle, MenuBarDoneBack,
             new MethodCallback<DeliciousSendScreen>(this, &DeliciousSendScreen::send), nullptr);
    const String empty;
    m_titleItem = m_form->addText(FormItemType::Text, StringTitleLabel, &title, 0);
    m_notesItem = m_form->addText(FormItemType::Text, StringNotesLabel, &empty, 0);
    m_tagsItem = m_form->addText(FormItemType::Text, StringTagsLabel, &empty, 0);
    // The box starts from the saved setting; send reads the box and leaves the setting unchanged.
    m_doNotShareItem = m_form->addCheckBox(StringDoNotShareLabel, settings().getBool(SettingDoNotShare));
    show();
}

void DeliciousSendScreen::send() {
    EngineTask task(TaskPostDelicious, getItemInt(m_doNotShareItem) != 0 ? 1.0 : 0.0, 0,
                    getItemText(m_titleItem), m_link, getItemText(m_notesItem));
    // The constructor call above carries title, link and notes; the tags are set separately,
    // before the task is submitted.
    task.text4 = getItemText(m_tagsItem);
    m_engine.submit(task);
    closeForm();
}
