/*
 * Parses markup into runs, links and plain text, breaks the runs into lines, and paints, measures
 * and hit-tests those lines. setMarkup drops the old lines and layout rebuilds them, so positions
 * mean something only after a layout. Painting, tapping and link rectangles each walk the lines
 * from contentTop, adding every line's gap and then its height, and must keep doing so alike.
 * openLink runs a registered action before it looks at the scheme, and that action may delete the
 * view, so callers touch no member after it.
 */
#include "ui/toolkit/RichTextView.h"

#include "platform/core/StringBuffer.h"

#include <algorithm>

#include "platform/core/Callback.h"
#include "platform/graphics/Graphics.h"
#include "platform/services/DeviceServices.h"
#include "ui/toolkit/Controller.h"
#include "ui/toolkit/Image.h"
#include "platform/graphics/FontSpec.h"
#include "platform/graphics/Fonts.h"
#include "ui/toolkit/LineBuilder.h"
#include "ui/toolkit/MarkupParser.h"

// A link action being run by openLink. Actions often end the page that shows them ("b:back"),
// which deletes the view and its actions while the action is still running; the entries let
// openLink find out afterwards and delete such an action only once it has returned.
struct RichTextView::RunningAction {
    // Compared by address only; several entries can hold the same callback when an action opens
    // its own link again.
    Callback* callback;
    // Entries live in the stack frames of nested openLink calls, innermost first, so this chain
    // stays valid even after the view is deleted.
    RunningAction* outer;
    bool viewGone = false;
    bool orphaned = false;

    // True when a call further out is still inside the same callback; that call then has the duty
    // of deleting it.
    bool outerRuns(Callback* c) const {
        for (const RunningAction* a = outer; a; a = a->outer) {
            if (a->callback == c) return true;
        }
        return false;
    }
};

namespace {

// One set for all views, created on first use. composeMailTo starts null, so mailto: links do
// nothing until it is set.
RichTextView::LinkHooks& hooks() {
    static RichTextView::LinkHooks current{&openUrl, &openUrlWithDeviceIds, nullptr};
    return current;
}

}  // namespace

RichTextView::LinkHooks RichTextView::linkHooks() { return hooks(); }

void RichTextView::setLinkHooks(const LinkHooks& newHooks) { hooks() = newHooks; }

RichTextView::RichTextView() : m_runs(4), m_links(4), m_linkActions(4), m_lines(4) {}

RichTextView::RichTextView(const String& markup) : RichTextView() { setMarkup(markup); }

RichTextView::~RichTextView() {
    // Every nested openLink call must learn that m_running no longer exists, not just the
    // innermost one.
    for (RunningAction* a = m_running; a; a = a->outer) a->viewGone = true;
    clearLinkActions();
}

void RichTextView::setMarkup(const String& markup) {
    m_text.clear();
    m_runs.clear();
    m_links.clear();
    m_lines.clear();
    m_linesKept = false;
    // The old index would point into the new link list.
    m_selectedLink = -1;
    const Style base = m_style;
    parseMarkup(markup, m_runs, m_links, m_text, base);
    // Runs and lines hold character offsets into this copy, so it has to be taken after parsing
    // and replaced together with the runs.
    m_plainText = m_text.toString();
}

void RichTextView::setMargins(int32_t h, int32_t v) {
    m_marginH = h;
    m_marginV = v;
}

void RichTextView::selectLink(int32_t index) {
    m_selectedLink = index >= 0 && index < m_links.count() ? index : -1;
}

String RichTextView::selectedHref() const {
    if (m_selectedLink < 0 || m_selectedLink >= m_links.count()) return String();
    return m_links.data()[m_selectedLink].value;
}

void RichTextView::selectHref(const String& href) {
    for (int32_t i = 0; i < m_links.count(); ++i) {
        if (m_links.data()[i].value.equals(href)) {
            m_selectedLink = i;
            return;
        }
    }
}

// Deletes the callback at once unless an openLink call is inside it. In that case all its entries
// are marked, and the outermost of those calls deletes it after returning.
void RichTextView::releaseAction(Callback* callback) {
    bool running = false;
    for (RunningAction* a = m_running; a; a = a->outer) {
        if (a->callback == callback) {
            a->orphaned = true;
            running = true;
        }
    }
    if (!running) delete callback;
}

