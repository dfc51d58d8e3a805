// Any text must decode without fault, and what it decodes to must survive an encode and a
// second decode unchanged.
#include "platform/core/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    ByteBuffer decoded(16);
    base64Decode(decoded, reinterpret_cast<const char*>(data), static_cast<int>(size));

    std::vector<char> text(static_cast<std::size_t>(base64EncodedLength(decoded.length())) + 1, '\0');
    base64Encode(decoded.data(), decoded.length(), text.data());
    int length = static_cast<int>(std::strlen(text.data()));

    ByteBuffer again(16);
    base64Decode(again, text.data(), length);
    if (again.length() != decoded.length() ||
        (decoded.length() > 0 &&
         std::memcmp(again.data(), decoded.data(), static_cast<std::size_t>(decoded.length())) != 0)) {
        std::abort();
    }
    return 0;
}
