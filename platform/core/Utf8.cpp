/*
 * Converts between UTF-8 bytes and UTF-16 units in both directions. decodeUtf8 copies ASCII runs
 * in blocks and checks other sequences byte by byte, putting U+FFFD where one is ill-formed.
 * toUtf8 encodes unit by unit, joining surrogate pairs, and fromUtf8 wraps the decoder to yield a
 * String.
 */
#include "platform/core/Utf8.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/core/StringBuffer.h"

namespace {

constexpr char16_t Replacement = 0xFFFD;

inline bool isContinuation(unsigned byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// No sequence yields more units than it has bytes (four bytes give two units, a bad byte one), so
// room for count units is enough.
int decodeUtf8(const uint8_t* b, int count, char16_t* out) {
    char16_t* const start = out;
    int i = 0;
    while (i < count) {
        // Runs of ASCII, eight bytes at a time where they allow it.
        while (count - i >= 8) {
            uint64_t word;
            std::memcpy(&word, b + i, 8);
            // Tests the top bit of all eight bytes at once, whatever the byte order.
            if ((word & 0x8080808080808080ull) != 0) {
                break;
            }
            for (int k = 0; k < 8; ++k) {
                out[k] = char16_t(b[i + k]);
            }
            out += 8;
            i += 8;
        }
        // The block loop may have used up the input exactly; b[i] would then lie past the end.
        if (i >= count) {
            break;
        }
        const unsigned b0 = b[i];
        if (b0 < 0x80) {
            *out++ = char16_t(b0);
            ++i;
            continue;
        }
        // The lead byte fixes the length and the range the second byte must lie in; every
        // later byte must be a continuation byte.
        int length;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            if (b0 == 0xE0) {
                low = 0xA0;  // below: overlong
            } else if (b0 == 0xED) {
                high = 0x9F;  // above: a surrogate
            }
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            if (b0 == 0xF0) {
                low = 0x90;  // below: overlong
            } else if (b0 == 0xF4) {
                high = 0x8F;  // above: beyond U+10FFFF
            }
        } else {
            // A continuation byte on its own, C0, C1 (only overlong forms) or F5-FF.
            *out++ = Replacement;
            ++i;
            continue;
        }
        int taken = 1;
        // taken ends as the length of the valid prefix. E2 82 41 stops at 2: one U+FFFD, then 'A'
        // decodes normally. E0 80 stops at 1, and the 80 gets a U+FFFD of its own.
        if (i + 1 < count && b[i + 1] >= low && b[i + 1] <= high) {
            taken = 2;
            while (taken < length && i + taken < count && isContinuation(b[i + taken])) {
                ++taken;
            }
        }
        if (taken < length) {
            *out++ = Replacement;
            i += taken;
            continue;
        }
        // The shift leaves the lead byte's payload: mask 1F, 0F or 07 for lengths 2, 3 and 4. E2
        // 82 AC gives 2, then 82, then 20AC.
        uint32_t code = b0 & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) {
            code = (code << 6) | (b[i + k] & 0x3Fu);
        }
        if (code >= 0x10000) {
            // For U+1F600 this leaves F600: the top ten bits 3D give D83D, the low ten 200 give
            // DE00.
            code -= 0x10000;
            *out++ = char16_t(0xD800 + (code >> 10));
            *out++ = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            *out++ = char16_t(code);
        }
        i += length;
    }
    return int(out - start);
}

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
            // Lone surrogates land here too. D800 becomes ED A0 80, which decodeUtf8 turns into
            // three U+FFFD, so it does not survive a round trip.
            out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
            out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        }
    }
    return out;
}

String fromUtf8(std::string_view bytes) {
    size_t limit = static_cast<size_t>(std::numeric_limits<int>::max());
    // The decoder counts in int, so bytes beyond the largest int are dropped.
    int count = static_cast<int>(bytes.size() < limit ? bytes.size() : limit);
    return StringBuffer::fromUtf8(bytes.data(), count).toString();
}
