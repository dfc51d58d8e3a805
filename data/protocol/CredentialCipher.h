#pragma once
// Encrypts the secrets that travel to the content server ("epw", the account password, and
// "hash", the account-creation text) with the server's RSA public key, as base64 text.
// The scheme is the server's: the UTF-8 bytes themselves are the number encrypted (no padding),
// which is deterministic and malleable; the server decrypts exactly this, so it stays. Nothing
// here logs a secret or its encrypted form.
#include "data/protocol/BigInteger.h"
#include "platform/core/String.h"

#include <cstdint>

// The content server's public key, a build setting (TOLVANE_SERVER_KEY_MODULUS / _EXPONENT).
const BigInteger& serverPublicModulus();
const BigInteger& serverPublicExponent();

// The zero-terminated base64 text of the encrypted UTF-8 form of text in output (size bytes), or
// null when the text is too long for the key or output cannot hold the base64 text.
char* encryptForServer(const String& text, char* output, int size);

// UTF-8 length of a zero-terminated UTF-16 text: 1 byte below 0x80, 2 below 0x800, 4 for a
// surrogate pair, 3 for anything else (an unpaired surrogate half included).
int utf8Length(const char16_t* text);

// Writes the UTF-8 bytes and a terminating zero; the number of bytes before the zero, or -1 when
// output (size bytes) is too small.
int toUtf8(const char16_t* text, char* output, int size);

// Encrypts the message into a block of k = (bit length of the modulus + 7) / 8 bytes and writes
// the block's base64 text (a line feed after every 76 characters) into output, which is cleared
// first. Null when the block fails or output is smaller than the text and its zero need.
char* rsaEncryptToBase64(const uint8_t* message, int length, const BigInteger& modulus, const BigInteger& exponent,
                         char* output, int size);

// Textbook RSA of one block: 0 with the k bytes of message^exponent mod modulus right-aligned in
// output, or -1 when the message is longer than k bytes, has the modulus's top bit set at k bytes,
// or is not below the modulus.
int rsaEncryptBlock(const uint8_t* message, int length, const BigInteger& modulus, const BigInteger& exponent,
                    uint8_t* output, int k);
