// Reads arbitrary bytes as the ad server's reply, plain or gzip, into the list of ad values.
// Errors are exceptions; nothing else may go wrong.
#include <cstddef>
#include <cstdint>

#include "data/protocol/AdsRequest.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/Exception.h"
#include "tests/fuzz/FuzzProtocolEngine.h"

using fuzzsupport::FuzzEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzEngine* engine = new FuzzEngine();
    if (size > (1u << 20)) {
        return 0;
    }
    const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    AdsRequest request(engine, 64, 5);
    ByteArrayInputStream body(data, int(size));
    try {
        request.handleResponse(body, int(size), gzip ? int(size) * 4 + 64 : 0);
    } catch (const Exception&) {
    }
    return 0;
}
