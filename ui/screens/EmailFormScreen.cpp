#include "ui/screens/EmailFormScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "platform/core/MethodCallback.h"
#include "platform/os/ContactBook.h"
#include "platform/services/BrandProfile.h"
#include "ui/screens/ContactChooserScreen.h"
#include "ui/toolkit/ButtonWidget.h"
#include "ui/toolkit/FormControl.h"
#include "ui/toolkit/VerticalListPanel.h"

namespace {

constexpr int32_t StringTellAFriend = 2073;
constexpr int32_t StringBadAddress = 2114;
constexpr int32_t StringEmailLabel = 2160;
constexpr int32_t StringEmailButton = 2232;
constexpr int32_t StringContactButton = 2233;
constexpr int32_t StringMyselfButton = 2234;
constexpr int32_t StringMessageLabel = 2235;

// Tells the server to send the article to the address it keeps for the user.
constexpr const char16_t* OwnAddress = u".me";

}  // namespace

EmailFormScreen::EmailFormScreen(Controller* owner, Engine& engine)
    : FormHost(owner), m_engine(engine), m_menu(std::make_unique<SendToMenu>(*this)),
      m_chooser(std::make_unique<ContactChooserScreen>(*this)) {}

EmailFormScreen::~EmailFormScreen() = default;

void EmailFormScreen::startSendArticle(double articleId) {
    m_mode = ModeSendArticle;
    m_articleId = articleId;
    m_message = String();
    m_menu->dismiss();
    PopupMenu::addButton(m_menu->list(), StringMyselfButton, CommandMyself);
    PopupMenu::addButton(m_menu->list(), StringContactButton, CommandContact);
    PopupMenu::addButton(m_menu->list(), StringEmailButton, CommandEmail);
    m_menu->show();
}

void EmailFormScreen::startTellAFriend() {
    m_mode = ModeTellAFriend;
    m_articleId = 0;
    // The invitation ends with the address of the mobile site, which is the build's own.
    m_message = String(StringTellAFriend, true) + u" " + String(mobileSiteUrl());
    m_menu->dismiss();
    PopupMenu::addButton(m_menu->list(), StringContactButton, CommandContact);
    PopupMenu::addButton(m_menu->list(), StringEmailButton, CommandEmail);
    m_menu->show();
}

void EmailFormScreen::startFeedback() {
    m_mode = ModeFeedback;
    m_articleId = 0;
    m_message = String();
    buildForm();
}

void EmailFormScreen::composeTo(const String& address) {
    // A mail to a link's address is a plain mail: neither the invitation of an earlier "Tell a
    // friend" (the server would send it flagged as one) nor an article.
    m_mode = ModeSendArticle;
    m_message = String();
    m_articleId = 0;
    buildForm(address);
}

void EmailFormScreen::buildForm() { openMailForm(nullptr); }

void EmailFormScreen::buildForm(const String& address) { openMailForm(&address); }

void EmailFormScreen::openMailForm(const String* address) {
    // A link's address is the one to write to, whatever form was open before; only the
    // feedback form is addressed for the user and read-only.
    const bool feedback = m_mode == ModeFeedback && address == nullptr;
    const String preset = address != nullptr ? *address : feedback ? String(feedbackAddress()) : String();
    openForm(String(), MenuBarDoneBack, new MethodCallback<EmailFormScreen>(this, &EmailFormScreen::send),
             nullptr);
    m_emailItem = m_form->addText(feedback ? FormItemType::ReadOnlyMultiLine : FormItemType::Text,
                                  StringEmailLabel, &preset, 0);
    m_messageItem = m_form->addText(FormItemType::Text, StringMessageLabel, &m_message, 0);
    show();
}

void EmailFormScreen::send() {
    const String to = getItemText(m_emailItem);
    const String body = getItemText(m_messageItem);
    if (!to.isEmail()) {
        showError(String(StringBadAddress, true));
        return;
    }
    const String flag = m_mode == ModeTellAFriend ? String(u"1") : String();
    m_engine.post(TaskMail, m_mode == ModeSendArticle ? m_articleId : 0, 0, to, body, flag);
    closeForm();
}

void EmailFormScreen::sendToMyself() { m_engine.post(TaskMail, m_articleId, 0, String(OwnAddress)); }

void EmailFormScreen::pickContact() {
    if (!m_form) return;
    const std::vector<ContactBook::Address> addresses = ContactBook::emailAddresses();
    // No contact with an address: the form stays as it is, for a typed address.
    if (addresses.empty()) return;
    m_chooser->open(addresses);
}

void EmailFormScreen::addContactAddress(const String& address) {
    if (!m_form || address.isEmpty()) return;
    FormItem* field = m_form->item(m_emailItem);
    if (field == nullptr) return;
    String current;
    if (field->control != nullptr) {
        current = field->control->text();
    } else if (field->currentText() != nullptr) {
        current = field->currentText()->toString();
    }
    field->setText(withContactAddress(current, address));
    m_form->refreshItem(m_emailItem);
}

String EmailFormScreen::withContactAddress(const String& field, const String& address) {
    if (field.isEmpty()) return address;
    if (field.charAt(field.length() - 1) == u';') return field + address;
    return field + u";" + address;
}
