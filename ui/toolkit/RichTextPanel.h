#pragma once
// A page of rich text as a screen: a scroll pane around one RichTextView. Up and down move the
// selection between the links in view and otherwise scroll by a line, or by a page when the
// page-scrolling setting is on; Open opens the selected link. Whatever the panel does not handle
// goes to the delegate the creating screen sets. The article, help, About and check-list pages
// are panels.
#include <cstdint>
#include <memory>

#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "platform/graphics/Rect.h"
#include "ui/toolkit/DelegatingController.h"

class RichTextView;
class ScrollPane;
class Style;

class RichTextPanel : public DelegatingController {
public:
    // The setting that makes scrolling go by pages.
    static constexpr int32_t PageScrollingSetting = 22;

    RichTextPanel();
    ~RichTextPanel() override;

    void setDelegate(Controller* delegate) { m_delegate = delegate; }
    void setMarkup(const String& markup);
    void setMarkup(const StringBuffer& markup);
    // Into the scroll pane's style and the view's.
    void setStyle(const Style& style);
    RichTextView& view() { return *m_view; }
    ScrollPane& scrollPane() { return *m_pane; }
    // What the viewport shows, in the view's coordinates.
    Rect visibleRect() const;

    // Commands 40 and 41: true when the selection moved or the page scrolled.
    bool moveUp();
    bool moveDown();

    void handleCommand(int32_t command) override;
    void pointerUp(int32_t x, int32_t y) override;
    void pointerMove(int32_t x, int32_t y) override;
    bool scrollUp() override;
    bool scrollDown() override;
    Controller* getDelegate() override { return m_delegate; }

private:
    bool isLinkVisible(int32_t index) const;

    Controller* m_delegate = nullptr;
    RichTextView* m_view;  // owned by the pane
    std::unique_ptr<ScrollPane> m_pane;
};
