#pragma once
// One headline row: state icon, the title (bold while unread), an optional logo line, a
// thumbnail on the left and the row-menu icon on the right. It marks its article seen when it
// first takes the focus, opens the article through the list's opener and carries the
// per-article commands (read, save, delete). Its markup and thumbnail are remade at every
// layout, so flags, focus and finished downloads show at the next paint. The text view is made
// at the first layout: a list holds a row per headline, and only the rows in sight are laid out.
#include <cstdint>
#include <memory>

#include "data/store/ArticleSummary.h"
#include "platform/core/String.h"
#include "ui/toolkit/ImageHolder.h"
#include "ui/toolkit/ListItemElement.h"
#include "ui/toolkit/RichTextView.h"

class HeadlineList;

class HeadlineItem : public ListItemElement {
public:
    // The setting that hides the state icons.
    static constexpr int32_t HideStateIconSetting = 11;
    static constexpr int32_t MenuBarHeadlines = 2018;

    HeadlineItem(HeadlineList* list, const ArticleSummary& summary, bool seenThisVisit);
    ~HeadlineItem() override = default;

    // The state icons: never seen, seen during this visit, saved (outside the Saved list).
    static const String& iconNewMarkup();
    static const String& iconSeenMarkup();
    static const String& iconSavedMarkup();

    // Element
    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
    void setFocused(bool focused) override;

    // ListItemElement
    void activate() override;
    double rowId() override { return m_summary.id(); }

    // Controller part
    void setupMenu() override;
    void updateMenu() override;
    void handleCommand(int32_t command) override;

    // The row's markup as the next layout gives it to its text view.
    String buildMarkup() const;

    const ArticleSummary& summary() const { return m_summary; }
    bool seenThisVisit() const { return m_seenThisVisit; }
    const ImageHolder& thumbnail() const { return m_thumbnail; }

private:
    void post(int32_t task);

    ArticleSummary m_summary;
    std::unique_ptr<RichTextView> m_view;
    HeadlineList* m_headlines;
    bool m_outsideSavedList;
    bool m_seenThisVisit;
    ImageHolder m_thumbnail;
};