void RichTextView::addLinkAction(const String& href, Callback* callback) {
    if (m_linkActions.containsKey(href)) {
        Callback* earlier = static_cast<Callback*>(m_linkActions.get(href));
        // Registering the same callback again must stop here, or it would be deleted and then
        // stored.
        if (earlier == callback) return;
        releaseAction(earlier);
    }
    m_linkActions.put(href, callback);
}

void RichTextView::clearLinkActions() {
    // Emptied first, so an action deleted here cannot find itself in the map.
    SortedMap<String, void*> actions = std::move(m_linkActions);
    m_linkActions = SortedMap<String, void*>(4);
    for (int32_t i = 0; i < actions.count(); ++i) {
        releaseAction(static_cast<Callback*>(actions.valueAt(i)));
    }
}

String RichTextView::mailtoAddress(const String& href) {
    // Only the address goes to the form: no subject or body a page sets for the user, no line
    // breaks to smuggle headers, and no more than an address can hold.
    constexpr int32_t MaxAddressLength = 254;
    StringBuffer address;
    // Starts after the seven characters of "mailto:", which the caller has already matched.
    // "mailto:a?subject=b" gives "a". Skipped characters do not count towards the limit, since the
    // length is that of the result.
    for (int32_t i = 7; i < href.length() && address.length() < MaxAddressLength; ++i) {
        const char16_t ch = href.charAt(i);
        if (ch == u'?') break;
        if (ch < 0x20 || (ch >= 0x7f && ch < 0xa0) || ch == 0x2028 || ch == 0x2029) continue;
        address.append(ch);
    }
    return address.toString();
}

void RichTextView::openLink(int32_t index) {
    if (index < 0 || index >= m_links.count()) return;
    const String href = m_links.data()[index].value;
    if (m_linkActions.containsKey(href)) {
        Callback* callback = static_cast<Callback*>(m_linkActions.get(href));
        // A null action still claims its href: the link does nothing and the scheme is not tried.
        if (!callback) return;
        // The entry sits on the stack, so its flags can still be read after the action has deleted
        // the view.
        RunningAction running{callback, m_running};
        m_running = &running;
        callback->invoke();
        // With the view gone, m_running is freed memory and must not be written.
        if (!running.viewGone) m_running = running.outer;
        // Only the outermost run of an action deletes it.
        if (running.orphaned && !running.outerRuns(callback)) delete callback;
        return;  // this view may be gone now
    }
    // Also matches https. An href that fits none of the three prefixes is ignored.
    if (href.startsWith(u"http")) {
        if (hooks().openUrl) hooks().openUrl(href);
    } else if (href.startsWith(u"mailto:")) {
        if (hooks().composeMailTo) {
            Application* app = owner() ? owner()->getApp() : nullptr;
            hooks().composeMailTo(app, mailtoAddress(href));
        }
    } else if (href.startsWith(u"wap")) {
        if (hooks().openUrlWithDeviceIds) {
            hooks().openUrlWithDeviceIds(String(u"http") + href.substringFrom(3));
        }
    }
}

void RichTextView::openSelectedLink() {
    if (m_selectedLink >= 0) openLink(m_selectedLink);
}

int32_t RichTextView::contentTop() const {
    return (m_style.hasSide(Style::BorderTop) ? 1 : 0) + m_marginV;
}

int32_t RichTextView::lineAt(int32_t y) const {
    if (m_lines.isEmpty()) return -1;
    int32_t bottom = contentTop();
    for (int32_t i = 0; i < m_lines.count(); ++i) {
        const LineRecord& line = m_lines.data()[i];
        bottom += line.gap + line.height;
        if (bottom >= y) return i;
    }
    return m_lines.count() - 1;
}

Rect RichTextView::lineRect(int32_t index) const {
    const Rect content = getContentBounds();
    int32_t top = contentTop();
    // A negative index is treated as the first line, so lineAt's -1 can be passed on directly.
    index = std::max(index, 0);
    for (int32_t i = 0; i < index && i < m_lines.count(); ++i) {
        top += m_lines.data()[i].gap + m_lines.data()[i].height;
    }
    const int32_t height =
        index < m_lines.count() ? m_lines.data()[index].gap + m_lines.data()[index].height : 0;
    return Rect(content.x, top, content.width, height);
}

