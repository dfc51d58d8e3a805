#pragma once
// The feed list of an ordinary category: the feeds the server offers for it, ticked where the
// user already has them. The offer arrives from the server after the screen opened; saving
// adds the newly ticked feeds and deletes the unticked ones in one task.
#include <cstdint>

#include "data/engine/EngineListener.h"
#include "data/store/FolderEntry.h"
#include "platform/core/SortedMap.h"
#include "ui/toolkit/CheckListScreen.h"

class FeedTab;

class FeedSelectionScreen : public CheckListScreen, public EngineListener {
public:
    // tab: the delegate; done: owned, it closes the screen.
    FeedSelectionScreen(const FolderEntry& entry, FeedTab* tab, Callback* done);
    ~FeedSelectionScreen() override;

    void load() override;
    void unload() override;
    void apply(const StringIdMap& ticked, const StringIdMap& unticked) override;

    void onEngineEvent(const EngineEvent& event) override;
    void onEngineMessage(int32_t, const String&) override {}

    void fillRows();

    const FolderEntry& entry() const { return m_entry; }
    // Offered name -> id of the user's feed of that name.
    const StringIdMap& chosenFeeds() const { return m_chosen; }
    // The name a user's feed counts under: a title "<prefix>: <name>" counts as <name>, without
    // trailing spaces. A title whose first ":" ends it keeps the whole title.
    static String chosenName(const String& title);

private:
    FolderEntry m_entry;
    StringIdMap m_chosen;
    bool m_listening = false;
};
