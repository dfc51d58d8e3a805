// Stand-in for a CDMA maker's data library: answers what the test set.
#include "phonid/StellibBlocks.h"

#include <cstring>

namespace {
int s_result = 0;
char s_bytes[StelMipResultSize] = {};
uint32_t s_size = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void fakeSetMipReply(int result, const char* bytes, uint32_t size) {
    s_result = result;
    // Only the first s_size bytes are handed out later, so the tail of a longer earlier reply does
    // not leak into a shorter one.
    s_size = size < sizeof s_bytes ? size : sizeof s_bytes;
    std::memcpy(s_bytes, bytes, s_size);
}

__attribute__((visibility("default"))) int STelCDMADATAGetMIPNAI(const StelMipParam* param, uint8_t* result) {
    if (param->profile != 1) {
        return 2;
    }
    uint32_t room = StelMipResultSize - StelMipNaiOffset;
    // Written even when the result is nonzero, and cut to end within StelMipResultSize bytes.
    std::memcpy(result + StelMipNaiOffset, s_bytes, s_size < room ? s_size : room);
    return s_result;
}
}
