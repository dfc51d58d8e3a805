/*
 * Collects feed changes for one category as check-list items whose keys are ready request text.
 * The forms and the search results page end in addItem with a key from one of the static builders,
 * and apply sends the outcome to the engine as one task. A results page is owned here while the
 * screen stack shows it; when it is let go it waits in m_retired, because its own callback may
 * still be running, and is freed at a later load, paint or search.
 */
#include "ui/screens/CustomFeedsScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "data/store/FeedNameList.h"
#include "platform/core/MethodCallback.h"
#include "platform/core/StringBuffer.h"
#include "ui/screens/FeedSearchResultsScreen.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/MainController.h"
#include "ui/screens/ServerText.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScreenStack.h"

namespace {

constexpr int32_t StringSelectYourNews = 2419;
constexpr const char16_t* EncodedSeparator = u"%0d";

// "&feedtype=" + category + (CR CR kind CR) + value, each part encoded as a whole.
String feedTypeKey(double categoryId, const char16_t* kind, const String& value) {
    // Encoding the value keeps an "&" inside a keyword from starting a new request field. For
    // category 7, kind google and value "tea" the result is "&feedtype=7", the encoded CR CR
    // google CR, then "tea".
    StringBuffer key(u"&feedtype=");
    key.append(categoryId);
    StringBuffer fields(u"\r\r");
    fields.append(kind);
    fields.append(u'\r');
    key.appendUrlEncoded(fields.toString());
    key.appendUrlEncoded(value);
    return key.toString();
}

}  // namespace

CustomFeedsScreen::CustomFeedsScreen(const FolderEntry& entry, FeedTab* tab, Callback* done)
    : CheckListScreen(managementTitle(entry), tab, done),
      m_entry(entry),
      m_searchHost(this),
      m_weatherHost(this),
      m_addressHost(this) {}

CustomFeedsScreen::~CustomFeedsScreen() = default;

String CustomFeedsScreen::keywordKey(double categoryId, const String& keyword, bool yahoo) {
    return feedTypeKey(categoryId, yahoo ? u"yahoo" : u"google", keyword);
}

String CustomFeedsScreen::weatherKey(double categoryId, const String& code) {
    return feedTypeKey(categoryId, u"weatherzip", code);
}

String CustomFeedsScreen::addFeedKey(double categoryId, const String& name, const String& address) {
    StringBuffer key(u"&feedadd=");
    key.append(categoryId);
    // The separator is already encoded and is appended as it stands; encoding it again would turn
    // its percent sign into "%25". Category 7 with the name "News" gives "&feedadd=7%0dNews%0d",
    // then the encoded address and a closing "%0d".
    key.append(EncodedSeparator);
    key.appendUrlEncoded(name);
    key.append(EncodedSeparator);
    key.appendUrlEncoded(address);
    key.append(EncodedSeparator);
    return key.toString();
}

String CustomFeedsScreen::plainLabel(const String& text) {
    StringBuffer label;
    ServerText::appendPlain(label, text);
    return label.toString();
}

String CustomFeedsScreen::managementTitle(const FolderEntry& entry) {
    StringBuffer title;
    title.appendResource(StringSelectYourNews);
    ServerText::appendPlain(title, entry.name());
    title.append(u':');
    return title.toString();
}

void CustomFeedsScreen::addOwnFeeds(CheckListScreen& screen, double categoryId) {
    FeedNameList feeds(categoryId);
    while (feeds.next()) {
        FeedName feed;
        feeds.current(feed);
        // The key is the raw title and only the label is made plain. The id goes along because
        // deleting a feed needs the id, not the title.
        screen.addItemCopy(feed.title, plainLabel(feed.title), true, feed.id);
    }
}

void CustomFeedsScreen::postChanges(double categoryId, const StringIdMap& ticked, const StringIdMap& unticked) {
    StringBuffer text;
    // The builders' keys begin with "&", so they join without a separator. Unticked feeds with the
    // ids 12 and 15 then add "&feeddelete=12&feeddelete=15".
    for (int i = 0; i < ticked.count(); ++i) text.append(ticked.keyAt(i));
    for (int i = 0; i < unticked.count(); ++i) {
        text.append(u"&feeddelete=");
        text.append(unticked.valueAt(i));
    }
    if (Engine* engine = Engine::instance()) engine->post(TaskChangeFeeds, categoryId, 0, text.toString());
}

void CustomFeedsScreen::load() {
    dropRetired();
    CheckListScreen::load();
    // The feeds go in after the base class has loaded, and the list is rendered once they are all
    // there.
    addOwnFeeds(*this, m_entry.id());
    render();
}

