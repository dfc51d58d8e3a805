/*
 * Turns a list of addresses into a page of links and passes the chosen one back to the form. open
 * writes the markup, registers an action for each link under the link's own href, and pushes the
 * screen. A tapped link calls choose with its address, which takes the screen off the stack before
 * it calls the form.
 */
#include "ui/screens/ContactChooserScreen.h"

#include "platform/core/StringBuffer.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/Utf8.h"
#include "ui/screens/EmailFormScreen.h"
#include "ui/screens/ServerText.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/CheckListScreen.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScreenStack.h"
#include "ui/toolkit/ScrollPane.h"
#include "ui/toolkit/StringCallback.h"

namespace {

constexpr int32_t StringContact = 2233;

}  // namespace

ContactChooserScreen::ContactChooserScreen(EmailFormScreen& form) : m_form(form) {
    setDelegate(&form);
    setStyle(styleWhitePage());
}

String ContactChooserScreen::hrefOf(const String& address) { return CheckListScreen::hrefOfKey(address); }

void ContactChooserScreen::open(const std::vector<ContactBook::Address>& addresses) {
    RichTextView& page = view();
    page.setOwner(this);
    // The same view serves every call of open, so actions from the previous list must go before
    // new ones are added.
    page.clearLinkActions();
    StringBuffer markup;
    MarkupBuilder builder(markup);
    builder.openCentre();
    builder.openBold();
    builder.appendResource(StringContact);
    // The list below the title is left-aligned.
    builder.closeTo(0);
    builder.br();
    m_count = 0;
    for (const ContactBook::Address& contact : addresses) {
        const String address = fromUtf8(contact.email);
        // Names and addresses are the user's own texts: shown, never read as markup.
        StringBuffer label;
        // A named contact reads as the name, a space and the address in angle brackets; without a
        // name the address stands alone. The brackets pass through appendPlain too, so they show
        // as text.
        ServerText::appendPlain(label, contact.name.empty() ? address
                                                            : fromUtf8(contact.name) + u" <" + address + u">");
        const String href = hrefOf(address);
        // The returned mark lets closeTo end just this link and whatever was opened inside it.
        const int32_t link = builder.openLink(href, String());
        builder.append(label.toString());
        builder.closeTo(link);
        builder.br();
        page.addLinkAction(href, new StringCallback<ContactChooserScreen>(this, &ContactChooserScreen::choose, address));
        ++m_count;
    }
    page.setMarkup(markup.toString());
    page.selectLink(0);
    page.setPosition(0, 0);
    ScreenStack::push(this);
}

void ContactChooserScreen::choose(const String& address) {
    // The check keeps a late call from popping some other screen that is now on top.
    if (ScreenStack::current() == this) ScreenStack::pop();
    m_form.addContactAddress(address);
}

void ContactChooserScreen::setupMenu() { setMenuBar(MenuBarBackOnly); }

void ContactChooserScreen::render(Graphics& g) {
    ScrollPane& pane = scrollPane();
    pane.setBounds(Rect(0, 0, g.width(), g.height()));
    pane.layout(g);
    pane.paintClipped(g);
}

void ContactChooserScreen::handleCommand(int32_t command) {
    if (command == CommandBack) {
        if (ScreenStack::current() == this) ScreenStack::pop();
        return;
    }
    RichTextPanel::handleCommand(command);
}
