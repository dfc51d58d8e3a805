#pragma once
// Arbitrary-precision integers for the credential cipher: decimal parsing, big-endian bytes and
// modular exponentiation (Montgomery multiplication for odd moduli). A BigInteger never changes
// after it is made, and its bit length and Montgomery constant are worked out when it is made, so
// one value (the server key) may be read by any number of threads at once.
#include "data/protocol/WordArray.h"

#include <cstdint>
#include <vector>

class BigInteger {
public:
    // Zero.
    BigInteger() noexcept;

    // Optional "-" or "+", then decimal digits up to the first other character; leading zeros are
    // skipped and no digit gives 0. Only radix 10 is known (another throws std::invalid_argument).
    static BigInteger parse(const char* text, int radix = 10);
    // sign -1, 0 or 1 and the big-endian magnitude; leading zero bytes are dropped. Any other sign,
    // or sign 0 with a magnitude that is not zero, throws std::invalid_argument.
    static BigInteger fromBytes(int sign, const uint8_t* bytes, int count);
    static BigInteger valueOf(int64_t value);

    static const BigInteger& one();
    static const BigInteger& zero();

    int sign() const noexcept { return m_sign; }
    const WordArray& magnitude() const noexcept { return m_magnitude; }
    // The magnitude's big-endian bytes without leading zeros (none for zero).
    std::vector<uint8_t> toBytes() const;
    int bitLength() const noexcept { return m_bitLength; }
    // For an odd number m: the constant c with m0 * c = -1 modulo 2^32 (m0 its lowest word);
    // -1 for an even number.
    int64_t montgomeryInverse() const noexcept { return m_montgomery; }

    // this^exponent mod modulus, from 0 to modulus - 1. A modulus below 1 or a negative exponent
    // throws std::invalid_argument.
    BigInteger modPow(const BigInteger& exponent, const BigInteger& modulus) const;

    // Compares values (sign included): -1, 0 or 1.
    int compare(const BigInteger& other) const noexcept;
    bool operator==(const BigInteger& other) const noexcept { return compare(other) == 0; }

    // Builds from least-significant-first words; drops leading zeros (used by the arithmetic).
    static BigInteger fromLittleWords(int sign, const std::vector<uint32_t>& words);
    std::vector<uint32_t> littleWords() const;

private:
    BigInteger(int sign, WordArray magnitude);

    int32_t m_sign = 0;
    WordArray m_magnitude;
    int32_t m_bitLength = 0;
    int64_t m_montgomery = -1;
};
