// Reads arbitrary bytes as rich-text markup from the server, then lays it out at a width the
// input picks, paints it, taps it and walks its links. Parsing never fails; every run must point
// inside the text buffer and at a link that exists, and nothing else may go wrong.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/Utf8.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "ui/toolkit/MarkupParser.h"
#include "ui/toolkit/RichTextView.h"

namespace {

struct Canvas {
    Display display;
    DisplaySurface screen{display};
    Surface surface{display};

    Canvas() {
        screen.createDib(0, 240, 320);
        surface.create(Surface::FlagSystemMemory, 64, 48);  // small: each text draw copies it
        setCurrentSurface(&surface);
        // Links lead nowhere while fuzzing.
        RichTextView::setLinkHooks({nullptr, nullptr, nullptr});
    }
};

void checkRuns(const TextRunArray& runs, const StringPairArray& links, const StringBuffer& text) {
    for (int i = 0; i < runs.count(); ++i) {
        const TextRun& run = runs.data()[i];
        if (run.kind < RunText || run.kind > RunSpanEnd) std::abort();
        if (run.start < 0 || run.start > run.end || run.end > text.length()) std::abort();
        if (run.linkIndex < -1 || run.linkIndex >= links.count()) std::abort();
        if (run.breakBits < 0 || run.breakBits > MarkupParser::MaxBreakBits) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    static Canvas* canvas = new Canvas();  // kept for the whole run
    const int32_t width = size > 0 ? 1 + data[0] % 240 : 120;
    const String markup = fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

    RichTextView view(markup);
    checkRuns(view.runs(), view.links(), view.text());
    Graphics g(canvas->surface);
    view.setMargins(width % 7, width % 5);
    view.layoutIn(g, Rect(0, 0, width, 0));
    for (int i = 0; i < view.lines().count(); ++i) {
        const LineRecord& line = view.lines().data()[i];
        if (line.first < 0 || line.end > view.runs().count() || line.first >= line.end) std::abort();
    }
    view.paintClipped(g);
    while (view.focusNext()) view.getFocusRect();
    view.paintClipped(g);
    for (int32_t y = 0; y < view.bounds().height && y < 400; y += 7) {
        view.onPointerDown(y % (width + 1), y);
        view.lineRect(view.lineAt(y));
    }
    return 0;
}
