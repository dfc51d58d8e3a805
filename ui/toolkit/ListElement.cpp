/*
 * Keeps one row per stored record and replaces the whole set of rows when the records change.
 * Engine events arrive in onEngineEvent, which either marks the rows stale for the next layout or
 * rebuilds them at once; rebuildRows then deletes the children, reads the records through
 * getRecords and makes new rows. Since rows do not outlive a rebuild, what must last is held
 * beside them: the row states by record id, the selected id and index, the ad slots and the ads
 * already received. Layout starts from the selected row and works outwards, so that row keeps its
 * place on screen while heights around it change.
 */
#include "ui/toolkit/ListElement.h"

#include <algorithm>
#include <utility>

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "data/store/ArticleListCache.h"
#include "data/store/HeadlineCursor.h"
#include "data/store/SettingsTable.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringBuffer.h"
#include "platform/graphics/FontSpec.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "ui/toolkit/AdBanner.h"
#include "ui/toolkit/AdReporter.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ListItemElement.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"

ListElement::ListElement(double sourceId, bool adsEnabled, Controller* delegate,
                         ArticleOpener* opener, int32_t emptyTextId)
    : m_sourceId(sourceId),
      m_emptyTextId(emptyTextId != 0 ? emptyTextId : DefaultEmptyTextId),
      m_delegate(delegate),
      m_opener(opener),
      m_adsEnabled(adsEnabled) {
    setOwner(delegate);
}

// Listening ends first, so that no engine event reaches a list whose rows are being deleted. The
// empty view is one of the children, so its pointer is dropped before removeAll.
ListElement::~ListElement() {
    listen(false);
    m_emptyView = nullptr;
    removeAll();  // while the list the rows point to is still whole
}

// Repeated calls with the same value do nothing, so the list is registered at most once. Without
// an engine the flag stays false, and a later listen(true) tries again.
void ListElement::listen(bool on) {
    if (on == m_listening) return;
    Engine* engine = Engine::instance();
    if (!engine) {
        m_listening = false;
        return;
    }
    if (on) {
        engine->addListener(this);
    } else {
        engine->removeListener(this);
    }
    m_listening = on;
}

void ListElement::attach() {
    listen(true);
    m_pendingAds = 0;
    m_filledAds.clear();
    m_adSlots.clear();
    rebuildRows();
    // The saved offset was measured on screen by reset, while a row's position counts from the top
    // of the list: a row seen at 80 in a list scrolled to -40 goes to 120.
    if (Element* row = selectedRow()) row->setPosition(0, m_savedOffset - bounds().y);
    layoutAgainIfLaidOut();
}

// The selected index and id are kept on purpose: attach rebuilds the rows and finds the same
// selection again through them.
void ListElement::reset() {
    if (Element* row = selectedRow()) m_savedOffset = row->bounds().y + bounds().y;
    m_emptyView = nullptr;
    removeAll();
    m_rowIds.clear();
    m_filledAds.clear();
    m_adSlots.clear();
    m_pendingAds = 0;
    m_rebuildPending = false;
    listen(false);
}

bool ListElement::isAdPlaceholder(Element* row) {
    const auto* banner = dynamic_cast<AdBanner*>(row);
    if (banner == nullptr) return false;
    const AdContent& ad = banner->ad();
    return ad.link.isEmpty() && ad.image.isEmpty() && ad.text.isEmpty() && ad.adId.isEmpty();
}

// The ad row is made as the first child, so a selected index of 0 means that this very row is the
// selected one.
Element* ListElement::makeAdRow(const AdContent& ad) {
    AdBanner* banner = new AdBanner(this, ad);
    banner->setStyle(styleListRow(m_selectedIndex == 0));
    return banner;
}

bool ListElement::rebuild() {
    const bool any = rebuildRows();
    layoutAgainIfLaidOut();
    return any;
}

void ListElement::layoutAgainIfLaidOut() {
    // Until the next layout every row would sit at its provisional place, narrower and lower
    // than where it is painted.
    Surface* surface = currentSurface();
    if (m_laidOut && surface != nullptr) {
        Graphics g(*surface);
        layout(g);
    }
}

