// Reads arbitrary bytes as a full-story reply, plain or gzip, with a declared length the first
// byte scales, into the story cache of a temporary folder. Errors are exceptions; nothing else may
// go wrong, and no announced length may be taken as what to allocate.
#include <cstddef>
#include <cstdint>

#include "data/protocol/ContentRequest.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/Exception.h"
#include "tests/fuzz/FuzzProtocolEngine.h"

using fuzzsupport::FuzzEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzEngine* engine = new FuzzEngine();
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    // Anything from the true length to two thousand million bytes.
    const int declared = data[0] % 2 == 0 ? int(size - 1) : 2000000000 / (1 + data[0]);
    const bool gzip = size >= 3 && data[1] == 0x1f && data[2] == 0x8b;
    ArticleRecord article;
    article.setId(1);
    DatabaseTable(*engine->database()).addRecord(*engine->articles(), article, true);
    ContentRequest request(engine, 45, 1);
    ByteArrayInputStream body(data + 1, int(size - 1));
    try {
        request.handleResponse(body, declared, gzip ? declared : 0);
    } catch (const Exception&) {
    }
    return 0;
}
