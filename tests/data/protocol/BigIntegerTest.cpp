/*
 * Checks the big-integer arithmetic against OpenSSL, which serves as an independent oracle. Values
 * under test are turned into BIGNUMs through their bytes and sign and compared as decimal text, so
 * a wrong result cannot be hidden by the class's own comparison. Fixed tables cover parsing, byte
 * conversion and 64-bit limits, while modular powers are tried on chosen edge cases and on
 * pseudo-random operands. The last test covers the sharing of word storage between copies.
 */
#include "data/protocol/BigInteger.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <climits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

// The bytes are the magnitude, most significant first, so the sign has to be set separately. Zero
// gives no bytes and becomes a BIGNUM of zero.
BnPtr toBn(const BigInteger& value) {
    std::vector<uint8_t> bytes = value.toBytes();
    BnPtr bn(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr), &BN_free);
    BN_set_negative(bn.get(), value.sign() < 0 ? 1 : 0);
    return bn;
}

std::string decimal(const BigInteger& value) {
    BnPtr bn = toBn(value);
    // BN_bn2dec allocates the text, which must be released with OPENSSL_free, hence the copy into
    // a string first.
    char* text = BN_bn2dec(bn.get());
    std::string result(text);
    OPENSSL_free(text);
    return result;
}

std::string oracleModPow(const std::string& base, const std::string& exponent, const std::string& modulus) {
    // BN_dec2bn allocates a new number when the pointer it gets is null, so these must start as
    // null and be freed below.
    BIGNUM* b = nullptr;
    BIGNUM* e = nullptr;
    BIGNUM* m = nullptr;
    BN_dec2bn(&b, base.c_str());
    BN_dec2bn(&e, exponent.c_str());
    BN_dec2bn(&m, modulus.c_str());
    BnPtr r(BN_new(), &BN_free);
    BN_CTX* context = BN_CTX_new();
    EXPECT_EQ(BN_mod_exp(r.get(), b, e, m, context), 1);
    BN_CTX_free(context);
    BN_free(b);
    BN_free(e);
    BN_free(m);
    char* text = BN_bn2dec(r.get());
    std::string result(text);
    OPENSSL_free(text);
    return result;
}

// Returns a number of exactly the given bit length, as the top bit is forced to one. A one-bit
// number has to be asked for as odd, because clearing its lowest bit would turn it into zero.
std::string randomDecimal(std::mt19937_64& random, int bits, bool odd) {
    BnPtr bn(BN_new(), &BN_free);
    std::vector<uint8_t> bytes(static_cast<std::size_t>((bits + 7) / 8));
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    // Unused bits in the first byte. For 33 bits there are 5 bytes and 7 spare bits, so the mask
    // is 0x01 and the forced top bit is 0x01 too.
    int spare = static_cast<int>(bytes.size()) * 8 - bits;
    bytes[0] = static_cast<uint8_t>(bytes[0] & (0xFF >> spare));
    bytes[0] = static_cast<uint8_t>(bytes[0] | (0x80 >> spare));
    bytes.back() = static_cast<uint8_t>(odd ? (bytes.back() | 1) : (bytes.back() & 0xFE));
    BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), bn.get());
    char* text = BN_bn2dec(bn.get());
    std::string result(text);
    OPENSSL_free(text);
    return result;
}

TEST(BigInteger, ParsesSignsLeadingZerosAndStopsAtTheFirstOtherCharacter) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Text without digits parses as zero. The large values cross word limits: 4294967296 is 2^32
    // and needs a second 32-bit word, 18446744073709551616 is 2^64 and needs a third.
    const Case cases[] = {
        {"0", "0"},
        {"", "0"},
        {"-", "0"},
        {"+000", "0"},
        {"-0", "0"},
        {"007", "7"},
        {"-12", "-12"},
        {"12abc", "12"},
        {"4294967296", "4294967296"},
        {"18446744073709551616", "18446744073709551616"},
        {"-340282366920938463463374607431768211455", "-340282366920938463463374607431768211455"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal(BigInteger::parse(c.text)), c.value) << c.text;
    }
    // Zero has sign 0 whatever sign was written, so there is a single form of it to compare.
    EXPECT_EQ(BigInteger::parse("-0").sign(), 0);
    EXPECT_THROW(BigInteger::parse("12", 16), std::invalid_argument);
}

