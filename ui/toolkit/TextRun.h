#pragma once
// One run of uniformly formatted rich text as the markup parser produces it: a piece of text, an
// image, a rule, a button or the start or end of a span, with its two styles (plain and while its
// link is selected), the line breaks asked for before it and the link it belongs to. Text runs
// point into the parser's shared text buffer instead of holding texts of their own.
#include <cstdint>

#include "platform/core/Vector.h"
#include "ui/toolkit/ImageHolder.h"
#include "ui/toolkit/Style.h"

enum RunKind : int32_t {
    RunNone = 0,  // the run being built before anything has started it
    RunText = 1,
    RunImage = 2,
    RunRule = 3,
    RunButton = 4,
    RunSpanStart = 5,
    RunSpanEnd = 6,
};

enum RunAlignment : int32_t {
    AlignLeft = 0,
    AlignCentre = 1,
    AlignRight = 2,
};

class TextRun {
public:
    // Each br adds this to breakBits, each half break half of it.
    static constexpr int32_t BreakUnit = 8;

    bool isInLink(int32_t link) const { return link != -1 && link == linkIndex; }
    // The content height (the image's for an image run, the font's on the current surface for
    // the others) plus the three inset groups of the style.
    int32_t outerHeight() const;

    int32_t kind = RunNone;
    Style style;
    Style focusStyle;
    // [start, end) of the run's characters in the text buffer (text and button runs).
    int32_t start = 0;
    int32_t end = 0;
    // The picture of an image run or the icon of a button run.
    ImageHolder image;
    int32_t breakBits = 0;
    int32_t linkIndex = -1;
    int32_t alignment = AlignLeft;
};

using TextRunArray = Vector<TextRun>;
