/*
 * Turns raw device answers into values the rest of the library can use, without touching a device
 * or keeping state between calls. NaiDiscovery picks its reader with deviceFamily and passes the
 * replies through the parsing functions, where an empty result means that no identifier was found.
 * The exports in Phonid.cpp use copyIfFits as the last step, so a caller's buffer receives a whole
 * text or nothing.
 */
#include "phonid/PhonidRules.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

// The match is case-sensitive and the first hit wins, so the order of the tests decides for a text
// that holds several of these names.
PhonidRules::Family PhonidRules::deviceFamily(const std::u16string& oemText) {
    auto has = [&](const char16_t* part) { return oemText.find(part) != std::u16string::npos; };
    if (has(u"Moto")) {
        return SerialPort;
    }
    if (has(u"Palm") || has(u"Treo")) {
        return Provisioning;
    }
    if (has(u"SPH-i325")) {
        return Stellib;
    }
    if (has(u"SPH-i350")) {
        return UrilStellib;
    }
    return Radio;
}

std::u16string PhonidRules::naiFromSerialReply(const char* reply, std::size_t size) {
    std::string_view text(reply, size);
    // The modem's reply buffer is not zero-terminated, so the text ends at the first zero or at
    // the bytes read, whichever comes first.
    text = text.substr(0, text.find('\0'));
    if (text.find("ERROR") != std::string_view::npos) {
        return std::u16string();
    }
    // A run of separators counts as one, so empty fields are not counted: "A::B,C\r" has the
    // pieces A, B and C, and C is returned.
    constexpr std::string_view separators = "\r:,";
    int piece = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t start = text.find_first_not_of(separators, at);
        if (start == std::string_view::npos) {
            break;
        }
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (++piece == 3) {
            std::u16string wide;
            for (std::size_t i = start; i < end && wide.size() < MaxNaiCharacters; ++i) {
                // Going through unsigned char keeps bytes from 0x80 up at 0x80 to 0xFF; a signed
                // char would widen to 0xFF80 and above.
                wide += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
            }
            return wide;
        }
        at = end;
    }
    return std::u16string();
}

std::u16string PhonidRules::naiFromProvisioningReply(const std::u16string& reply) {
    std::size_t value = reply.find(u"value=\"");
    if (value == std::u16string::npos) {
        return std::u16string();
    }
    // 7 is the length of value=" with its quote, so value="ab"/> yields ab.
    std::size_t start = value + 7;
    std::size_t end = reply.find(u"\"/>", start);
    if (end == std::u16string::npos || end == start) {
        return std::u16string();
    }
    return reply.substr(start, std::min(end - start, MaxNaiCharacters));
}

std::u16string PhonidRules::meidText(uint32_t high, uint32_t low) {
    char narrow[32];
    // The widths are minimums that keep leading zeros: high 0xa1 and low 0x2b give 0000a10000002b.
    // Even two full 32-bit values need only 16 digits and the zero.
    int count = std::snprintf(narrow, sizeof narrow, "%06x%08x", high, low);
    std::u16string wide;
    for (int i = 0; i < count; ++i) {
        wide += static_cast<char16_t>(narrow[i]);
    }
    return wide;
}

// Decodes UTF-8, but widens a byte that starts no valid sequence to the character of the same
// value, so text in a single-byte encoding still comes through.
std::u16string PhonidRules::fromAnsi(const char* text, std::size_t maxBytes) {
    std::u16string wide;
    if (text == nullptr) {
        return wide;
    }
    std::size_t size = 0;
    while (size < maxBytes && text[size] != '\0') {
        ++size;
    }
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < size) {
        unsigned char lead = byte(i);
        std::size_t extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
        // The selection above gives 2 for these bytes too; without the reset they would be read as
        // three-byte leads.
        if (lead >= 0xF5) {
            extra = 0;
        }
        uint32_t point = lead;
        bool valid = lead < 0x80 || extra > 0;
        if (extra > 0) {
            valid = i + extra < size;
            if (valid) {
                // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further
                // bytes. C3 A9 becomes (3 << 6) | 0x29 = 0xE9.
                point = lead & (0x3F >> extra);
                for (std::size_t k = 1; k <= extra; ++k) {
                    unsigned char next = byte(i + k);
                    if ((next & 0xC0) != 0x80) {
                        valid = false;
                        break;
                    }
                    point = (point << 6) | (next & 0x3F);
                }
            }
            // Overlong forms, surrogates and points beyond Unicode are not valid sequences.
            static constexpr uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
            if (valid && (point < smallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))) {
                valid = false;
            }
        }
        if (!valid) {
            wide += static_cast<char16_t>(lead);
            // Only the lead is consumed, so the bytes after it are examined afresh as possible
            // leads.
            ++i;
            continue;
        }
        if (point >= 0x10000) {
            // Split into a surrogate pair: 0x1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
            point -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (point >> 10));
            wide += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            wide += static_cast<char16_t>(point);
        }
        i += extra + 1;
    }
    return wide;
}

std::optional<DisplayOrientation::Angle> PhonidRules::sensorAngle(uint16_t orientation) {
    switch (orientation) {
    case 0:
        return DisplayOrientation::Angle::Deg90;
    case 1:
        return DisplayOrientation::Angle::Deg270;
    case 2:
        return DisplayOrientation::Angle::Deg0;
    case 3:
        return DisplayOrientation::Angle::Deg180;
    default:
        return std::nullopt;
    }
}

bool PhonidRules::copyIfFits(const std::u16string& text, char16_t* buffer, int length) {
    // The sign is tested before the cast, which would turn a negative length into a huge one. A
    // 14-digit text needs a length of 15; on false the buffer is untouched.
    if (buffer == nullptr || length < 0 || static_cast<std::size_t>(length) < text.size() + 1) {
        return false;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return true;
}