bool ListElement::rebuildRows() {
    m_rebuildPending = false;
    // The old entries are set aside because the states in them, such as a row having been focused,
    // must pass to the new rows, while the indexes in them are out of date.
    IdPairMap previous = std::move(m_rowIds);
    m_rowIds = IdPairMap();
    m_emptyView = nullptr;
    removeAll();

    // Working copies: the loop below uses entries up, but the members must still hold the ads and
    // the open requests at the next rebuild.
    SortedMap<int32_t, AdContent> filled = m_filledAds;
    PairVector slots = m_adSlots;

    int32_t zone = 0;
    if (Engine* engine = Engine::instance()) {
        if (SettingsTable* state = engine->serverState()) zone = state->timeZone();
    }
    // The zone counts in minutes. A zone of 60 leaves the current time as it is; 0, also used
    // without an engine or server state, adds 3600 seconds.
    const int64_t stamp = currentUtcSeconds(true) + static_cast<int64_t>(60 - zone) * 60;
    int32_t value = rebuildHook(stamp);
    ArticleSummaryVector records(4);
    getRecords(records, stamp);

    for (int32_t i = 0; i < records.count(); ++i) {
        // The ad row has three cases. An ad received earlier is shown again, found under key 0
        // because it stands first; without any slot, a placeholder is added and a slot noted for
        // it; with a slot already there, a placeholder is shown but no second request is counted.
        if (i == 0 && m_adsEnabled) {
            if (filled.count() > 0) {
                appendNewChild(makeAdRow(filled.get(0)));
                filled.remove(0);
            } else if (slots.isEmpty()) {
                Element* placeholder = appendNewChild(makeAdRow(AdContent()));
                m_adSlots.add(IntPair{indexOfChild(placeholder), SlotNotRequested});
                ++m_pendingAds;
            } else {
                appendNewChild(makeAdRow(AdContent()));
                slots.removeAt(0);
            }
        }
        // The hook works on this copy, and the id is read after it, so whatever the hook changes
        // reaches the new row and the id map.
        ArticleSummary record = records.get(i);
        value = recordHook(record, stamp, value);
        const double id = record.id();
        int32_t state = record.seen() ? RowSeen : RowNotFocused;
        // A state from before the rebuild wins over the record's own seen flag.
        if (previous.containsKey(id)) state = previous.get(id).second;
        ListItemElement* row = createRow(record, state == RowFocused);
        if (!row) continue;
        // The count before appending is the index the row is about to get: with an ad row on top,
        // the first record is entered with index 1.
        m_rowIds.put(id, IntPair{childCount(), state});
        appendNewChild(row);
    }

    if (records.isEmpty()) {
        // No advertisement row is left to fill: an ad that still arrives must not take the
        // place of the empty text.
        m_adSlots.clear();
        m_pendingAds = 0;
        StringBuffer markup;
        MarkupBuilder builder(markup);
        const int32_t depth = builder.openCentre();
        builder.appendResource(m_emptyTextId);
        builder.closeTo(depth);
        m_emptyView = new RichTextView(markup.toString());
        m_emptyView->setOwner(this);
        appendNewChild(m_emptyView);
        // No row counts as selected now, yet selectedRow still returns the empty text as the first
        // child, which is how layout comes to place it.
        m_selectedIndex = -1;
    }

    // The id goes first because the record may have moved to another index. When it is gone the
    // index stays, so the row that moved up takes over; an index past the end falls back to the
    // last row, for example 7 to 4 when five rows are left.
    if (m_rowIds.containsKey(m_selectedId)) {
        m_selectedIndex = m_rowIds.get(m_selectedId).first;
    } else if (m_selectedIndex >= 0 && !isRow(m_selectedIndex)) {
        m_selectedIndex = childCount() - 1;
    }

    // Provisional places, one text line high, until layout measures the rows. Rows that layout
    // finds off screen keep this height and are counted with it.
    const int32_t h = FontSpec(1, false, false, false).heightOnCurrentSurface();
    for (int32_t i = 0; i < childCount(); ++i) childAt(i)->setBounds(Rect(0, i * h, 100, h));

    if (Element* row = selectedRow()) {
        row->setFocused(true);
        const int32_t provisionalY = row->bounds().y;
        row->bounds().y = m_savedOffset;
        // The top edge moves to the saved offset while the bottom edge stays: with a line height
        // of 20, a provisional place of 40 and an offset of 50, the height becomes 10 and the row
        // still ends at 60.
        row->bounds().height = h - m_savedOffset + provisionalY;
    }

    if (m_pendingAds > 0) requestPendingAds();
    return !records.isEmpty();
}

