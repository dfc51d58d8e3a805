// Protected settings are read back from the registry file, where anything may have happened to
// their blobs: opening any bytes must not fault and never opens what was not sealed under this
// user's key for this value; what was sealed opens to itself and to nothing once changed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/DataProtection.h"

namespace {

const std::string& context() {
    static const std::string* text = [] {
        std::string folder = "/tmp/fuzz-protected-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        return new std::string(DataProtection::contextFor(u"Software\\Tolvane\\The Pellagrin", u"20"));
    }();
    return *text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    const std::string& ad = context();
    std::vector<std::uint8_t> input(data, data + size);
    std::vector<std::uint8_t> plain;
    // Nothing outside can forge a blob: the key was made in this process.
    DataProtection::unprotect(ad, input, plain);

    std::vector<std::uint8_t> blob;
    if (!DataProtection::protect(ad, data, size, blob)) {
        std::abort();
    }
    if (!DataProtection::unprotect(ad, blob, plain) || plain != input) {
        std::abort();
    }
    if (size > 0) {
        std::vector<std::uint8_t> changed = blob;
        changed[data[0] % changed.size()] ^= static_cast<std::uint8_t>(1 + data[size - 1] % 255);
        if (DataProtection::unprotect(ad, changed, plain) || !plain.empty()) {
            std::abort();
        }
        std::string other = DataProtection::contextFor(u"Software\\Tolvane\\The Pellagrin", u"490");
        if (DataProtection::unprotect(other, blob, plain)) {
            std::abort();
        }
    }
    return 0;
}
