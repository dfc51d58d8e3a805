/*
 * Tests how a credential text becomes an encrypted base64 block: UTF-16 to UTF-8, right-aligned in
 * a block as long as the modulus, raised to the public exponent, then encoded in lines. Tests
 * built on the fixture decrypt with a private key read from a file, or compare the output text
 * directly, and are skipped when that key does not match the build's public one. The last two
 * tests need no key file and check the UTF-8 conversion and the block rules on their own.
 */
#include "data/protocol/CredentialCipher.h"

#include "platform/core/Base64.h"
#include "platform/core/ByteBuffer.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <cstring>
#include <latch>
#include <string>
#include <thread>

namespace {

// The development private key of the stand-in server, which pairs with the build's default key.
class DevelopmentKey {
public:
    // A file that cannot be opened or read leaves the key null, which matchesBuildKey reports as
    // no match.
    DevelopmentKey() {
        FILE* file = std::fopen(TOLVANE_DEV_SERVER_KEY, "r");
        if (file != nullptr) {
            m_key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
            std::fclose(file);
        }
    }
    ~DevelopmentKey() { EVP_PKEY_free(m_key); }

    bool matchesBuildKey() const {
        // OpenSSL allocates the number because the pointer is null, and it is freed after its
        // bytes are copied out.
        BIGNUM* n = nullptr;
        if (m_key == nullptr || EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_N, &n) != 1) {
            return false;
        }
        std::vector<uint8_t> bytes(static_cast<std::size_t>(BN_num_bytes(n)));
        BN_bn2bin(n, bytes.data());
        BN_free(n);
        return bytes == serverPublicModulus().toBytes();
    }

    // The raw RSA decryption (no padding) of a base64 block.
    std::vector<uint8_t> decrypt(const char* base64) const {
        ByteBuffer block(256);
        base64Decode(block, base64, static_cast<int>(std::strlen(base64)));
        std::vector<uint8_t> plain(512);
        // Holds the room available before the call and the number of bytes written after it.
        std::size_t length = plain.size();
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(m_key, nullptr);
        bool ok = context != nullptr && EVP_PKEY_decrypt_init(context) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(context, RSA_NO_PADDING) == 1 &&
                  EVP_PKEY_decrypt(context, plain.data(), &length, block.data(),
                                   static_cast<std::size_t>(block.length())) == 1;
        EVP_PKEY_CTX_free(context);
        plain.resize(ok ? length : 0);
        return plain;
    }

private:
    EVP_PKEY* m_key = nullptr;
};

class CredentialCipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_key.matchesBuildKey()) {
            // A skip raised in SetUp also keeps the test body from running.
            GTEST_SKIP() << "the build's server key is not the development key";
        }
    }

    static std::vector<uint8_t> rightAligned(const std::string& utf8) {
        // The text may be at most 128 bytes long, as the unsigned subtraction would wrap for a
        // longer one.
        std::vector<uint8_t> block(128 - utf8.size(), 0);
        block.insert(block.end(), utf8.begin(), utf8.end());
        return block;
    }

    DevelopmentKey m_key;
};

TEST_F(CredentialCipherTest, TheServerKeyIsTheDevelopmentKeyOfTheStandInServer) {
    // 1024 bits make blocks of 128 bytes, the size the other tests rely on.
    EXPECT_EQ(serverPublicModulus().bitLength(), 1024);
    EXPECT_EQ(serverPublicExponent(), BigInteger::valueOf(17));
    EXPECT_GE(serverPublicModulus().montgomeryInverse(), 0);
}

