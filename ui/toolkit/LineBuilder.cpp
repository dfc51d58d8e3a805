#include "ui/toolkit/LineBuilder.h"

#include <algorithm>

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

bool LineBuilder::isBreakSpace(char16_t ch) {
    switch (ch) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'\f':
    case u'\v':
    case u'\u1680':
    case u'\u2028':
    case u'\u2029':
    case u'\u205f':
    case u'\u3000':
        return true;
    default:
        // The typographic spaces, less the figure space, which keeps numbers together.
        return ch >= u'\u2000' && ch <= u'\u200a' && ch != u'\u2007';
    }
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
        case RunText: {
            Resume resume = addText(index, run, run.start);
            // The line was cut back into an earlier run: take the runs up again from there. Each
            // cut starts the next line later in the text, so this ends.
            while (resume.index >= 0) {
                index = resume.index;
                resume = addText(index, m_runs.data()[index], resume.from);
            }
            break;
        }
        case RunImage: {
            run.image.requestDownloadIfAllowed(0);
            const int32_t width = run.image.width();
            if (run.image.isRemote()) {
                finish(0);
                addPiece(index, run, run.start, run.end, run.style.outerWidth(width), false);
                finish(0);
            } else {
                if (!fits(run, width)) finish(0);
                addPiece(index, run, run.start, run.end, run.style.outerWidth(width), false);
            }
            break;
        }
        case RunRule:
            finish(0);
            addPiece(index, run, run.start, run.end, m_available, false);
            finish(0);
            break;
        case RunButton: {
            const int32_t width = buttonWidth(run, m_text);
            if (!fits(run, width)) finish(0);
            addPiece(index, run, run.start, run.end, run.style.outerWidth(width), false);
            break;
        }
        // A span's padding and margins take room on its first and last line, as painted.
        case RunSpanStart:
            finish(0);
            addPiece(index, run, run.start, run.end, run.style.outerWidth(0), false);
            break;
        case RunSpanEnd:
            addPiece(index, run, run.start, run.end, run.style.outerWidth(0), false);
            finish(0);
            break;
        default:
            break;
        }
    }
    finish(0);
}

LineBuilder::Resume LineBuilder::addText(int32_t index, const TextRun& run, int32_t from) {
    int32_t i = from;
    const int32_t end = std::min(run.end, m_text.length());
    while (i < end) {
        const int32_t room = m_available - run.style.outerWidth(0) - m_line.width;
        int32_t n = run.style.font.spanFitCount(m_text, i, end, room, nullptr);
        bool breakFound = n >= 1 && i + n >= end;
        bool spaceLeftOver = false;
        if (n >= 1 && !breakFound) {
            if (isBreakSpace(m_text.charAt(i + n))) {
                breakFound = true;  // the word ends just where the room does
                spaceLeftOver = true;
            }
            for (int32_t k = n - 1; k >= 1 && !breakFound; --k) {
                if (isBreakSpace(m_text.charAt(i + k))) {
                    n = k + 1;  // the space ends this line
                    breakFound = true;
                }
            }
        }
        if (!breakFound && m_line.width > 0) {
            // The word does not end on this line: it moves down whole, from where it starts.
            if (breaksBefore(i)) {
                finish(0);
                continue;
            }
            const Resume resume = cutBackToLastBreak();
            if (resume.index >= 0) return resume;
            // The whole line is one word: it is the word that fits nowhere, split where it stops.
            if (n < 1) {
                finish(0);
                continue;
            }
        }
        n = std::max(n, 1);
        addPiece(index, run, i, i + n, run.style.outerWidth(textWidth(run, m_text, i, i + n)), true);
        i += n;
        if (i < end) {
            finish(i);
            // The space the line broke at had no room on it; it must not open the next line.
            if (spaceLeftOver) ++i;
        }
    }
    return Resume();
}

bool LineBuilder::breaksBefore(int32_t pos) const {
    if (m_pieces.empty()) return true;
    const Piece& last = m_pieces.back();
    if (!last.text || last.end != pos) return true;
    return isBreakSpace(m_text.charAt(pos - 1)) || (pos < m_text.length() && isBreakSpace(m_text.charAt(pos)));
}

LineBuilder::Resume LineBuilder::cutBackToLastBreak() {
    // The last place on the line after a space, or after a picture or button; never before
    // anything that takes room, so the line keeps at least one visible piece.
    int32_t piece = -1;
    int32_t cut = 0;
    for (int32_t p = static_cast<int32_t>(m_pieces.size()) - 1; p >= 0 && piece < 0; --p) {
        const Piece& candidate = m_pieces[p];
        if (!candidate.text) {
            const int32_t kind = m_runs.data()[candidate.index].kind;
            const bool visible = kind == RunImage || kind == RunButton;
            if (visible && candidate.outerWidth > 0 && p + 1 < static_cast<int32_t>(m_pieces.size())) {
                piece = p + 1;
                cut = m_pieces[p + 1].start;
            }
            break;
        }
        for (int32_t c = candidate.end - 1; c >= candidate.start; --c) {
            if (isBreakSpace(m_text.charAt(c))) {
                if (c + 1 < candidate.end) {
                    piece = p;
                    cut = c + 1;
                } else if (p + 1 < static_cast<int32_t>(m_pieces.size())) {
                    piece = p + 1;
                    cut = m_pieces[p + 1].start;
                }
                break;
            }
        }
    }
    if (piece < 0) return Resume();
    const Resume resume{m_pieces[piece].index, cut};

    // The line keeps what lies before the cut.
    std::vector<Piece> kept(m_pieces.begin(), m_pieces.begin() + piece);
    Piece& split = m_pieces[piece];
    if (cut > split.start) {
        const TextRun& run = m_runs.data()[split.index];
        kept.push_back({split.index, split.start, cut, run.style.outerWidth(textWidth(run, m_text, split.start, cut)), true});
    }
    const int32_t gap = m_line.gap;
    m_line = LineRecord();
    m_line.gap = gap;
    m_pieces.clear();
    for (const Piece& p : kept) {
        addPiece(p.index, m_runs.data()[p.index], p.start, p.end, p.outerWidth, p.text);
    }
    const Piece& last = m_pieces.back();
    finish(last.text ? last.end : 0);
    return resume;
}

void LineBuilder::addPiece(int32_t index, const TextRun& run, int32_t start, int32_t end, int32_t outerWidth,
                           bool text) {
    add(index, run, start, outerWidth);
    m_pieces.push_back({index, start, end, outerWidth, text});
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
    m_pieces.clear();
}