TEST(BigInteger, BytesRoundTripAndLeadingZerosAreDropped) {
    const uint8_t bytes[] = {0, 0, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF};
    BigInteger value = BigInteger::fromBytes(1, bytes, sizeof bytes);
    EXPECT_EQ(value.toBytes(), (std::vector<uint8_t>{0x01, 0, 0, 0, 0, 0xFF}));
    // Six bytes remain after the two leading zeros. The first of them is 0x01, giving 5 * 8 + 1 =
    // 41 bits, which take two words.
    EXPECT_EQ(value.bitLength(), 41);
    EXPECT_EQ(value.magnitude().count(), 2);
    // The first two bytes are both zero, so the value is zero and the sign passed in is dropped.
    EXPECT_EQ(BigInteger::fromBytes(1, bytes, 2).sign(), 0);
    EXPECT_TRUE(BigInteger::fromBytes(1, nullptr, 0).toBytes().empty());
    EXPECT_THROW(BigInteger::fromBytes(2, bytes, 3), std::invalid_argument);
    EXPECT_THROW(BigInteger::fromBytes(-2, bytes, 3), std::invalid_argument);
}

TEST(BigInteger, ValueOfCoversTheWholeSixtyFourBitRange) {
    EXPECT_EQ(decimal(BigInteger::valueOf(0)), "0");
    EXPECT_EQ(decimal(BigInteger::valueOf(-1)), "-1");
    EXPECT_EQ(decimal(BigInteger::valueOf(LLONG_MAX)), "9223372036854775807");
    // The magnitude 2^63 does not fit in a signed 64-bit integer, so this value cannot be handled
    // by simply negating it.
    EXPECT_EQ(decimal(BigInteger::valueOf(LLONG_MIN)), "-9223372036854775808");
    EXPECT_EQ(BigInteger::valueOf(1), BigInteger::one());
    EXPECT_EQ(BigInteger::valueOf(0), BigInteger::zero());
    EXPECT_LT(BigInteger::valueOf(-5).compare(BigInteger::valueOf(3)), 0);
    // Between two negative numbers the larger magnitude is the smaller value.
    EXPECT_GT(BigInteger::valueOf(-3).compare(BigInteger::valueOf(-5)), 0);
}

TEST(BigInteger, MontgomeryConstantMakesTheLowWordMinusOne) {
    for (const char* text : {"1", "3", "4294967295", "4294967297", "1000000000000000000000000000007"}) {
        BigInteger m = BigInteger::parse(text);
        uint32_t low = m.littleWords()[0];
        int64_t constant = m.montgomeryInverse();
        ASSERT_GE(constant, 0) << text;
        // The product is taken modulo 2^32. For 3 the constant is 0x55555555, since three times
        // that is 0xFFFFFFFF.
        EXPECT_EQ(static_cast<uint32_t>(low * static_cast<uint32_t>(constant)), 0xFFFFFFFFu) << text;
    }
    // An even low word has no inverse modulo 2^32, which is reported as -1. The 64-bit result
    // keeps this apart from the valid constant 4294967295 that modulus 1 yields.
    EXPECT_EQ(BigInteger::parse("4294967296").montgomeryInverse(), -1);
    EXPECT_EQ(BigInteger::parse("10").montgomeryInverse(), -1);
}

