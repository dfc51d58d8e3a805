/*
 * Turns bytes into base64 text and back, three bytes against four characters. Both directions rest
 * on alphabet, from which decodeTable is filled at compile time. The encoder writes into space the
 * caller has sized with base64EncodedLength, while the decoder gathers four kept characters in
 * group and appends up to three bytes to the ByteBuffer.
 */
#include "platform/core/Base64.h"

#include <array>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The three markers are negative, so a sign test tells them from the values 0 to 63.
constexpr std::int8_t Padding = -1;
constexpr std::int8_t WhiteSpace = -5;
constexpr std::int8_t Invalid = -9;

constexpr std::array<std::int8_t, 128> decodeTable = [] {
    std::array<std::int8_t, 128> table{};
    table.fill(Invalid);
    for (int value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(alphabet[value])] = static_cast<std::int8_t>(value);
    }
    table['='] = Padding;
    for (char space : {'\t', '\n', '\r', ' '}) {
        table[static_cast<unsigned char>(space)] = WhiteSpace;
    }
    return table;
}();

}  // namespace

int base64EncodedLength(int n) {
    if (n <= 0) {
        return 0;
    }
    // 58 bytes give 80 characters and 80 / 76 = 1 line feed, 81 in all. 56 bytes give 76 + 1 = 77,
    // one more than is written, because their last group is padded.
    long long characters = (static_cast<long long>(n) + 2) / 3 * 4;
    return static_cast<int>(characters + characters / 76);
}

char* base64Encode(const std::uint8_t* bytes, int n, char* out) {
    char* cursor = out;
    int onLine = 0;
    int i = 0;
    for (; n - i >= 3; i += 3) {
        // The bytes 77, 97, 110 split into the 6-bit values 19, 22, 5, 46, written "TWFu".
        unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        *cursor++ = alphabet[b0 >> 2];
        *cursor++ = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *cursor++ = alphabet[((b1 & 15) << 2) | (b2 >> 6)];
        *cursor++ = alphabet[b2 & 63];
        onLine += 4;
        if (onLine == 76) {
            *cursor++ = '\n';
            onLine = 0;
        }
    }
    int left = n - i;
    if (left == 1) {
        // One byte fills two characters, the second padded with zero bits: 77 gives 19 and 16,
        // "TQ==".
        unsigned b0 = bytes[i];
        *cursor++ = alphabet[b0 >> 2];
        *cursor++ = alphabet[(b0 & 3) << 4];
        *cursor++ = '=';
        *cursor++ = '=';
    } else if (left == 2) {
        unsigned b0 = bytes[i], b1 = bytes[i + 1];
        *cursor++ = alphabet[b0 >> 2];
        *cursor++ = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *cursor++ = alphabet[(b1 & 15) << 2];
        *cursor++ = '=';
    }
    return out;
}

void base64Decode(ByteBuffer& buffer, const char* text, int n) {
    std::int8_t group[4];
    int filled = 0;
    for (int i = 0; i < n; ++i) {
        // The mask keeps the index inside the 128 entries.
        std::int8_t value = decodeTable[static_cast<unsigned char>(text[i]) & 0x7F];
        if (value == WhiteSpace || value == Invalid) {
            continue;
        }
        group[filled++] = value;
        if (filled < 4) {
            continue;
        }
        filled = 0;
        // A "=" among the first two characters leaves less than one byte of data: the group
        // gives nothing (and no negative value is ever shifted).
        if (group[0] >= 0 && group[1] >= 0) {
            // "TQ==" gives 19 and 16, so 19 << 2 | 16 >> 4 = 77 is the only byte.
            unsigned c0 = static_cast<unsigned>(group[0]);
            unsigned c1 = static_cast<unsigned>(group[1]);
            buffer.append(static_cast<std::uint8_t>((c0 << 2) | (c1 >> 4)));
            if (group[2] != Padding) {
                unsigned c2 = static_cast<unsigned>(group[2]);
                buffer.append(static_cast<std::uint8_t>(((c1 & 15) << 4) | (c2 >> 2)));
                if (group[3] != Padding) {
                    unsigned c3 = static_cast<unsigned>(group[3]);
                    buffer.append(static_cast<std::uint8_t>(((c2 & 3) << 6) | c3));
                }
            }
        }
        if (group[3] == Padding) {
            return;
        }
    }
}