void CustomFeedsScreen::renderExtras(MarkupBuilder& builder) {
    builder.br();
    // Each href is written twice, here for the button and below for its action; the two texts must
    // match exactly or the button opens no form.
    builder.button(String(u"b:add search"), SearchLabel);
    builder.append(String(u" "));
    builder.button(String(u"b:add weather"), WeatherLabel);
    builder.append(String(u" "));
    builder.button(String(u"b:add url"), AddressLabel);
    view().addLinkAction(String(u"b:add search"),
                         new MethodCallback<CustomFeedsScreen>(this, &CustomFeedsScreen::showSearchForm));
    view().addLinkAction(String(u"b:add weather"),
                         new MethodCallback<CustomFeedsScreen>(this, &CustomFeedsScreen::showWeatherForm));
    view().addLinkAction(String(u"b:add url"),
                         new MethodCallback<CustomFeedsScreen>(this, &CustomFeedsScreen::showAddressForm));
}

void CustomFeedsScreen::apply(const StringIdMap& ticked, const StringIdMap& unticked) {
    postChanges(m_entry.id(), ticked, unticked);
}

void CustomFeedsScreen::render(Graphics& g) {
    dropRetired();
    CheckListScreen::render(g);
}

void CustomFeedsScreen::dropRetired() { m_retired.reset(); }

void CustomFeedsScreen::showSearchForm() {
    Form* form = m_searchHost.openForm(String(), MenuBarForm,
                                       new MethodCallback<CustomFeedsScreen>(this, &CustomFeedsScreen::startSearch),
                                       nullptr);
    // The item numbers are kept because the form's callback runs later and reads the fields by
    // them.
    m_searchText = form->addText(FormItemType::Text, SearchTextLabel, nullptr, 0);
    m_urlOnly = form->addCheckBox(UrlOnlyLabel, false);
    m_searchHost.show();
}

void CustomFeedsScreen::showWeatherForm() {
    Form* form = m_weatherHost.openForm(String(), MenuBarForm,
                                        new MethodCallback<CustomFeedsScreen>(this, &CustomFeedsScreen::addWeather),
                                        nullptr);
    m_weatherText = form->addText(FormItemType::Text, WeatherTextLabel, nullptr, 0);
    m_weatherHost.show();
}

void CustomFeedsScreen::showAddressForm() {
    Form* form = m_addressHost.openForm(String(), MenuBarForm,
                                        new MethodCallback<CustomFeedsScreen>(this, &CustomFeedsScreen::addAddress),
                                        nullptr);
    // The introduction is fixed text that is never read back, so its item number is not kept.
    form->addText(FormItemType::StaticText, AddressIntroLabel, nullptr, 0);
    m_addressText = form->addText(FormItemType::Text, AddressTextLabel, nullptr, 0);
    m_nameText = form->addText(FormItemType::Text, NameTextLabel, nullptr, 0);
    m_addressHost.show();
}

void CustomFeedsScreen::startSearch() {
    // The fields are read before closeForm, while the form that holds them is still open.
    const String text = m_searchHost.getItemText(m_searchText);
    const bool urlOnly = m_searchHost.getItemInt(m_urlOnly) != 0;
    m_searchHost.closeForm();
    dropRetired();
    // The earlier page is moved aside before the new one takes its place, so the assignment below
    // does not destroy it on the spot.
    m_retired = std::move(m_results);
    m_results = std::make_unique<FeedSearchResultsScreen>(
        MainController::instance(), text, urlOnly,
        new MethodCallback<CustomFeedsScreen>(this, &CustomFeedsScreen::addSearchResults));
    // The stack gets a plain pointer and m_results stays the owner, so the page must live for as
    // long as it is on the stack.
    ScreenStack::push(m_results.get());
}

void CustomFeedsScreen::addWeather() {
    const String code = m_weatherHost.getItemText(m_weatherText);
    m_weatherHost.closeForm();
    if (code.isEmpty()) return;
    // The item starts ticked. Its id is 0, as the feed does not exist yet and has no id that could
    // be deleted.
    addItem(weatherKey(m_entry.id(), code), plainLabel(code), true, false, 0);
    render();
}

void CustomFeedsScreen::addAddress() {
    const String address = m_addressHost.getItemText(m_addressText);
    const String name = m_addressHost.getItemText(m_nameText);
    m_addressHost.closeForm();
    // Without an address there is no feed to add.
    if (address.isEmpty()) return;
    addItem(addFeedKey(m_entry.id(), name, address), plainLabel(name), true, false, 0);
    render();
}

void CustomFeedsScreen::addSearchResults() {
    // m_results is empty once the page has been retired, so a repeated call adds nothing and pops
    // nothing.
    if (!m_results) return;
    const FlaggedStringMap& results = m_results->results();
    for (int i = 0; i < results.count(); ++i) {
        const FlaggedString result = results.valueAt(i);
        const String address = results.keyAt(i);
        // The server's "nothing found" entry has no address and is no feed.
        if (!result.flag || address.isEmpty()) continue;
        // In the results map the key is the feed's address and the text is its name, so the two
        // change places in this call.
        addItem(addFeedKey(m_entry.id(), result.text, address), plainLabel(result.text), true, false, 0);
    }
    render();
    // The page leaves the stack while m_results still owns it; only then is it moved to m_retired.
    ScreenStack::pop();
    // The page's Done is still running: it goes at the next paint of this screen.
    dropRetired();
    m_retired = std::move(m_results);
}
