// Reads arbitrary bytes as rich-text markup from the server. Parsing never fails; every run
// must point inside the text buffer and at a link that exists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/Utf8.h"
#include "ui/toolkit/MarkupParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const String markup = fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    TextRunArray runs;
    StringPairArray links;
    StringBuffer text;
    parseMarkup(markup, runs, links, text, Style());
    for (int i = 0; i < runs.count(); ++i) {
        const TextRun& run = runs.data()[i];
        if (run.kind < RunText || run.kind > RunSpanEnd) std::abort();
        if (run.start < 0 || run.start > run.end || run.end > text.length()) std::abort();
        if (run.linkIndex < -1 || run.linkIndex >= links.count()) std::abort();
        if (run.breakBits < 0 || run.breakBits > MarkupParser::MaxBreakBits) std::abort();
    }
    return 0;
}
