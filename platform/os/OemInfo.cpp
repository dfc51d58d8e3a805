/*
 * Supplies the maker and model text as UTF-16, either as a string or copied into a caller's
 * buffer.
 */
#include "platform/os/OemInfo.h"

#include "platform/os/DeviceInfo.h"

#include <cstdlib>
#include <cstring>

std::u16string OemInfo::text() {
    const char* configured = std::getenv("PHONID_OEM_TEXT");
    std::string narrow = configured != nullptr ? std::string(configured) : DeviceInfo::oemText();
    // Makers and models are ASCII; any other byte is carried over as it is.
    std::u16string wide;
    wide.reserve(narrow.size());
    // Unsigned, so byte 0xE9 becomes 0x00E9 and not a sign-extended 0xFFE9.
    for (unsigned char ch : narrow) {
        wide += static_cast<char16_t>(ch);
    }
    return wide;
}

bool OemInfo::query(char16_t* buffer, uint32_t bufferBytes) {
    if (buffer == nullptr) {
        return false;
    }
    std::u16string value = text();
    // Counted in bytes with the terminator: "AB" needs 6.
    std::size_t needed = (value.size() + 1) * sizeof(char16_t);
    if (needed > bufferBytes) {
        return false;
    }
    std::memcpy(buffer, value.c_str(), needed);
    return true;
}
