#pragma once
// The feed list of a category of keyword feeds: the keyword searches the user has, to untick,
// and new ones at either news search. Saving goes the custom-feed screen's way.
#include <cstdint>

#include "data/store/FolderEntry.h"
#include "ui/toolkit/CheckListScreen.h"
#include "ui/toolkit/FormHost.h"

class FeedTab;

class KeywordFeedsScreen : public CheckListScreen {
public:
    static constexpr int32_t AddKeywordLabel = 2411;
    static constexpr int32_t KeywordTextLabel = 2131;
    static constexpr int32_t HomeViewLabel = 2161;
    static constexpr int32_t NewsSuffix = 2138;

    // tab: the delegate; done: owned, it closes the screen.
    KeywordFeedsScreen(const FolderEntry& entry, FeedTab* tab, Callback* done);
    ~KeywordFeedsScreen() override;

    void load() override;
    void renderExtras(MarkupBuilder& builder) override;
    void apply(const StringIdMap& ticked, const StringIdMap& unticked) override;

    void showKeywordForm();
    void addKeyword();

    const FolderEntry& entry() const { return m_entry; }
    FormHost& keywordForm() { return m_keywordHost; }
    int32_t keywordTextIndex() const { return m_keywordText; }
    int32_t keywordChoiceIndex() const { return m_keywordChoice; }

    // "<keyword> - Google News" or "<keyword> - Yahoo! News", the keyword as plain text.
    static String keywordLabel(const String& keyword, bool yahoo);

private:
    FolderEntry m_entry;
    FormHost m_keywordHost;
    int32_t m_keywordText = -1;
    int32_t m_keywordChoice = -1;
};