// The count of pending ads equals the slots not yet requested; each request passes the count with
// its own slot included, and the count falls afterwards. The slot is a copy, so its new state has
// to be written back.
void ListElement::requestPendingAds() {
    Engine* engine = Engine::instance();
    for (int32_t i = 0; i < m_adSlots.count(); ++i) {
        IntPair slot = m_adSlots.get(i);
        if (slot.second != SlotNotRequested) continue;
        slot.second = SlotRequested;
        m_adSlots.set(slot, i);
        if (engine) engine->postAdRequest(bounds().width, bounds().height, m_sourceId, m_pendingAds);
        --m_pendingAds;
    }
}

// Takes the first requested slot whose row is still a placeholder and swaps the banner into that
// child's place, so no other row changes its index. Requested slots passed on the way are marked
// filled as well, and when none fits the ad is dropped.
void ListElement::fillAdSlot(const ParamList& values) {
    if (!m_adsEnabled) return;
    const AdContent ad(values);
    int32_t found = -1;
    for (int32_t i = 0; i < m_adSlots.count(); ++i) {
        IntPair slot = m_adSlots.get(i);
        if (slot.second != SlotRequested) continue;
        slot.second = SlotFilled;
        m_adSlots.set(slot, i);
        if (isRow(slot.first) && isAdPlaceholder(childAt(slot.first))) {
            found = i;
            break;
        }
    }
    if (found < 0) return;

    const int32_t index = m_adSlots.get(found).first;
    Element* old = childAt(index);
    // Read before the old row is deleted, so that the focus can pass to the new banner.
    const bool hadFocus = old->isFocused();
    Element* banner = makeAdRow(ad);
    banner->setBounds(old->bounds());
    m_children.set(banner, index);
    delete old;
    if (hadFocus) banner->setFocused(true);

    // Kept under the row's index so that later rebuilds show the ad again without a request. The
    // view is reported here, on arrival, and not at those rebuilds.
    m_filledAds.put(index, ad);
    if (AdReporter* reporter = AdReporter::installed()) reporter->reportView(ad);
    m_adSlots.removeAt(found);
    repaint();
}

Element* ListElement::selectedRow() const {
    if (isRow(m_selectedIndex)) return childAt(m_selectedIndex);
    return childCount() > 0 ? childAt(0) : nullptr;
}

// An index that is no row is allowed and clears the selection. The new index must be stored before
// the row is focused: a focused ListItemElement calls selectById, which comes back here, and only
// the equal index ends that circle. The same call sets the id again after it was cleared, while a
// row without a record leaves it 0.
void ListElement::select(int32_t index) {
    if (index == m_selectedIndex) return;
    if (isRow(m_selectedIndex)) childAt(m_selectedIndex)->setFocused(false);
    m_selectedId = 0;
    m_selectedIndex = index;
    if (isRow(index)) childAt(index)->setFocused(true);
}

// The id is remembered even when no row has it yet, so that a later rebuild can select the record
// once it appears.
void ListElement::selectById(double id) {
    m_selectedId = id;
    if (!m_rowIds.containsKey(id)) return;
    select(m_rowIds.get(id).first);
    // Looked up again: selecting may have changed the entry.
    const IntPair entry = m_rowIds.get(id);
    // A row marked as seen keeps that state; only an untouched one becomes focused.
    if (entry.second == RowNotFocused) m_rowIds.put(id, IntPair{entry.first, RowFocused});
}

// Stricter than selectedRow: the fallback to the first row does not count as a selection.
bool ListElement::hasSelection() { return isRow(m_selectedIndex); }

void ListElement::openRow(double articleId) {
    if (m_opener) m_opener->openArticle(articleId, m_sourceId);
}

void ListElement::getRecords(ArticleSummaryVector& out, int64_t) {
    HeadlineCursor cursor;
    ArticleListCache::instance().getList(cursor, m_sourceId);
    // The cursor's copy is the caller's already: handed over whole, not copied once more.
    if (out.isEmpty()) {
        out = std::move(cursor.items());
        return;
    }
    while (cursor.next()) {
        ArticleSummary summary;
        cursor.current(summary);
        out.add(summary);
    }
}

int32_t ListElement::rebuildHook(int64_t stamp) { return static_cast<int32_t>(stamp); }

int32_t ListElement::recordHook(ArticleSummary&, int64_t, int32_t) { return 0; }

