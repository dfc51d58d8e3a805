// Reads arbitrary bytes as a content-server reply page, plain or through gzip, for a request
// kind the input picks, into a database in a temporary folder. Errors are exceptions; nothing
// else may go wrong. Its seeds include replies that once took gigabytes: it runs under a small
// memory limit (fuzz_reply.options) so that they stay bounded.
#include <cstddef>
#include <cstdint>

#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/Exception.h"
#include "tests/fuzz/FuzzProtocolEngine.h"

using fuzzsupport::FuzzEngine;
using fuzzsupport::FuzzRequest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzEngine* engine = new FuzzEngine();
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    static const int kinds[] = {22, 26, 29, 39, 40, 41, 59, 58};
    const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    const int kind = kinds[(size > 0 ? data[size - 1] : 0) % 8];
    FuzzRequest request(engine, kind);
    ByteArrayInputStream body(data, int(size));
    try {
        request.handleResponse(body, int(size), gzip ? int(size) * 4 + 64 : 0);
    } catch (const Exception&) {
    }
    return 0;
}
