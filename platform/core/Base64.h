#pragma once
// base64 of the standard alphabet: encrypted password fields going to the server are encoded, and
// images and ad data coming from it are decoded. The decoder is lenient by design: white space
// and stray characters are skipped, and a group cut short at the end is dropped.
#include "platform/core/ByteBuffer.h"

#include <cstdint>

// The output size for n input bytes, line feeds included: 4 * ceil(n / 3) + (4 * ceil(n / 3)) / 76.
// Never less than what base64Encode writes.
int base64EncodedLength(int n);

// Writes the encoding of n bytes into out (no terminating zero) and returns out. A line feed
// follows every 76 characters made of whole groups; none follows the final padded group.
char* base64Encode(const std::uint8_t* bytes, int n, char* out);

// Appends the bytes decoded from n characters of text to buffer. Each character counts by its
// low 7 bits; decoding ends after a group whose last character is "=".
void base64Decode(ByteBuffer& buffer, const char* text, int n);