void ListElement::layout(Graphics& g) {
    if (m_rebuildPending) rebuildRows();
    m_laidOut = true;
    if (m_pendingAds > 0) requestPendingAds();
    bounds().height = 0;
    Element* selected = selectedRow();
    if (!selected) return;
    const int32_t i = indexOfChild(selected);
    const int32_t width = bounds().width;
    selected->bounds().width = width;
    selected->layout(g);

    // Upwards from the selected row, laying out only what is on screen.
    int32_t top = selected->bounds().y + bounds().y;
    // Walks from the selected row's place on screen to where the first row would begin. With the
    // list at 0, the row at 80 and two rows of 30 above it, top ends at 20: a gap, closed by
    // moving the selected row up to 60. A negative top is kept as the scroll position of the list.
    for (int32_t k = i - 1; k >= 0; --k) {
        Element* row = childAt(k);
        row->bounds().width = width;
        if (top > 0) row->layout(g);
        top -= row->bounds().height;
    }
    if (top > 0) selected->bounds().y -= top;
    top = std::min(top, 0);
    bounds().y = top;

    // Downwards until the surface is full.
    int32_t bottom = selected->bounds().height + selected->bounds().y + top;
    const int32_t surfaceHeight = g.surface().height();
    for (int32_t k = i + 1; k < childCount(); ++k) {
        Element* row = childAt(k);
        row->bounds().width = width;
        if (bottom >= surfaceHeight) break;
        row->layout(g);
        bottom += row->bounds().height;
    }

    // Heights are known now, so the rows are stacked without gaps from the list's own top.
    int32_t y = 0;
    for (int32_t k = 0; k < childCount(); ++k) {
        Element* row = childAt(k);
        row->setPosition(0, y);
        y += row->bounds().height;
    }
    bounds().height = y;
    // This offset counts from the top of the list, and rebuildRows puts the new selected row
    // there.
    m_savedOffset = selected->bounds().y;
}

Rect ListElement::getFocusRect() {
    Element* row = selectedRow();
    return row ? row->bounds() : Rect();
}

// When no row above can take the focus, the target stays -1: the selection is cleared and false
// returned. focusNext differs, leaving the selection alone when it fails.
bool ListElement::focusPrevious() {
    if (!hasSelection()) return false;
    int32_t target = -1;
    for (int32_t k = m_selectedIndex - 1; k >= 0; --k) {
        if (childAt(k)->isFocusable()) {
            target = k;
            break;
        }
    }
    select(target);
    return hasSelection();
}

bool ListElement::focusNext() {
    if (m_selectedIndex >= childCount() - 1) return false;
    // Without a selection the search starts at the first row.
    for (int32_t k = m_selectedIndex < 0 ? 0 : m_selectedIndex + 1; k < childCount(); ++k) {
        if (childAt(k)->isFocusable()) {
            select(k);
            return true;
        }
    }
    return false;
}

Controller* ListElement::activeController() {
    if (hasSelection()) {
        // A row that is no controller, or no selection at all, leaves the input to the list
        // itself.
        if (Controller* own = dynamic_cast<Controller*>(childAt(m_selectedIndex))) return own;
    }
    return this;
}

void ListElement::onEngineEvent(const EngineEvent& event) {
    bool rebuildNow = false;
    switch (event.code) {
    case CodeFeedStored:
    case TaskRefreshFolder:
    case CodeListReloaded:
        // A refresh announces the folder's new list several times a reply page (the reload and
        // the stored feeds), often many pages in one delivery: the rows are built once, from
        // the newest list, at the next frame.
        if (event.id1 == m_sourceId) {
            m_rebuildPending = true;
            repaint();
        }
        return;
    case TaskFetchPicture:
        m_rebuildPending = true;
        repaint();
        return;
    case TaskFetchAds:
        if (event.kind == EventResult && event.id1 == m_sourceId) {
            fillAdSlot(event.params);
            repaint();
        }
        return;
    default:
        // Relies on the order of the task codes: those from TaskMarkSeen to TaskDeleteArticle
        // carry an article id in id1, where the cases above compare it with the source id.
        // Articles without a row here are ignored.
        rebuildNow = event.code >= TaskMarkSeen && event.code <= TaskDeleteArticle &&
                     m_rowIds.containsKey(event.id1);
        break;
    }
    if (rebuildNow) {
        rebuild();
        repaint();
    }
}

void ListElement::onEngineMessage(int32_t, const String&) {}
