/*
 * Lets the user tick keyword searches and add new ones through a small form. load() lists the
 * stored feeds, showKeywordForm() opens the form and addKeyword() turns its input into another
 * list item. Adding changes only the list on screen; apply() hands the ticked and unticked keys
 * over for saving.
 */
#include "ui/screens/KeywordFeedsScreen.h"

#include "platform/core/MethodCallback.h"
#include "platform/core/StringBuffer.h"
#include "ui/screens/CustomFeedsScreen.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/ServerText.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"

namespace {

// This is the position of the Yahoo entry in the order showKeywordForm() adds the options, with
// Google at 0. Reordering them there means changing this number.
constexpr int32_t YahooOption = 1;

}  // namespace

KeywordFeedsScreen::KeywordFeedsScreen(const FolderEntry& entry, FeedTab* tab, Callback* done)
    : CheckListScreen(CustomFeedsScreen::managementTitle(entry), tab, done), m_entry(entry), m_keywordHost(this) {}

KeywordFeedsScreen::~KeywordFeedsScreen() = default;

String KeywordFeedsScreen::keywordLabel(const String& keyword, bool yahoo) {
    StringBuffer label;
    // The keyword is typed by the user and the label becomes markup, so it is added as plain text.
    ServerText::appendPlain(label, keyword);
    label.append(yahoo ? u" - Yahoo! " : u" - Google ");
    label.appendResource(NewsSuffix);
    return label.toString();
}

void KeywordFeedsScreen::load() {
    CheckListScreen::load();
    // The user's feeds are added after the base class has loaded and before render(), so the first
    // drawing already contains them.
    CustomFeedsScreen::addOwnFeeds(*this, m_entry.id());
    render();
}

void KeywordFeedsScreen::renderExtras(MarkupBuilder& builder) {
    builder.br();
    builder.button(String(u"b:add keyword"), AddKeywordLabel);
    builder.append(String(u" "));
    // The name must match the button's exactly, as it links the press to the action.
    view().addLinkAction(String(u"b:add keyword"),
                         new MethodCallback<KeywordFeedsScreen>(this, &KeywordFeedsScreen::showKeywordForm));
}

void KeywordFeedsScreen::apply(const StringIdMap& ticked, const StringIdMap& unticked) {
    CustomFeedsScreen::postChanges(m_entry.id(), ticked, unticked);
}

void KeywordFeedsScreen::showKeywordForm() {
    Form* form = m_keywordHost.openForm(String(), CustomFeedsScreen::MenuBarForm,
                                        new MethodCallback<KeywordFeedsScreen>(this, &KeywordFeedsScreen::addKeyword),
                                        nullptr);
    m_keywordText = form->addText(FormItemType::Text, KeywordTextLabel, nullptr, 0);
    m_keywordChoice = form->addChoice(HomeViewLabel);
    form->item(m_keywordChoice)->addOption(String(u"Google News"));
    form->item(m_keywordChoice)->addOption(String(u"Yahoo! News"));
    m_keywordHost.show();
}

void KeywordFeedsScreen::addKeyword() {
    // Both values are taken out before closeForm() ends the form. If there is no form, the choice
    // counts as Google.
    const String keyword = m_keywordHost.getItemText(m_keywordText);
    const bool yahoo = m_keywordHost.form() != nullptr &&
                       m_keywordHost.form()->itemValue(m_keywordChoice).selectedIndex == YahooOption;
    m_keywordHost.closeForm();
    // An empty keyword closes the form and adds nothing.
    if (keyword.isEmpty()) return;
    // The key is built from folder, keyword and search service, so the same word at Google and at
    // Yahoo makes two separate entries.
    addItem(CustomFeedsScreen::keywordKey(m_entry.id(), keyword, yahoo), keywordLabel(keyword, yahoo), true, false, 0);
    render();
}