TEST_F(CredentialCipherTest, ThePrivateKeyRecoversTheUtf8TextRightAligned) {
    struct Case {
        const char16_t* text;
        std::string utf8;
    };
    const std::u16string ascii127(127, u'p');
    const std::u16string ascii128(128, u'q');
    // The longest text fills all 128 bytes. It is accepted because "q" is 0x71, whose top bit is
    // clear, which keeps the block below the modulus.
    const Case cases[] = {
        {u"", ""},
        {u"\u00e9", "\xC3\xA9"},
        {u"pass\u00e9word", "pass\xC3\xA9word"},
        {u"\u20ac", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {ascii127.c_str(), std::string(127, 'p')},
        {ascii128.c_str(), std::string(128, 'q')},
    };
    for (const Case& c : cases) {
        char output[1024];
        // Success is reported by returning the caller's own buffer, failure by null.
        ASSERT_EQ(encryptForServer(String(c.text), output, sizeof output), output) << c.utf8;
        EXPECT_EQ(m_key.decrypt(output), rightAligned(c.utf8)) << c.utf8;
    }
}

TEST_F(CredentialCipherTest, AnEmptyTextGivesTheFixedTextOfAZeroBlock) {
    char output[1024];
    // The filler makes bytes that the call left untouched visible in the loop below.
    std::memset(output, 'x', sizeof output);
    ASSERT_NE(encryptForServer(String(), output, sizeof output), nullptr);
    // A zero block stays zero when raised to a power. Its 128 bytes encode to 172 characters,
    // split after every 76, and the two line breaks bring the length to 174.
    std::string expected = std::string(76, 'A') + "\n" + std::string(76, 'A') + "\n" + std::string(16, 'A') + "AAA=";
    EXPECT_EQ(std::string(output), expected);
    EXPECT_EQ(expected.size(), 174u);
    for (std::size_t i = expected.size(); i < sizeof output; ++i) {
        ASSERT_EQ(output[i], 0) << "byte " << i << " was not cleared";
    }
}

TEST_F(CredentialCipherTest, TextsTooLongForTheKeyGiveNoResult) {
    const std::u16string ascii129(129, u'a');
    // 128 bytes whose first byte has the top bit set: one two-byte character and 126 ASCII ones.
    const std::u16string topBit = u"\u00e9" + std::u16string(126, u'a');
    const std::u16string longWide(43, u'\u20ac');  // 129 bytes
    // The three texts take 129, 128 and 129 bytes. The second has the right length but starts with
    // 0xC3, so it fails on its value instead.
    for (const std::u16string& text : {ascii129, topBit, longWide}) {
        char output[1024] = {};
        EXPECT_EQ(encryptForServer(String(text.c_str()), output, sizeof output), nullptr) << text.size();
    }
}

TEST_F(CredentialCipherTest, DifferentTextsGiveDifferentBlocks) {
    char first[1024];
    char second[1024];
    ASSERT_NE(encryptForServer(String(u"a"), first, sizeof first), nullptr);
    ASSERT_NE(encryptForServer(String(u"b"), second, sizeof second), nullptr);
    EXPECT_STRNE(first, second);
    // Encrypting "a" again after "b" must give the first result, so the outcome depends on the
    // text alone.
    ASSERT_NE(encryptForServer(String(u"a"), second, sizeof second), nullptr);
    EXPECT_STREQ(first, second);
}

TEST_F(CredentialCipherTest, AnOutputBufferSmallerThanTheTextNeedsIsRefused) {
    // 174 characters and the terminating zero need 175 bytes, so a size of 174 is refused though
    // the characters alone would fit.
    char output[175];
    EXPECT_EQ(encryptForServer(String(u"secret"), output, 174), nullptr);
    EXPECT_EQ(encryptForServer(String(u"secret"), output, 175), output);
    EXPECT_EQ(std::strlen(output), 174u);
}

TEST_F(CredentialCipherTest, TwoThreadsEncryptAtOnce) {
    std::latch start(2);
    std::string results[2];
    auto work = [&](int index, const char16_t* text) {
        // Holds both threads until the other has arrived, so that their rounds overlap.
        start.arrive_and_wait();
        for (int round = 0; round < 20; ++round) {
            char output[1024];
            if (encryptForServer(String(text), output, sizeof output) == nullptr) {
                return;
            }
            // The threads write to separate elements, and the results are read after both joins,
            // so no lock is needed.
            results[index] = output;
        }
    };
    std::thread first(work, 0, u"first secret");
    std::thread second(work, 1, u"second secret");
    first.join();
    second.join();
    EXPECT_EQ(m_key.decrypt(results[0].c_str()), rightAligned("first secret"));
    EXPECT_EQ(m_key.decrypt(results[1].c_str()), rightAligned("second secret"));
}

TEST(CredentialCipher, Utf8LengthsAndConversion) {
    struct Case {
        std::u16string text;
        std::string utf8;
    };
    // Covers the limits between lengths: U+07FF is the last two-byte character and U+0800 the
    // first of three bytes. A surrogate pair becomes one character of four bytes.
    const Case cases[] = {
        {u"", ""},
        {u"a", "a"},
        {u"\u00e9", "\xC3\xA9"},
        {u"\u07ff\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {u"\uffff", "\xEF\xBF\xBF"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // Unpaired halves are written one by one, three bytes each.
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xED\xA0\x80x"},
        {std::u16string(1, char16_t(0xDC00)), "\xED\xB0\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Length(c.text.c_str()), static_cast<int>(c.utf8.size()));
        char output[16];
        // The size passed in must include the terminating zero, while the returned count leaves it
        // out. One byte less gives -1, even for the empty text.
        ASSERT_EQ(toUtf8(c.text.c_str(), output, static_cast<int>(c.utf8.size()) + 1), static_cast<int>(c.utf8.size()));
        EXPECT_EQ(std::string(output), c.utf8);
        EXPECT_EQ(toUtf8(c.text.c_str(), output, static_cast<int>(c.utf8.size())), -1);
    }
}

TEST(CredentialCipher, BlocksAtOrAboveTheModulusAreRefused) {
    // 20 bits, so blocks are 3 bytes and the top bit of the modulus is bit 3 of the first byte.
    BigInteger modulus = BigInteger::parse("1000003");
    BigInteger exponent = BigInteger::valueOf(3);
    uint8_t out[3];
    // 0x080000 is 524288, which is below 1000003 but is refused because it has the modulus's top
    // bit set.
    const uint8_t topBitSet[] = {0x08, 0x00, 0x00};
    EXPECT_EQ(rsaEncryptBlock(topBitSet, 3, modulus, exponent, out, 3), -1);
    // Bits above the modulus's top bit slip past the top-bit rule; the numbers are compared.
    const uint8_t aboveTopBit[] = {0xF0, 0x00, 0x00};
    // 0xF0 has bit 3 clear, yet 0xF00000 is 15728640 and exceeds the modulus.
    EXPECT_EQ(rsaEncryptBlock(aboveTopBit, 3, modulus, exponent, out, 3), -1);
    const uint8_t equal[] = {0x0F, 0x42, 0x43};  // 1000003
    EXPECT_EQ(rsaEncryptBlock(equal, 3, modulus, exponent, out, 3), -1);
    // The largest block that passes, with every bit below the modulus's top bit set.
    const uint8_t below[] = {0x07, 0xFF, 0xFF};  // 524287
    ASSERT_EQ(rsaEncryptBlock(below, 3, modulus, exponent, out, 3), 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0x0D, 0xF4, 0xA8}));  // 524287^3 mod n
    // One byte more than the three-byte block allows.
    const uint8_t four[] = {1, 2, 3, 4};
    EXPECT_EQ(rsaEncryptBlock(four, 4, modulus, exponent, out, 3), -1);
}

}  // namespace
