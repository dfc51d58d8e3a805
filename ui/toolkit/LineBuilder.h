#pragma once
// Breaks the runs of one rich text into lines for an available width: text at the last space
// that fits, remote images and rules on lines of their own, a new line at every break and every
// change of alignment. A word that starts in one run and goes on in the next (a link or a bold
// part inside it) moves to the next line whole; only a word wider than a whole line is split.
// Measures with the fonts on the current surface. Used by RichTextView.
#include <cstdint>
#include <vector>

#include "platform/core/String.h"
#include "ui/toolkit/LineRecord.h"
#include "ui/toolkit/TextRun.h"

class LineBuilder {
public:
    LineBuilder(const TextRunArray& runs, const String& text, LineArray& lines, int32_t available);
    LineBuilder(const LineBuilder&) = delete;
    LineBuilder& operator=(const LineBuilder&) = delete;

    void build();

    // The width of the run's characters [from, to) in its font; the content width of the other
    // kinds as the layout counts them.
    static int32_t textWidth(const TextRun& run, const String& text, int32_t from, int32_t to);
    static int32_t buttonWidth(const TextRun& run, const String& text);
    // White space a line may break after; not the no-break spaces.
    static bool isBreakSpace(char16_t ch);

private:
    // One run's part of the line being filled.
    struct Piece {
        int32_t index;
        int32_t start;
        int32_t end;
        int32_t outerWidth;
        bool text;
    };
    // Where the runs are taken up again after the line was cut back to an earlier break.
    struct Resume {
        int32_t index = -1;
        int32_t from = 0;
    };

    Resume addText(int32_t index, const TextRun& run, int32_t from);
    bool breaksBefore(int32_t pos) const;
    Resume cutBackToLastBreak();
    void addPiece(int32_t index, const TextRun& run, int32_t start, int32_t end, int32_t outerWidth, bool text);
    bool fits(const TextRun& run, int32_t contentWidth) const;
    void add(int32_t index, const TextRun& run, int32_t pieceStart, int32_t outerWidth);
    void finish(int32_t endChar);

    const TextRunArray& m_runs;
    const String& m_text;
    LineArray& m_lines;
    int32_t m_available;
    int32_t m_alignment = AlignLeft;
    LineRecord m_line;
    std::vector<Piece> m_pieces;
};