bool RichTextView::anyRunCarries(int32_t link) const {
    for (int32_t i = 0; i < m_runs.count(); ++i) {
        if (m_runs.data()[i].isInLink(link)) return true;
    }
    return false;
}

Rect RichTextView::linkRect(int32_t index) const {
    if (index < 0 || index >= m_links.count() || m_runs.isEmpty()) return getLocalBounds();
    int32_t firstRun = -1;
    for (int32_t i = 0; i < m_runs.count(); ++i) {
        if (m_runs.data()[i].isInLink(index)) {
            firstRun = i;
            break;
        }
    }
    if (firstRun < 0) return getLocalBounds();
    const int32_t width = bounds().width - 2 * m_marginH;
    if (m_lines.isEmpty()) return Rect(0, 0, width, 0);
    // Takes the unbroken stretch of runs from the first one; runs of the same link after an
    // interruption are not included.
    int32_t lastRun = firstRun;
    while (lastRun + 1 < m_runs.count() && m_runs.data()[lastRun + 1].isInLink(index)) ++lastRun;

    // Lines counted from the content top, as they are painted.
    int32_t y = contentTop();
    int32_t top = 0;
    int32_t bottom = 0;
    bool found = false;
    for (int32_t i = 0; i < m_lines.count(); ++i) {
        const LineRecord& line = m_lines.data()[i];
        const int32_t lineTop = y + line.gap;
        y = lineTop + line.height;
        // Overlap of the inclusive run range with the line's half-open one. For a link on runs 3
        // to 4, a line with first 1 and end 4 counts because it holds run 3, while a line starting
        // at 5 does not.
        if (line.first <= lastRun && line.end > firstRun) {
            if (!found) top = lineTop;
            bottom = y;
            found = true;
        }
    }
    // A link whose runs hold nothing to lay out has no place of its own.
    if (!found) return getLocalBounds();
    return Rect(0, top, width, bottom - top);
}

bool RichTextView::isLinkLaidOut(int32_t index) const {
    if (index < 0 || index >= m_links.count()) return false;
    for (int32_t i = 0; i < m_lines.count(); ++i) {
        const LineRecord& line = m_lines.data()[i];
        for (int32_t r = std::max(line.first, 0); r < line.end && r < m_runs.count(); ++r) {
            if (m_runs.data()[r].isInLink(index)) return true;
        }
    }
    return false;
}

void RichTextView::layoutIn(Graphics& g, const Rect& rect) {
    // Only x and width come from the rectangle; the height follows from the lines in layout.
    bounds().x = rect.x;
    bounds().width = rect.width;
    layout(g);
}

uint64_t RichTextView::pictureSizes() const {
    // Pictures change size when they arrive; the lines made before must go then.
    uint64_t sizes = 1469598103934665603ull;
    for (int32_t i = 0; i < m_runs.count(); ++i) {
        const TextRun& run = m_runs.data()[i];
        if (run.image.isEmpty()) continue;
        // Width in the low half and height in the high half, so 16x20 and 20x16 differ. The casts
        // to 32 bits keep a negative width from spilling into the height.
        const uint64_t size = static_cast<uint32_t>(run.image.width()) | uint64_t{static_cast<uint32_t>(run.image.height())} << 32;
        // Mixing in the run index makes the result depend on which run has the size, not just on
        // the sizes present.
        sizes = (sizes ^ size ^ static_cast<uint64_t>(i)) * 1099511628211ull;
    }
    return sizes;
}

