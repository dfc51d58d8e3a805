#pragma once
// The e-mail form of the main screen: sends an article (to a typed address, a contact or the
// user's own address), tells a friend about the reader, takes the user's feedback and composes
// to the address of a "mailto:" link. It collects the address and the message and posts the
// mail task; the server does the sending.
#include <cstdint>
#include <memory>

#include "platform/core/String.h"
#include "ui/screens/SendToMenu.h"
#include "ui/toolkit/FormHost.h"

class ContactChooserScreen;
class Engine;

class EmailFormScreen : public FormHost {
public:
    enum Mode : int32_t { ModeSendArticle = 0, ModeTellAFriend = 1, ModeFeedback = 2 };
    // The pop-up's buttons.
    static constexpr int32_t CommandMyself = 50;
    static constexpr int32_t CommandContact = 2026;
    static constexpr int32_t CommandEmail = 2048;
    static constexpr int32_t CommandForm = 51;

    // owner gets the commands the form does not take and shows the messages; engine must
    // outlive the screen.
    EmailFormScreen(Controller* owner, Engine& engine);
    ~EmailFormScreen() override;

    // Asks where to send the article: "Myself", "Contact" or "Email".
    void startSendArticle(double articleId);
    // Asks how to reach the friend: "Contact" or "Email"; the message is the invitation.
    void startTellAFriend();
    // The form at once, addressed read-only to the brand's feedback address.
    void startFeedback();
    // The form at once, addressed to the link's address, for a plain mail without an article.
    void composeTo(const String& address);

    // Opens the form: the address field (preset to the given address, or to the feedback
    // address in feedback mode) and the message field.
    void buildForm();
    void buildForm(const String& address);
    // Done: posts the mail when the address field holds an e-mail address, else says it does not.
    void send();
    // The article to the user's own address, without a form.
    void sendToMyself();
    // Offers the e-mail addresses of the user's contacts to choose from; with none, the form
    // stays as it is.
    void pickContact();
    // The chosen contact's address joins the address field.
    void addContactAddress(const String& address);

    // The address field after a contact's address was added: the address alone in an empty
    // field, appended to a field that ends in ";", else appended after a ";".
    static String withContactAddress(const String& field, const String& address);

    int32_t mode() const { return m_mode; }
    double articleId() const { return m_articleId; }
    const String& message() const { return m_message; }
    int32_t emailItem() const { return m_emailItem; }
    int32_t messageItem() const { return m_messageItem; }
    SendToMenu& sendToMenu() { return *m_menu; }
    ContactChooserScreen& contactChooser() { return *m_chooser; }

private:
    void openMailForm(const String* address);

    Engine& m_engine;
    int32_t m_mode = ModeSendArticle;
    double m_articleId = 0;
    String m_message;
    int32_t m_emailItem = 0;
    int32_t m_messageItem = 1;
    std::unique_ptr<SendToMenu> m_menu;
    std::unique_ptr<ContactChooserScreen> m_chooser;
};
