/*
 * Turns a secret text into base64 of its RSA-encrypted UTF-8 bytes. encryptForServer drives the
 * chain: it converts the text into a temporary buffer, rsaEncryptToBase64 sizes a block from the
 * modulus and has rsaEncryptBlock fill it, and the base64 text lands in the caller's output. A
 * failure at any step comes back as null or -1. The two key numbers are parsed once from the build
 * settings and shared by later calls.
 */
#include "data/protocol/CredentialCipher.h"

#include "platform/core/Base64.h"

#include <cstring>
#include <string.h>
#include <vector>

#ifndef TOLVANE_SERVER_KEY_MODULUS
#error "TOLVANE_SERVER_KEY_MODULUS must name the content server's RSA modulus (a build setting)"
#endif
#ifndef TOLVANE_SERVER_KEY_EXPONENT
#error "TOLVANE_SERVER_KEY_EXPONENT must name the content server's RSA public exponent (a build setting)"
#endif

const BigInteger& serverPublicModulus() {
    // Parsed on first use; C++ makes this initialisation thread-safe. The object is left on the
    // heap, so no exit-time destructor can remove it under a running worker.
    static const BigInteger* value = new BigInteger(BigInteger::parse(TOLVANE_SERVER_KEY_MODULUS));
    return *value;
}

const BigInteger& serverPublicExponent() {
    static const BigInteger* value = new BigInteger(BigInteger::parse(TOLVANE_SERVER_KEY_EXPONENT));
    return *value;
}

namespace {

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

int utf8Length(const char16_t* text) {
    int length = 0;
    for (const char16_t* p = text; *p != 0; ++p) {
        if (*p < 0x80) {
            length += 1;
        } else if (*p < 0x800) {
            length += 2;
        } else if (isHigh(*p) && isLow(p[1])) {
            length += 4;
            // Steps over the low half, which has been counted as part of the four bytes.
            ++p;
        } else {
            length += 3;
        }
    }
    return length;
}

int toUtf8(const char16_t* text, char* output, int size) {
    // The whole size is checked here, so put needs no bounds check; utf8Length and this loop must
    // choose the same width for a unit.
    if (size < utf8Length(text) + 1) {
        return -1;
    }
    int at = 0;
    auto put = [&](uint32_t byte) { output[at++] = static_cast<char>(byte); };
    for (const char16_t* p = text; *p != 0; ++p) {
        uint32_t cp = *p;
        if (cp < 0x80) {
            put(cp);
        } else if (cp < 0x800) {
            put(0xC0 | (cp >> 6));
            put(0x80 | (cp & 0x3F));
        } else if (isHigh(*p) && isLow(p[1])) {
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98
            // 80.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(p[1]) - 0xDC00);
            ++p;
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        } else {
            put(0xE0 | (cp >> 12));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        }
    }
    output[at] = 0;
    return at;
}

int rsaEncryptBlock(const uint8_t* message, int length, const BigInteger& modulus, const BigInteger& exponent,
                    uint8_t* output, int k) {
    const int bits = modulus.bitLength();
    if (bits == 0 || length < 0 || k != (bits + 7) / 8 || length > k) {
        return -1;
    }
    // Tests the bit of the first byte that lines up with the modulus's top bit: bit 7 for 1024
    // bits, bit 0 for 1025.
    if (length == k && ((message[0] >> ((bits - 1) % 8)) & 1) != 0) {
        return -1;
    }
    BigInteger m = BigInteger::fromBytes(length > 0 ? 1 : 0, message, length);
    // The top-bit rule alone lets a k-byte message above a modulus whose bit length is not a
    // multiple of 8 through; compare the numbers themselves.
    if (m.compare(modulus) >= 0) {
        return -1;
    }
    std::vector<uint8_t> c = m.modPow(exponent, modulus).toBytes();
    if (static_cast<int>(c.size()) > k) {
        return -1;
    }
    // The number may need fewer than k bytes; zeros in front keep the block at its fixed width.
    std::size_t padding = static_cast<std::size_t>(k) - c.size();
    std::memset(output, 0, padding);
    if (!c.empty()) {
        std::memcpy(output + padding, c.data(), c.size());
    }
    return 0;
}

char* rsaEncryptToBase64(const uint8_t* message, int length, const BigInteger& modulus, const BigInteger& exponent,
                         char* output, int size) {
    const int k = (modulus.bitLength() + 7) / 8;
    if (k == 0 || output == nullptr || size < base64EncodedLength(k) + 1) {
        return nullptr;
    }
    std::vector<uint8_t> block(static_cast<std::size_t>(k));
    if (rsaEncryptBlock(message, length, modulus, exponent, block.data(), k) != 0) {
        return nullptr;
    }
    std::memset(output, 0, static_cast<std::size_t>(size));
    base64Encode(block.data(), k, output);
    return output;
}

char* encryptForServer(const String& text, char* output, int size) {
    // A String may hold a zero of its own; the secret is the text up to it, as for any wide text.
    std::vector<char> bytes(static_cast<std::size_t>(utf8Length(text.text())) + 1);
    int length = toUtf8(text.text(), bytes.data(), static_cast<int>(bytes.size()));
    char* result = length < 0 ? nullptr
                              : rsaEncryptToBase64(reinterpret_cast<const uint8_t*>(bytes.data()), length,
                                                   serverPublicModulus(), serverPublicExponent(), output, size);
    // Runs on failure too, as result is already computed; unlike a plain memset, this wipe is not
    // optimised away.
    explicit_bzero(bytes.data(), bytes.size());
    return result;
}
