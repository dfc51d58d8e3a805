#pragma once
// Breaks the runs of one rich text into lines for an available width: text at the last space
// that fits, remote images and rules on lines of their own, a new line at every break and every
// change of alignment. Measures with the fonts on the current surface. Used by RichTextView.
#include <cstdint>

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

private:
    void addText(int32_t index, const TextRun& run);
    bool fits(const TextRun& run, int32_t contentWidth) const;
    void add(int32_t index, const TextRun& run, int32_t pieceStart, int32_t outerWidth);
    void finish(int32_t endChar);

    const TextRunArray& m_runs;
    const String& m_text;
    LineArray& m_lines;
    int32_t m_available;
    int32_t m_alignment = AlignLeft;
    LineRecord m_line;
};
