// Reads arbitrary bytes as the reply of a request kind with hooks of its own (images, client
// defaults, Facebook, the account creation, feed icons, the ad server), picked by the first byte;
// the rest is the body, plain or gzip. Errors are exceptions; nothing else may go wrong.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/protocol/AdsRequest.h"
#include "data/protocol/ClientRequest.h"
#include "data/protocol/FacebookRequest.h"
#include "data/protocol/ImageRequest.h"
#include "data/protocol/NewUserRequest.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/Exception.h"
#include "tests/fuzz/FuzzProtocolEngine.h"

using fuzzsupport::FuzzEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzEngine* engine = new FuzzEngine();
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    const uint8_t pick = data[0];
    std::unique_ptr<ServerRequest> request;
    switch (pick % 6) {
    case 0:
        request = std::make_unique<ImageRequest>(engine, 48, 64, 1);
        break;
    case 1:
        request = std::make_unique<ClientRequest>(engine, 59);
        break;
    case 2:
        request = std::make_unique<FacebookRequest>(engine, 18 + (pick / 6) % 3);
        break;
    case 3:
        request = std::make_unique<NewUserRequest>(engine, String(u"R1"));
        break;
    case 4:
        request = std::make_unique<ImageRequest>(engine, 52, 0, 2);
        break;
    default:
        request = std::make_unique<AdsRequest>(engine, 64, 5);
        break;
    }
    const bool gzip = size >= 3 && data[1] == 0x1f && data[2] == 0x8b;
    ByteArrayInputStream body(data + 1, int(size - 1));
    try {
        request->handleResponse(body, int(size - 1), gzip ? int(size) * 4 + 64 : 0);
    } catch (const Exception&) {
    }
    return 0;
}
