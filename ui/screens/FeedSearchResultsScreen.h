#pragma once
// The pushed page of a server feed search: every feed found as a check box on a white page.
// Done hands the ticked feeds to the custom-feed screen that opened it; that screen owns the
// page and deletes it.
#include <cstdint>
#include <memory>

#include "data/engine/EngineListener.h"
#include "platform/core/Callback.h"
#include "platform/core/SortedMap.h"
#include "platform/core/String.h"
#include "ui/toolkit/RichTextPanel.h"

class FeedSearchResultsScreen : public RichTextPanel, public EngineListener {
public:
    static constexpr int32_t MenuBarResults = 2038;
    static constexpr int32_t CommandSelect = 2037;
    static constexpr int32_t NoMatchingFeeds = 2263;
    static constexpr int32_t StringSearch = 2050;  // "Search", the page's title

    // delegate: the root controller; done: owned.
    FeedSearchResultsScreen(Controller* delegate, const String& searchText, bool urlOnly, Callback* done);
    ~FeedSearchResultsScreen() override;

    void onShown() override;
    void setupMenu() override;
    void updateMenu() override;
    void handleCommand(int32_t command) override;

    void onEngineEvent(const EngineEvent& event) override;
    void onEngineMessage(int32_t, const String&) override {}

    void fillResults();
    void toggleResult(const String& address);
    void renderResults();

    // Address -> (title, ticked).
    const FlaggedStringMap& results() const { return m_results; }
    const String& searchText() const { return m_searchText; }
    bool urlOnly() const { return m_urlOnly; }
    // The link that stands for a result: an in-page action, whatever the address holds.
    static String hrefOfAddress(const String& address);

private:
    Controller* m_root;
    std::unique_ptr<Callback> m_done;
    String m_searchText;
    bool m_urlOnly;
    bool m_listening = false;
    FlaggedStringMap m_results;
};