void RichTextView::layout(Graphics&) {
    const int32_t available = bounds().width - 2 * m_marginH;
    // The lines stay while the text, the width, the fonts' size on this surface and the
    // pictures' sizes stay: a repaint of an unchanged page costs no new line breaking.
    Surface* surface = currentSurface();
    const int32_t fontHeight = FontSpec(1, 0).heightOnCurrentSurface();
    if (m_linesKept) {
        // The pictures still ask for their downloads as a new layout would.
        for (int32_t i = 0; i < m_runs.count(); ++i) {
            const TextRun& run = m_runs.data()[i];
            if (run.kind == RunImage) run.image.requestDownloadIfAllowed(0);
        }
    }
    const uint64_t pictures = pictureSizes();
    if (!m_linesKept || available != m_keptAvailable || surface != m_keptSurface ||
        fontHeight != m_keptFontHeight || pictures != m_keptPictures) {
        m_lines.clear();
        LineBuilder builder(m_runs, m_plainText, m_lines, available);
        builder.build();
        m_linesKept = true;
        m_keptAvailable = available;
        m_keptSurface = surface;
        m_keptFontHeight = fontHeight;
        // Measured again after building, so the stored value matches the sizes as they stand once
        // the lines exist.
        m_keptPictures = pictureSizes();
    }
    int32_t height = 2 * m_marginV;
    for (int32_t i = 0; i < m_lines.count(); ++i) {
        height += m_lines.data()[i].gap + m_lines.data()[i].height;
    }
    setOuterHeight(std::max(height, 0));
}

Rect RichTextView::getFocusRect() { return linkRect(m_selectedLink); }

bool RichTextView::focusPrevious() {
    // False at the first link or with no selection, which leaves the selection alone and tells the
    // caller that nothing moved.
    if (m_selectedLink - 1 < 0) return false;
    selectLink(m_selectedLink - 1);
    return true;
}

bool RichTextView::focusNext() {
    // Without a selection this is 0, the first link. A link that no run carries stops the move, as
    // there would be nothing to highlight.
    const int32_t next = m_selectedLink + 1;
    if (next >= m_links.count() || !anyRunCarries(next)) return false;
    selectLink(next);
    return true;
}

// Only the line's first and last runs can be cut by a break; those between are whole. If a run of
// characters 10 to 50 is cut at 30, the first line takes 10 to 30 and the next goes from its
// startChar to 50. A run alone on its line uses both line limits.
void RichTextView::lineSpan(const LineRecord& line, int32_t index, int32_t& from,
                            int32_t& to) const {
    const TextRun& run = m_runs.data()[index];
    from = index == line.first ? line.startChar : run.start;
    to = index == line.end - 1 ? line.endChar : run.end;
}

int32_t RichTextView::contentWidth(const LineRecord& line, int32_t index) const {
    const TextRun& run = m_runs.data()[index];
    switch (run.kind) {
    case RunText: {
        int32_t from = 0;
        int32_t to = 0;
        lineSpan(line, index, from, to);
        return LineBuilder::textWidth(run, m_plainText, from, to);
    }
    case RunImage:
        return run.image.width();
    case RunRule:
        return line.width;
    case RunButton:
        return LineBuilder::buttonWidth(run, m_plainText);
    // Span markers take this path: they have no content width of their own.
    default:
        return 0;
    }
}

void RichTextView::onPointerDown(int32_t x, int32_t y) {
    toLocal(x, y);
    // The same places as painting uses, so a tap hits what is drawn under it.
    int32_t lineY = contentTop();
    for (int32_t i = 0; i < m_lines.count(); ++i) {
        const LineRecord& line = m_lines.data()[i];
        const int32_t top = lineY + line.gap;
        if (y < top) return;  // in the gap above a line
        lineY = top + line.height;
        if (y >= lineY) continue;
        int32_t pos = m_marginH + line.x;
        for (int32_t r = std::max(line.first, 0); r < line.end && r < m_runs.count(); ++r) {
            const TextRun& run = m_runs.data()[r];
            const int32_t width = run.style.outerWidth(contentWidth(line, r));
            // Half-open, so neighbouring runs never share a pixel: a run at 10 with width 20 takes
            // x 10 to 29.
            if (x >= pos && x < pos + width) {
                if (run.linkIndex != -1) {
                    selectLink(run.linkIndex);
                    // The action may delete this view, so the selection is set first and the
                    // function returns without reading a member.
                    openLink(run.linkIndex);
                }
                return;
            }
            pos += width;
        }
        return;
    }
}

