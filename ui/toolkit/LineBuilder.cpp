#include "ui/toolkit/LineBuilder.h"

#include <algorithm>
#include <cwctype>

LineBuilder::LineBuilder(const TextRunArray& runs, const String& text, LineArray& lines,
                         int32_t available)
    : m_runs(runs), m_text(text), m_lines(lines), m_available(available) {}

int32_t LineBuilder::textWidth(const TextRun& run, const String& text, int32_t from, int32_t to) {
    return run.style.font.spanWidth(text, from, to);
}

int32_t LineBuilder::buttonWidth(const TextRun& run, const String& text) {
    int32_t width = textWidth(run, text, run.start, run.end);
    if (!run.image.isEmpty()) width += run.image.width() + 2;
    return width;
}

void LineBuilder::build() {
    for (int32_t index = 0; index < m_runs.count(); ++index) {
        const TextRun& run = m_runs.data()[index];
        if (run.breakBits > 0) {
            finish(0);
            const int32_t h = run.style.font.heightOnCurrentSurface();
            m_line.gap = (run.breakBits - TextRun::BreakUnit) * h / TextRun::BreakUnit;
        }
        if (run.alignment != m_alignment && m_line.width > 0) finish(0);
        m_alignment = run.alignment;
        switch (run.kind) {
        case RunText:
            addText(index, run);
            break;
        case RunImage: {
            run.image.requestDownloadIfAllowed(0);
            const int32_t width = run.image.width();
            if (run.image.isRemote()) {
                finish(0);
                add(index, run, run.start, run.style.outerWidth(width));
                finish(0);
            } else {
                if (!fits(run, width)) finish(0);
                add(index, run, run.start, run.style.outerWidth(width));
            }
            break;
        }
        case RunRule:
            finish(0);
            add(index, run, run.start, m_available);
            finish(0);
            break;
        case RunButton: {
            const int32_t width = buttonWidth(run, m_text);
            if (!fits(run, width)) finish(0);
            add(index, run, run.start, run.style.outerWidth(width));
            break;
        }
        case RunSpanStart:
            finish(0);
            add(index, run, run.start, 0);
            break;
        case RunSpanEnd:
            add(index, run, run.start, 0);
            finish(0);
            break;
        default:
            break;
        }
    }
    finish(0);
}

void LineBuilder::addText(int32_t index, const TextRun& run) {
    int32_t i = run.start;
    const int32_t end = std::min(run.end, m_text.length());
    while (i < end) {
        const int32_t room = m_available - run.style.outerWidth(0) - m_line.width;
        int32_t n = run.style.font.spanFitCount(m_text, i, end, room, nullptr);
        if (n < 1 && m_line.width > 0) {
            // Nothing fits behind what the line holds already: the text starts the next line
            // rather than hanging past the edge, where it would be cut off.
            finish(0);
            continue;
        }
        n = std::max(n, 1);
        if (i + n < end) {
            bool spaced = false;
            for (int32_t k = n - 1; k >= 1; --k) {
                if (std::iswspace(static_cast<wint_t>(m_text.charAt(i + k))) != 0) {
                    n = k + 1;  // the space ends this line
                    spaced = true;
                    break;
                }
            }
            // A word that does not fit behind what the line holds (an address in bold after
            // "visit: ") moves to the next line whole instead of being cut inside; only a word
            // wider than a whole line is cut.
            if (!spaced && m_line.width > 0 && std::iswspace(static_cast<wint_t>(m_text.charAt(i))) == 0 &&
                std::iswspace(static_cast<wint_t>(m_text.charAt(i + n))) == 0) {
                finish(0);
                continue;
            }
        }
        add(index, run, i, run.style.outerWidth(textWidth(run, m_text, i, i + n)));
        i += n;
        if (i < end) finish(i);
    }
}

bool LineBuilder::fits(const TextRun& run, int32_t contentWidth) const {
    return m_available >= m_line.width + run.style.outerWidth(contentWidth);
}

void LineBuilder::add(int32_t index, const TextRun& run, int32_t pieceStart, int32_t outerWidth) {
    if (m_line.isEmpty()) {
        m_line.first = index;
        m_line.startChar = pieceStart;
    }
    m_line.width += outerWidth;
    m_line.end = index + 1;
    m_line.endChar = run.end;
    m_line.height = std::max(m_line.height, run.outerHeight());
}

void LineBuilder::finish(int32_t endChar) {
    if (m_line.isEmpty()) return;
    if (endChar > 0) m_line.endChar = endChar;
    if (m_alignment == AlignCentre) {
        m_line.x = (m_available - m_line.width) / 2;
    } else if (m_alignment == AlignRight) {
        m_line.x = m_available - m_line.width;
    } else {
        m_line.x = 0;
    }
    m_lines.add(m_line);
    m_line = LineRecord();
}
