#include "platform/core/Utf8.h"

#include <cstdint>
#include <limits>

#include "platform/core/StringBuffer.h"

std::string toUtf8(const String& text) {
    std::string out;
    int length = text.length();
    const char16_t* chars = text.text();
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        uint32_t ch = chars[i];
        if (ch < 0x80) {
            out.push_back(static_cast<char>(ch));
        } else if (ch < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
            out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        } else if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 &&
                   chars[i + 1] <= 0xDFFF) {
            uint32_t code = 0x10000 + ((ch - 0xD800) << 10) + (uint32_t{chars[i + 1]} - 0xDC00);
            ++i;
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
            out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        }
    }
    return out;
}

String fromUtf8(std::string_view bytes) {
    size_t limit = static_cast<size_t>(std::numeric_limits<int>::max());
    int count = static_cast<int>(bytes.size() < limit ? bytes.size() : limit);
    return StringBuffer::fromUtf8(bytes.data(), count).toString();
}
