#pragma once
// Plain text word-wrapped to the element's width in the style's font, each line aligned left,
// centred or right. The stock-quote cells are made of these.
#include <cstdint>

#include "platform/core/String.h"
#include "platform/core/Vector.h"
#include "ui/toolkit/StyledElement.h"

class WrappedText : public StyledElement {
public:
    static constexpr int32_t AlignLeft = 0;
    static constexpr int32_t AlignCentre = 1;
    static constexpr int32_t AlignRight = 2;

    WrappedText() : m_lines(4) {}
    ~WrappedText() override = default;

    void setText(const String& text) { m_text = text; }
    const String& text() const { return m_text; }
    void setAlignment(int32_t alignment) { m_alignment = alignment; }
    // The width of the whole text on one line.
    int32_t textWidth(Graphics& g) const;

    // Breaks the text into lines at the current width and sets the height from them.
    void layout(Graphics& g) override;
    void paint(Graphics& g) override;

    const StringVector& lines() const { return m_lines; }

private:
    String m_text;
    int32_t m_alignment = AlignLeft;
    StringVector m_lines;
};
