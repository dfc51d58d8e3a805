#pragma once
// The feed list of a category that holds the user's own feeds: the feeds it has, to untick,
// and new ones to add, found by a server search, made as weather feeds or given by address.
// Every new item's key is the request text that adds the feed; saving sends the added keys
// and the unticked feeds' ids as one feed-change task. The keyword-feed screen shares it.
#include <cstdint>
#include <memory>

#include "data/store/FolderEntry.h"
#include "ui/toolkit/CheckListScreen.h"
#include "ui/toolkit/FormHost.h"

class FeedSearchResultsScreen;
class FeedTab;

class CustomFeedsScreen : public CheckListScreen {
public:
    static constexpr int32_t MenuBarForm = 2030;
    static constexpr int32_t SearchLabel = 2408;
    static constexpr int32_t WeatherLabel = 2409;
    static constexpr int32_t AddressLabel = 2410;
    static constexpr int32_t SearchTextLabel = 2080;
    static constexpr int32_t UrlOnlyLabel = 2081;
    static constexpr int32_t WeatherTextLabel = 2132;
    static constexpr int32_t AddressIntroLabel = 2077;
    static constexpr int32_t AddressTextLabel = 2079;
    static constexpr int32_t NameTextLabel = 2078;

    // tab: the delegate; done: owned, it closes the screen.
    CustomFeedsScreen(const FolderEntry& entry, FeedTab* tab, Callback* done);
    ~CustomFeedsScreen() override;

    void load() override;
    void renderExtras(MarkupBuilder& builder) override;
    void apply(const StringIdMap& ticked, const StringIdMap& unticked) override;
    void render(Graphics& g) override;
    using CheckListScreen::render;

    void showSearchForm();
    void showWeatherForm();
    void showAddressForm();
    void startSearch();
    void addWeather();
    void addAddress();
    // The results page's Done: its ticked feeds become new items and the page goes.
    void addSearchResults();

    const FolderEntry& entry() const { return m_entry; }
    FormHost& searchForm() { return m_searchHost; }
    FormHost& weatherForm() { return m_weatherHost; }
    FormHost& addressForm() { return m_addressHost; }
    FeedSearchResultsScreen* resultsScreen() const { return m_results.get(); }

    // The request texts of new feeds; each field is separated by an encoded carriage return.
    static String keywordKey(double categoryId, const String& keyword, bool yahoo);
    static String weatherKey(double categoryId, const String& code);
    static String addFeedKey(double categoryId, const String& name, const String& address);
    // A user's or the server's text as a label: nothing in it reads as markup.
    static String plainLabel(const String& text);
    // "Select your news for <name>:" with the category's name as plain text.
    static String managementTitle(const FolderEntry& entry);
    // The category's feeds as ticked items, each with its feed id.
    static void addOwnFeeds(CheckListScreen& screen, double categoryId);
    // Added keys in key order, then one delete field per unticked feed: one feed-change task.
    static void postChanges(double categoryId, const StringIdMap& ticked, const StringIdMap& unticked);

private:
    void dropRetired();

    FolderEntry m_entry;
    FormHost m_searchHost;
    int32_t m_searchText = -1;
    int32_t m_urlOnly = -1;
    FormHost m_weatherHost;
    int32_t m_weatherText = -1;
    FormHost m_addressHost;
    int32_t m_addressText = -1;
    int32_t m_nameText = -1;
    std::unique_ptr<FeedSearchResultsScreen> m_results;
    // A results page whose Done is still running when it is let go.
    std::unique_ptr<FeedSearchResultsScreen> m_retired;
};