void RichTextView::paint(Graphics& g) {
    const int32_t width = bounds().width;
    // Span backgrounds first, behind everything up to the span's end.
    int32_t y = contentTop();
    int32_t frameTop = y;
    Style spanStyle;
    bool inSpan = false;
    for (int32_t i = 0; i < m_lines.count(); ++i) {
        const LineRecord& line = m_lines.data()[i];
        const int32_t top = y + line.gap;
        // A span's frame begins at a line whose first run is the start marker and is painted at a
        // line whose last run is the end marker. One span is tracked at a time. Lines from top 20
        // to bottom 60 give a frame 40 high across the full width, without the gap above its first
        // line.
        if (line.first >= 0 && line.first < m_runs.count() &&
            m_runs.data()[line.first].kind == RunSpanStart) {
            frameTop = top;
            spanStyle = m_runs.data()[line.first].style;
            inSpan = true;
        }
        y = top + line.height;
        if (inSpan && line.end >= 1 && line.end <= m_runs.count() &&
            m_runs.data()[line.end - 1].kind == RunSpanEnd) {
            g.paintFrame(Rect(0, frameTop, width, y - frameTop), spanStyle.frameStyle());
            inSpan = false;
        }
    }

    const Rect clip = g.clipRect();
    y = contentTop();
    for (int32_t i = 0; i < m_lines.count(); ++i) {
        const LineRecord& line = m_lines.data()[i];
        const int32_t top = y + line.gap;
        const int32_t bottom = top + line.height;
        // Lines wholly above the clip are skipped, but y still advances past them so that later
        // lines keep their places.
        if (bottom > clip.y) paintLine(g, line, m_marginH + line.x, top);
        y = bottom;
        if (bottom > clip.y + clip.height) break;
    }
}

void RichTextView::paintLine(Graphics& g, const LineRecord& line, int32_t x, int32_t top) {
    int32_t runX = x;
    for (int32_t r = std::max(line.first, 0); r < line.end && r < m_runs.count(); ++r) {
        const TextRun& run = m_runs.data()[r];
        const bool selected = run.isInLink(m_selectedLink);
        const Style& style = selected ? run.focusStyle : run.style;
        const int32_t content = contentWidth(line, r);
        // The width comes from the normal style even when the link is selected. Selecting
        // therefore shifts no neighbour, and the box matches the one onPointerDown tests.
        const Rect box(runX, top, run.style.outerWidth(content), line.height);
        g.paintFrame(box, style.frameStyle());
        const Rect inner = style.contentRect(box);
        runX += box.width;
        switch (run.kind) {
        case RunText: {
            int32_t from = 0;
            int32_t to = 0;
            lineSpan(line, r, from, to);
            g.drawSubstring(m_plainText, from, to - from, style.font, inner.x, inner.y);
            break;
        }
        case RunImage: {
            // Centred in the content box: a picture 16 wide in a box 20 wide starts 2 further
            // right.
            const int32_t ix = inner.x + (inner.width - run.image.width()) / 2;
            const int32_t iy = inner.y + (inner.height - run.image.height()) / 2;
            if (selected && inner.width > 0) {
                // Painted before the picture, so the highlight lies behind it and shows around its
                // edges.
                g.paintFrame(Rect(ix - 3, iy - 3, inner.width + 8, inner.height + 8),
                             style.frameStyle());
            }
            g.drawImage(run.image.image(), ix, iy);
            break;
        }
        case RunRule: {
            const int32_t lineY = top + line.height / 2;
            g.drawLine(box.x, lineY, box.x + box.width - 1, lineY, style.font.colour());
            break;
        }
        case RunButton: {
            int32_t labelX = inner.x;
            if (!run.image.isEmpty()) {
                const int32_t iconY = inner.y + (inner.height - run.image.height()) / 2;
                g.drawImage(run.image.image(), inner.x, iconY);
                // The label moves right by the icon's width plus 2, so a 12 wide icon puts it 14
                // from the inner edge.
                labelX += run.image.width() + 2;
            }
            if (run.end > run.start) {
                // Uses the run's own character range rather than lineSpan, since a button's label
                // is drawn whole.
                g.drawSubstring(m_plainText, run.start, run.end - run.start, style.font, labelX,
                                inner.y);
            }
            break;
        }
        default:
            break;
        }
    }
}
