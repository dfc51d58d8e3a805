// Turns arbitrary bytes into a compressed article description as a reply brings it (base64 text
// when the first byte is odd, the gzip bytes themselves otherwise) and reads its text back, as
// the reader does for a caption or a page, after the reply's own check of the size the trailer
// claims. Nothing may go wrong, whatever the trailer and the data hold.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/protocol/FeedReplyParser.h"
#include "data/store/RecordBody.h"
#include "platform/core/StringBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    RecordBody body;
    if (data[0] % 2 == 1) {
        body.assignBase64(reinterpret_cast<const char*>(data + 1), int(size - 1));
    } else {
        body.assign(data + 1, int(size - 1));
    }
    if (body.length() >= 4) {
        const std::uint8_t* tail = body.data() + body.length() - 4;
        const std::uint32_t claimed = std::uint32_t(tail[0]) | std::uint32_t(tail[1]) << 8 |
                                      std::uint32_t(tail[2]) << 16 | std::uint32_t(tail[3]) << 24;
        if (claimed > std::uint32_t(FeedReplyParser::DescriptionBytes)) {
            return 0;
        }
    }
    std::unique_ptr<StringBuffer> text = body.text(true);
    return 0;
}
