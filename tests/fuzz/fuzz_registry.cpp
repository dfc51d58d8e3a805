// The registry file is read back from disk, where anything may have happened to it: parsing any
// bytes must not crash, and what parses must come out of a format and parse round unchanged.
#include "platform/os/RegistryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    RegistryFile file = RegistryFile::parse(text);
    std::string formatted = file.format();
    RegistryFile again = RegistryFile::parse(formatted);
    if (again.format() != formatted) {
        std::abort();
    }
    return 0;
}