TEST(BigInteger, ModPowAgreesWithOpenSslOnEdgeCases) {
    const std::string big = "179769313486231590772930519078902473361797697894230657273430081157732675805500963132708"
                            "477322407536021120113879871393357658789768814416622492847430639474124377767893424865485"
                            "276302219601246094119453082952085005768838150682342462881473913110540827237163350510684"
                            "586298239947245938479716304835356329624224137217";
    struct Case {
        const char* base;
        const char* exponent;
        const char* modulus;
    };
    // Includes a zero exponent with a zero base, and modulus 1, where the only possible remainder
    // is 0.
    const Case cases[] = {
        {"5", "0", "7"},
        {"0", "0", "7"},
        {"0", "5", "7"},
        {"5", "1", "7"},
        {"5", "3", "1"},
        {"12", "3", "7"},            // base above the modulus
        {"123456789", "2", "1000"},  // even modulus
        {"3", "100", "4294967296"},  // a power of two
        {"2", "65537", "4294967295"},
        {"99999999999999999999", "12345", "18446744073709551615"},
        {"18446744073709551617", "3", "18446744073709551616"},
    };
    for (const Case& c : cases) {
        BigInteger result = BigInteger::parse(c.base).modPow(BigInteger::parse(c.exponent), BigInteger::parse(c.modulus));
        EXPECT_EQ(decimal(result), oracleModPow(c.base, c.exponent, c.modulus))
            << c.base << "^" << c.exponent << " mod " << c.modulus;
    }
    BigInteger modulus = BigInteger::parse(big.c_str());
    EXPECT_EQ(decimal(BigInteger::parse("7").modPow(BigInteger::parse("65537"), modulus)), oracleModPow("7", "65537", big));
    // The result is never negative here: (-7)^3 = -343 leaves -3, which is brought up to 7 by
    // adding 10.
    EXPECT_EQ(decimal(BigInteger::parse("-7").modPow(BigInteger::parse("3"), BigInteger::parse("10"))), "7");
    EXPECT_THROW(BigInteger::one().modPow(BigInteger::one(), BigInteger::zero()), std::invalid_argument);
    EXPECT_THROW(BigInteger::one().modPow(BigInteger::valueOf(-1), BigInteger::valueOf(7)), std::invalid_argument);
}

TEST(BigInteger, ModPowAgreesWithOpenSslOnRandomOperands) {
    // The fixed seed makes a failure repeatable, because the standard defines this generator's
    // sequence.
    std::mt19937_64 random(20240611);
    // Several sizes sit just below, on and just above a multiple of 32 bits, where the number of
    // words changes.
    const int sizes[] = {31, 32, 33, 63, 64, 65, 96, 127, 160, 255, 512, 1023, 1024, 1025, 2048};
    for (int bits : sizes) {
        for (bool odd : {true, false}) {
            std::string modulus = randomDecimal(random, bits, odd);
            // With 17 more bits than the modulus the base is always larger than it, so it has to
            // be reduced.
            std::string base = randomDecimal(random, bits + 17, random() % 2 == 0);
            std::string exponent = randomDecimal(random, 1 + static_cast<int>(random() % 96), true);
            BigInteger ours = BigInteger::parse(base.c_str())
                                  .modPow(BigInteger::parse(exponent.c_str()), BigInteger::parse(modulus.c_str()));
            EXPECT_EQ(decimal(ours), oracleModPow(base, exponent, modulus)) << bits << (odd ? " odd" : " even");
        }
    }
}

TEST(BigInteger, CopiesShareWordsUntilOneIsChanged) {
    BigInteger value = BigInteger::parse("123456789012345678901234567890");
    BigInteger copy = value;
    EXPECT_EQ(copy.magnitude().words(), value.magnitude().words());
    EXPECT_TRUE(value.magnitude().isShared());
    WordArray words = value.magnitude();
    // Asking for writable words gives this array its own storage first. Were the write made in the
    // shared words, value and copy would both change.
    words.mutableWords()[0] = 0;
    EXPECT_NE(words.words(), value.magnitude().words());
    EXPECT_EQ(copy, value);
}

}  // namespace
