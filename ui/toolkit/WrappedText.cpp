/*
 * Layout splits the text greedily into stored lines and paint draws those, so a new text, width or
 * font needs another layout before it shows properly.
 */
#include "ui/toolkit/WrappedText.h"

#include "platform/graphics/Graphics.h"

int32_t WrappedText::textWidth(Graphics& g) const { return g.measureText(m_text, m_style.font); }

void WrappedText::layout(Graphics& g) {
    const int32_t width = bounds().width;
    m_lines.clear();
    String rest = m_text;
    while (!rest.isEmpty()) {
        // The longest prefix that fits, but never less than one character.
        int count = rest.length();
        while (count >= 2 && g.measureText(rest.left(count), m_style.font) > width) --count;
        // A cut inside a word moves back to the last space: if 8 characters of "stock quotes" fit,
        // the line becomes "stock". A space at index 0 does not count, since an empty line would
        // make no progress and the loop would not end; the word is split instead.
        if (count < rest.length() && rest.charAt(count - 1) != u' ' && rest.charAt(count) != u' ') {
            const int space = rest.left(count).lastIndexOf(u' ');
            if (space >= 1) count = space;
        }
        m_lines.add(rest.left(count));
        // The spaces where the line broke belong to neither line: the next starts at its word.
        while (count < rest.length() && rest.charAt(count) == u' ') ++count;
        rest = rest.substringFrom(count).trimRight(u' ');
    }
    const int32_t lineHeight = g.fontHeight(m_style.font);
    // Empty text still takes the height of one line.
    setOuterHeight(lineHeight * (m_lines.isEmpty() ? 1 : m_lines.count()));
}

void WrappedText::paint(Graphics& g) {
    const int32_t lineHeight = g.fontHeight(m_style.font);
    for (int i = 0; i < m_lines.count(); ++i) {
        const String line = m_lines.get(i);
        int32_t x = 0;
        if (m_alignment == AlignCentre) {
            x = (bounds().width - g.measureText(line, m_style.font)) / 2;
        } else if (m_alignment == AlignRight) {
            x = bounds().width - g.measureText(line, m_style.font);
        }
        g.drawString(line, m_style.font, x, i * lineHeight);
    }
}
