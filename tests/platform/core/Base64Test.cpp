/*
 * Checks the Base64 encoder and decoder against fixed vectors, line-break rules, round trips and
 * malformed text. Two helpers turn the raw pointer-and-length calls into string-to-string
 * functions: encoding goes into a block sized by the length estimate, decoding into a small
 * growing ByteBuffer. The estimate is an upper bound, not the exact size, so the tests find the
 * real end of the output from a filler byte that Base64 text can't contain. Decoded texts are also
 * saved as fuzz seeds.
 */
#include "platform/core/Base64.h"

#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string encode(const std::string& bytes) {
    std::string out(static_cast<std::size_t>(base64EncodedLength(static_cast<int>(bytes.size()))), '\0');
    base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                 out.data());
    // The estimate may be longer than the output, as for 56 bytes (77 against 76), so the text is
    // cut at the first zero byte left from the fill.
    out.resize(out.find('\0') == std::string::npos ? out.size() : out.find('\0'));
    return out;
}

std::string decode(const std::string& text) {
    testsupport::saveFuzzSeed("base64", text);
    // Four bytes is less than most of the decoded texts need, so the decoder has to grow the
    // buffer while it writes.
    ByteBuffer buffer(4);
    base64Decode(buffer, text.data(), static_cast<int>(text.size()));
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.length()));
}

}  // namespace

TEST(Base64, EncodesTheStandardVectors) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The last row needs the explicit length 3, or the string would end before its zero byte. FF
    // FE 00 splits into the six-bit values 63, 63, 56 and 0, which gives "//4A".
    for (const Case& c : std::vector<Case>{{"", ""},
                                           {"M", "TQ=="},
                                           {"Ma", "TWE="},
                                           {"Man", "TWFu"},
                                           {"foob", "Zm9vYg=="},
                                           {"fooba", "Zm9vYmE="},
                                           {"foobar", "Zm9vYmFy"},
                                           {std::string("\xff\xfe\x00", 3), "//4A"}}) {
        EXPECT_EQ(encode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, LineFeedFollowsEverySeventySixCharactersOfWholeGroups) {
    // 57 bytes are 19 whole groups, 19 * 4 = 76 characters, and the line feed makes 77.
    std::string bytes57(57, 'x');
    std::string text = encode(bytes57);
    ASSERT_EQ(text.size(), 77u);
    EXPECT_EQ(text[76], '\n');
    EXPECT_EQ(base64EncodedLength(57), 77);

    // 56 bytes end in a padded group: 76 characters and no line feed, though the size
    // estimate leaves room for one.
    std::string text56 = encode(std::string(56, 'x'));
    EXPECT_EQ(text56.size(), 76u);
    EXPECT_EQ(text56.find('\n'), std::string::npos);
    EXPECT_EQ(base64EncodedLength(56), 77);
}

TEST(Base64, RoundTripsEveryLengthUpTo300) {
    for (int n = 0; n <= 300; ++n) {
        std::string bytes;
        for (int i = 0; i < n; ++i) {
            // The odd step 37 runs through all 256 byte values once n reaches 256, and adding n
            // shifts the pattern from one length to the next.
            bytes.push_back(static_cast<char>((i * 37 + n) & 0xFF));
        }
        // Written in full, so the estimate must cover the exact output.
        std::string out(static_cast<std::size_t>(base64EncodedLength(n)) + 1, '#');
        base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), n, out.data());
        // '#' is not a Base64 character, so the first one marks the end of the output. The extra
        // byte past the estimate keeps one there even when the estimate is exact; finding none
        // means the encoder wrote too far.
        std::size_t written = out.find('#');
        ASSERT_NE(written, std::string::npos) << n;
        std::string text = out.substr(0, written);

        int wholeGroups = n / 3;
        int characters = (n + 2) / 3 * 4;
        // Padded groups add characters but don't count towards a line feed. For n = 300 that is
        // 400 characters and 100 * 4 / 76 = 5 line feeds, 405 in all.
        EXPECT_EQ(static_cast<int>(text.size()), characters + wholeGroups * 4 / 76) << n;
        for (std::size_t at = 0; at < text.size(); ++at) {
            // A line is 76 characters and its line feed, so the feeds stand at 76, 153, 230 and so
            // on.
            EXPECT_EQ(text[at] == '\n', at % 77 == 76) << "length " << n << " at " << at;
        }
        EXPECT_LE(text.size(), static_cast<std::size_t>(base64EncodedLength(n)));
        EXPECT_EQ(decode(text), bytes) << n;
    }
}

TEST(Base64, LenientDecoderSkipsWhatItCannotUse) {
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    };
    // Padding in the fourth place of a group ends decoding; earlier padding only cuts what its own
    // group yields, and reading goes on with the next group. So "TQ=ATWFu" gives "M" and then
    // "Man", while "T===TWFu" gives nothing. D4 without its high bit is 54, the letter T. The
    // delete row is split into two literals because the F would otherwise be read as part of the
    // hex escape.
    for (const Case& c : std::vector<Case>{
             {"space inside a group", "TW E=", "Ma"},
             {"line breaks and tabs", "TW\r\nFu\tTW E=", "ManMa"},
             {"stops after a padded group", "TWE=TWFu", "Ma"},
             {"high bit masked away", "\xd4WE=", "Ma"},
             {"invalid characters skipped", "T!W#E*=", "Ma"},
             {"delete is invalid", "TW\x7f" "Fu", "Man"},
             {"incomplete group dropped", "TWFuTW", "Man"},
             {"third character padding", "TQ=A", "M"},
             {"group after third padding still read", "TQ=ATWFu", "MMan"},
             {"padding first gives nothing", "=AAATWFu", "Man"},
             {"padding second gives nothing", "T=EA", ""},
             {"early padding ending a group stops", "T===TWFu", ""},
             {"only padding", "====", ""},
             {"empty", "", ""},
         }) {
        EXPECT_EQ(decode(c.text), c.bytes) << c.name;
    }
}

TEST(Base64, DecodingAppendsToWhatTheBufferHolds) {
    ByteBuffer buffer(2);
    buffer.append('>');
    base64Decode(buffer, "TWFu", 4);
    ASSERT_EQ(buffer.length(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 4), ">Man");
    // Four bytes are held, so the capacity must have grown past 4: the decoder keeps the buffer's
    // spare byte too.
    EXPECT_LT(buffer.length(), buffer.capacity());
}
