/*
 * Computes a run's height; rules and span marks count as font-high too.
 */
#include "ui/toolkit/TextRun.h"

int32_t TextRun::outerHeight() const {
    const int32_t content = kind == RunImage ? image.height() : style.font.heightOnCurrentSurface();
    return style.outerHeight(content);
}
