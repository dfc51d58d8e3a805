/*
 * Checks that an account is set, opens a form with the title as editable text, and on Done submits
 * the text and the link to the engine as one task. The link is not part of the form, so it waits
 * in a member between opening and sending.
 */
#include "ui/screens/TwitterSendScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "platform/core/MethodCallback.h"
#include "platform/services/SettingsStore.h"

namespace {

constexpr int32_t StringFormTitle = 2371;
constexpr int32_t StringNoAccount = 2376;
constexpr int32_t StringTextLabel = 2377;

// The first count characters, one fewer when the cut would split a surrogate pair.
String leftWhole(const String& text, int count) {
    if (text.length() <= count) return text;
    const char16_t last = text.charAt(count - 1);
    // A high surrogate in last place would lose its partner: with a limit of 109, such a character
    // at index 108 leaves 108 characters.
    if (last >= 0xD800 && last <= 0xDBFF) --count;
    return text.left(count);
}

}  // namespace

TwitterSendScreen::TwitterSendScreen(Controller* owner, Engine& engine)
    : FormHost(owner), m_engine(engine), m_menu(std::make_unique<TwitterMenu>(this)) {}

TwitterSendScreen::~TwitterSendScreen() = default;

void TwitterSendScreen::open(const String& title, const String& link) {
    const SettingsStore& store = settings();
    // Either value missing is enough to stop before a form is built.
    if (store.getString(SettingUser).isEmpty() || store.getString(SettingPassword).isEmpty()) {
        showInfo(String(StringNoAccount, true));
        return;
    }
    m_link = link;
    buildForm(title);
}

void TwitterSendScreen::buildForm(const String& title) {
    openForm(StringFormTitle, MenuBarDoneBack,
             new MethodCallback<TwitterSendScreen>(this, &TwitterSendScreen::send), nullptr);
    const String preset = leftWhole(title, MaxTextLength);
    m_textItem = m_form->addText(FormItemType::Text, StringTextLabel, &preset, MaxTextLength);
    show();
}

void TwitterSendScreen::send() {
    // The text is read from the form's item, so this has to happen before the form closes.
    EngineTask task(TaskPostTwitter, 0, 0, getItemText(m_textItem), m_link);
    m_engine.submit(task);
    closeForm();
}
