#pragma once
// The list of records every headline list builds on: one row per record, rebuilt whenever the
// engine reports a change that concerns them, one row selected, only the rows around the
// selection laid out, an optional advertisement row at the top whose ad it asks the engine for,
// and a centred text when there is nothing to show. It is the page's element and a controller
// (whatever it does not handle goes to the delegate) and follows the engine while attached.
// Subclasses supply the records and make the rows. UI thread only.
#include <cstdint>

#include "data/engine/EngineListener.h"
#include "data/store/ArticleSummary.h"
#include "platform/core/IntPair.h"
#include "platform/core/SortedMap.h"
#include "platform/core/Vector.h"
#include "ui/toolkit/AdContent.h"
#include "ui/toolkit/ContainerElement.h"
#include "ui/toolkit/DelegatingController.h"

class ArticleOpener;
class ListItemElement;
class ParamList;
class RichTextView;

class ListElement : public ContainerElement, public DelegatingController, public EngineListener {
public:
    // Shown when there are no records and the list was made with empty-text id 0.
    static constexpr int32_t DefaultEmptyTextId = 2423;

    // Row states of the row-id map.
    enum RowState : int32_t { RowNotFocused = 0, RowFocused = 1, RowSeen = 2 };
    // Ad slot states.
    enum SlotState : int32_t { SlotNotRequested = 0, SlotRequested = 1, SlotFilled = 2 };

    // The list starts detached, without rows; the delegate is also the element's owner.
    ListElement(double sourceId, bool adsEnabled, Controller* delegate, ArticleOpener* opener,
                int32_t emptyTextId);
    // Stops listening to the engine and deletes the rows.
    ~ListElement() override;

    // When the page is shown: listens to the engine, forgets earlier ads, rebuilds, and puts the
    // selected row back where it was on screen.
    void attach();
    // When the page is left: remembers where the selected row was on screen, drops the rows and
    // the ads, and stops listening.
    void reset();
    // True when there are records. A list that was laid out before is laid out again at once, so
    // a tap that comes before the next frame finds each row where it will be painted.
    bool rebuild();

    // The row at the selected index when it is valid, else the first row, else null.
    Element* selectedRow() const;
    void select(int32_t index);
    virtual void selectById(double id);
    virtual bool hasSelection();
    void openRow(double articleId);
    // The ad slots still to request go to the engine.
    void requestPendingAds();
    // An ad result for this list fills the first requested slot.
    void fillAdSlot(const ParamList& values);

    // Element
    void layout(Graphics& g) override;
    Rect getFocusRect() override;
    bool focusPrevious() override;
    bool focusNext() override;

    // Controller: the selected row takes input first.
    Controller* activeController() override;
    Controller* getDelegate() override { return m_delegate; }

    // EngineListener
    void onEngineEvent(const EngineEvent& event) override;
    void onEngineMessage(int32_t kind, const String& text) override;

    double sourceId() const { return m_sourceId; }
    ArticleOpener* opener() const { return m_opener; }
    bool adsEnabled() const { return m_adsEnabled; }
    int32_t emptyTextId() const { return m_emptyTextId; }
    RichTextView* emptyTextView() const { return m_emptyView; }
    int32_t selectedIndex() const { return m_selectedIndex; }
    double selectedId() const { return m_selectedId; }
    int32_t savedOffset() const { return m_savedOffset; }
    int32_t pendingAdRequests() const { return m_pendingAds; }
    const IdPairMap& rowIds() const { return m_rowIds; }
    const PairVector& adSlots() const { return m_adSlots; }
    const SortedMap<int32_t, AdContent>& filledAds() const { return m_filledAds; }

protected:
    // The row of one record; focusedBefore: the record's row was focused since the list was
    // attached.
    virtual ListItemElement* createRow(const ArticleSummary& record, bool focusedBefore) = 0;
    // Every headline of the source in the article list cache, in cache order. stamp: seconds
    // since 1970 as rebuild computes them.
    virtual void getRecords(ArticleSummaryVector& out, int64_t stamp);
    // Called once before the records are read; the result is handed to the first recordHook.
    virtual int32_t rebuildHook(int64_t stamp);
    // Called with a copy of each record before its row is made; the result goes to the next call.
    virtual int32_t recordHook(ArticleSummary& record, int64_t stamp, int32_t value);

private:
    bool isRow(int32_t index) const { return index >= 0 && index < childCount(); }
    bool rebuildRows();
    void layoutAgainIfLaidOut();
    Element* makeAdRow(const AdContent& ad);
    // The banner over an ad that has not arrived yet.
    static bool isAdPlaceholder(Element* row);
    void listen(bool on);

    double m_sourceId;
    int32_t m_emptyTextId;
    Controller* m_delegate;
    ArticleOpener* m_opener;
    RichTextView* m_emptyView = nullptr;  // a child when set
    bool m_adsEnabled;
    bool m_listening = false;
    // Pictures and a refresh's list reloads arrive in bursts: each arrival only marks the rows
    // stale, and the next layout (the repaint they ask for) rebuilds them once for the whole burst.
    bool m_rebuildPending = false;
    bool m_laidOut = false;
    int32_t m_pendingAds = 0;
    IdPairMap m_rowIds;
    PairVector m_adSlots;
    SortedMap<int32_t, AdContent> m_filledAds;
    double m_selectedId = 0;
    int32_t m_selectedIndex = -1;
    int32_t m_savedOffset = 0;
};
