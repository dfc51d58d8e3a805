// Stand-in for a CDMA maker's library: answers what the test set.
#include "phonid/StellibBlocks.h"

#include <algorithm>
#include <cstring>

namespace {
// A nonzero value makes STelCFGGetMEID fail with that same number.
int s_meidResult = 0;
StelMeid s_meid = {0, 0};
char16_t s_nai[600] = {};
// Held apart from the text, so a test can claim fewer or more characters than were stored.
uint32_t s_claimedLength = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void fakeSetMeid(int result, uint32_t high, uint32_t low) {
    s_meidResult = result;
    s_meid = {high, low};
}

__attribute__((visibility("default"))) void fakeSetNaiParam(const char16_t* text, uint32_t claimedLength) {
    std::memset(s_nai, 0, sizeof s_nai);
    // Stops after 599 characters, so the last of the 600 stays zero from the clearing above.
    for (uint32_t i = 0; text[i] != 0 && i < 599; ++i) {
        s_nai[i] = text[i];
    }
    s_claimedLength = claimedLength;
}

__attribute__((visibility("default"))) int STelCFGGetMEID(int, StelMeid* meid) {
    // With a nonzero result the caller's words are left as they were.
    if (s_meidResult == 0) {
        *meid = s_meid;
    }
    return s_meidResult;
}

__attribute__((visibility("default"))) int STelInitialize(void** handle) {
    static int instance;
    *handle = &instance;
    return 0;
}

__attribute__((visibility("default"))) int STelMMCGetNAIMIPParam(void*, StelNaiParam* param) {
    // Copies at most 511 characters whatever the claim: a claimed length of 100000 still goes out
    // unchanged.
    std::copy(s_nai, s_nai + std::min<uint32_t>(param->capacity, 511), param->text);
    param->length = s_claimedLength;
    return 0;
}
}
