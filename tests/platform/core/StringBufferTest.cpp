/*
 * Pins down the growable UTF-16 buffer: its exact growth steps, its edits, and its conversions
 * from and to UTF-8, URL encoding and narrow text. The buffer keeps a zero after its last
 * character, and its length, not that zero, decides where the text ends, so zeros may occur
 * inside. Many tests pass the buffer a pointer into its own text, which must still be read
 * correctly when the edit moves or reallocates the characters. Expected capacities are exact
 * numbers, so a change to the growth rule fails here even if the text stays right.
 */
#include "platform/core/StringBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/core/Utf8.h"
#include "resources/Resources.h"
#include "tests/support/FuzzSeeds.h"

namespace {

// Goes by the stored length, so a zero inside the text takes part in the comparison instead of
// ending it.
std::u16string chars(const StringBuffer& b) {
    return std::u16string(b.text(), static_cast<size_t>(b.length()));
}

std::u16string chars(const String& s) {
    return std::u16string(s.text(), static_cast<size_t>(s.length()));
}

TEST(StringBuffer, InitialCapacities) {
    // Capacity counts the terminator's slot too, which is why 0 and -5 are raised to 1. A buffer
    // made from text gets 16 slots beyond its length: 5 + 16 = 21.
    EXPECT_EQ(StringBuffer().capacity(), 64);
    EXPECT_EQ(StringBuffer(10).capacity(), 10);
    EXPECT_EQ(StringBuffer(0).capacity(), 1);
    EXPECT_EQ(StringBuffer(-5).capacity(), 1);
    EXPECT_EQ(StringBuffer(u"hello").capacity(), 21);
    EXPECT_EQ(StringBuffer(String(u"hello")).capacity(), 21);
    EXPECT_EQ(chars(StringBuffer(u"hello")), u"hello");

    StringBuffer big(200);
    big.append(std::u16string(100, u'x').c_str());
    StringBuffer copy(big);
    EXPECT_EQ(copy.length(), 100);
    // The copy needs 100 characters and a terminator, 101 slots, which gives 102 * 5 / 4 = 127.
    // The 200 slots of the source are not taken over.
    EXPECT_EQ(copy.capacity(), (101 + 1) * 5 / 4);  // starts at 64 and grows for the copy
    StringBuffer small(u"ab");
    StringBuffer smallCopy(small);
    EXPECT_EQ(smallCopy.capacity(), 64);
}

TEST(StringBuffer, GrowsByAQuarterOfWhatIsNeeded) {
    StringBuffer b;
    // 63 characters and the terminator fill the 64 slots exactly, so nothing has grown yet. The
    // next request for 65 gives 66 * 5 / 4 = 82, rounded down.
    for (int i = 0; i < 63; ++i) {
        b.append(u'x');
    }
    EXPECT_EQ(b.capacity(), 64);
    b.append(u'x');  // the 64th character asks for 63 + 2 = 65 slots
    EXPECT_EQ(b.capacity(), 82);
    EXPECT_EQ(b.length(), 64);

    // Appending k characters asks for length + k + 1, one character for length + 2.
    StringBuffer s(5);
    // Four characters ask for 0 + 4 + 1 = 5 slots and just fit. The single one then asks for 4 + 2
    // = 6 and gives 8; the last five ask for 5 + 5 + 1 = 11 and give 15.
    s.append(u"abcd");
    EXPECT_EQ(s.capacity(), 5);
    s.append(u'e');
    EXPECT_EQ(s.capacity(), (6 + 1) * 5 / 4);
    s.append(u"fghij");
    EXPECT_EQ(s.capacity(), (11 + 1) * 5 / 4);
    EXPECT_EQ(chars(s), u"abcdefghij");
    // A request below the present capacity neither grows nor shrinks the buffer.
    s.ensureCapacity(10);
    EXPECT_EQ(s.capacity(), 15);
}

TEST(StringBuffer, AppendsTextOfEveryKind) {
    StringBuffer b(2);
    b.append(u'a');
    b.append(String(u"bc"));
    b.append(u"de");
    b.append("fgh", 2);
    b.append("ij");
    // The casts choose the overload, as a bare nullptr would fit several. A null text appends
    // nothing.
    b.append(static_cast<const char16_t*>(nullptr));
    b.append(static_cast<const char*>(nullptr));
    EXPECT_EQ(chars(b), u"abcdefgij");
    EXPECT_EQ(b.text()[b.length()], 0);
    // The source is the 8 characters from index 1, and the result needs 9 + 8 + 1 = 18 slots. The
    // old characters must stay readable until they are copied, and the end of the source must be
    // found before its terminator is overwritten.
    b.append(b.text() + 1);  // its own characters, while growing
    EXPECT_EQ(chars(b), u"abcdefgijbcdefgij");
}

TEST(StringBuffer, AppendsNumbers) {
    // Each case holds a function because the type of the argument selects the overload under test.
    // The minimum values matter because their magnitude does not fit the signed type, so plain
    // negation would overflow. Doubles with a whole value are written without a point or exponent.
    struct Case {
        std::u16string expected;
        void (*append)(StringBuffer&);
    } cases[] = {
        {u"0", [](StringBuffer& b) { b.append(int32_t{0}); }},
        {u"-42", [](StringBuffer& b) { b.append(int32_t{-42}); }},
        {u"2147483647", [](StringBuffer& b) { b.append(INT32_MAX); }},
        {u"-2147483648", [](StringBuffer& b) { b.append(INT32_MIN); }},
        {u"9223372036854775807", [](StringBuffer& b) { b.append(INT64_MAX); }},
        {u"-9223372036854775808", [](StringBuffer& b) { b.append(INT64_MIN); }},
        {u"1234567890123", [](StringBuffer& b) { b.append(int64_t{1234567890123}); }},
        {u"250", [](StringBuffer& b) { b.append(250.0); }},
        {u"-1", [](StringBuffer& b) { b.append(-1.0); }},
        {u"0", [](StringBuffer& b) { b.append(0.0); }},
        {u"1234567890123", [](StringBuffer& b) { b.append(1234567890123.0); }},
        {u"4294967295", [](StringBuffer& b) { b.append(4294967295.0); }},
    };
    for (const Case& c : cases) {
        // One slot has room for the terminator only, so each number has to make the buffer grow.
        StringBuffer b(1);
        c.append(b);
        EXPECT_EQ(chars(b), c.expected);
    }
    StringBuffer huge;
    // 1e308 is a 1 followed by 308 digits, all of which are written out; a small fixed digit array
    // would not hold them.
    huge.append(1e308);
    EXPECT_EQ(huge.length(), 309);
}

TEST(StringBuffer, AppendsResourceTexts) {
    StringBuffer b;
    b.appendResource(-3);  // no such id: nothing
    EXPECT_EQ(b.length(), 0);
    // The expected text comes from the table itself, so the test does not depend on its contents
    // and passes when it is empty.
    int count = 0;
    const resources::StringEntry* table = resources::stringTable(&count);
    if (count > 0) {
        b.appendResource(table[0].id);
        EXPECT_EQ(chars(b), std::u16string(table[0].text, static_cast<size_t>(table[0].length)));
    }
}

// Letters, digits and the four marks . - _ * stay as they are and a space becomes a plus. Any
// other character becomes its UTF-8 bytes, each as a percent sign and two lower-case hex digits:
// U+00E9 is C3 A9, hence %c3%a9.
TEST(StringBuffer, UrlEncodesAsUtf8) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {u"a b~", u"a+b%7e"},
        {u"\u20AC", u"%e2%82%ac"},
        {u"*", u"*"},
        {u"AZaz09.-_*", u"AZaz09.-_*"},
        {u"\u00E9", u"%c3%a9"},
        {u"\n/&=?", u"%0a%2f%26%3d%3f"},
        {u"\u07FF\u0800", u"%df%bf%e0%a0%80"},
        {u"\U0001F600", u"%f0%9f%98%80"},                     // a surrogate pair is one character
        {u"\U0010FFFF", u"%f4%8f%bf%bf"},
        {std::u16string(1, u'\xD83D') + u"x", u"%ed%a0%bdx"},  // a lone high surrogate
        {std::u16string(1, u'\xDE00'), u"%ed%b8%80"},          // a lone low surrogate
        {std::u16string(1, u'\xDE00') + u'\xD83D', u"%ed%b8%80%ed%a0%bd"},
        {std::u16string(1, u'\0') + u"a", u"%00a"},
    };
    for (const Case& c : cases) {
        StringBuffer b;
        // The leading sign shows that encoding appends to the text already there and leaves that
        // text unencoded.
        b.append(u"=");
        // The length is passed explicitly because one case starts with a zero character, at which
        // a pointer-only constructor would stop.
        b.appendUrlEncoded(String::fromChars(c.text.data(), static_cast<int>(c.text.size())));
        EXPECT_EQ(chars(b), u"=" + c.expected);
        std::string utf8 = toUtf8(String::fromChars(c.text.data(), static_cast<int>(c.text.size())));
        testsupport::saveFuzzSeed("utf8", utf8);
    }
}

// A std::string built from a bare literal ends at the first zero byte, so the case with a zero
// inside gives its length of 3 explicitly.
struct Utf8Case {
    std::string bytes;
    std::u16string expected;
};

// Each ill-formed sequence is one U+FFFD (written \uFFFD below) and decoding goes on after it.
const Utf8Case utf8Cases[] = {
    {"\x41\xE2\x82\xAC\x42", u"A\u20ACB"},
    {"\x41\xC3\x28\x42", u"A\uFFFD(B"},             // a lead byte without its continuation
    {"\x41\xE2\x28\xAC\x42", u"A\uFFFD(\uFFFDB"},  // the stray continuation after it too
    {"\x41\xE2\x82", u"A\uFFFD"},                    // a form cut short by the end: one U+FFFD
    {"\x41\xC3", u"A\uFFFD"},
    {"\x41\xF0\x9F\x98", u"A\uFFFD"},
    {"\x41\x80\x42", u"A\uFFFDB"},                   // a stray continuation byte
    {"\x41\xFF\xF8\xF5\x42", u"A\uFFFD\uFFFD\uFFFDB"},  // lead bytes no form starts with
    {"Bad\xC0name", u"Bad\uFFFDname"},               // the next character is kept
    {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
    {"\xF0\x9F\x98\x80!", u"\U0001F600!"},          // four-byte forms become surrogate pairs
    {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"\xF0\x90\x80\x80", u"\U00010000"},
    {"\xEF\xBF\xBD", u"\uFFFD"},
    {"\xF4\x90\x80\x80Z", u"\uFFFD\uFFFD\uFFFD\uFFFDZ"},  // beyond U+10FFFF
    {"\xF0\x9F\x28\x80Z", u"\uFFFD(\uFFFDZ"},       // a four-byte form broken after two
    {"\xC0\xAF", u"\uFFFD\uFFFD"},                    // overlong "/" is no "/"
    {"\xC0\x80", u"\uFFFD\uFFFD"},
    {"\xE0\x81\x81", u"\uFFFD\uFFFD\uFFFD"},
    {"\xF0\x80\x81\x81", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"\xED\xA0\xBD", u"\uFFFD\uFFFD\uFFFD"},         // an encoded surrogate
    {"\xED\x9F\xBF", u"\uD7FF"},
    // The example of the Unicode Standard's practice for maximal subparts.
    {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    {"", u""},
    {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

TEST(StringBuffer, DecodesUtf8) {
    for (const Utf8Case& c : utf8Cases) {
        StringBuffer b = StringBuffer::fromUtf8(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(chars(b), c.expected) << "bytes: " << c.bytes;
        // Decoding must leave the terminator in place even when the input was cut short or empty.
        EXPECT_EQ(b.text()[b.length()], 0);
        testsupport::saveFuzzSeed("utf8", c.bytes);
    }
}

// A UTF-8 byte never yields more than one UTF-16 unit, so 440 slots hold any text decoded from 300
// bytes without growing. A null source gives an empty buffer whatever length is claimed.
TEST(StringBuffer, DecodedUtf8StartsWithRoomForTheText) {
    EXPECT_EQ(StringBuffer::fromUtf8("", 0).capacity(), 40);
    std::string ascii(300, 'a');
    EXPECT_EQ(StringBuffer::fromUtf8(ascii.data(), 300).capacity(), 440);
    EXPECT_EQ(StringBuffer::fromUtf8(nullptr, 5).length(), 0);
}

// Any well-formed text, of every length of form and mixed with ASCII runs, decodes unchanged.
TEST(StringBuffer, WellFormedUtf8DecodesUnchanged) {
    // The fixed seed repeats the same texts on each run, so the round number in a failure message
    // is enough to find the text again.
    std::mt19937 random(33);
    for (int round = 0; round < 500; ++round) {
        std::u16string text;
        const int n = int(random() % 200);
        for (int i = 0; i < n; ++i) {
            uint32_t code;
            // Cases 0 to 3 draw from the code points that take one, two, three and four bytes in
            // UTF-8.
            switch (random() % 5) {
            case 0:
                code = random() % 0x80;
                break;
            case 1:
                code = 0x80 + random() % (0x800 - 0x80);
                break;
            case 2:
                // Surrogates are drawn again: they have no well-formed UTF-8, and the decoder
                // would replace their bytes with U+FFFD.
                do {
                    code = 0x800 + random() % (0x10000 - 0x800);
                } while (code >= 0xD800 && code <= 0xDFFF);
                break;
            case 3:
                code = 0x10000 + random() % (0x110000 - 0x10000);
                break;
            default:
                text += u"plain ascii run";
                // Skips the code below, because this branch sets no code point.
                continue;
            }
            // Splits a code point into a surrogate pair. For U+1F600 the remainder is 0xF600: its
            // upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
            if (code >= 0x10000) {
                text += char16_t(0xD800 + ((code - 0x10000) >> 10));
                text += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                text += char16_t(code);
            }
        }
        const std::string utf8 = toUtf8(String::fromChars(text.data(), int(text.size())));
        StringBuffer b = StringBuffer::fromUtf8(utf8.data(), int(utf8.size()));
        ASSERT_EQ(chars(b), text) << round;
    }
}

TEST(StringBuffer, Utf8RoundTripsThroughTheEdgeHelpers) {
    std::u16string text = u"Caf\u00E9 \u20AC \U0001F600 \u4E2D";
    String s = String::fromChars(text.data(), static_cast<int>(text.size()));
    std::string utf8 = toUtf8(s);
    EXPECT_EQ(utf8, "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD");
    EXPECT_TRUE(fromUtf8(utf8).equals(s));
    // A lone surrogate is written as three bytes, which decode to three U+FFFD. The round trip
    // therefore holds for well-formed text only.
    EXPECT_EQ(toUtf8(String::fromChars(u"\xD83D", 1)), "\xED\xA0\xBD");
}

TEST(StringBuffer, InsertDeleteAndSet) {
    StringBuffer b(u"hello");
    b.insert(0, u">");
    // Index 6 equals the length here, which is still a valid place and appends.
    b.insert(6, u"<");
    b.insert(3, u"--");
    EXPECT_EQ(chars(b), u">he--llo<");
    b.insert(99, u"x");   // beyond the length: nothing
    b.insert(-1, u"x");   // before the start: nothing
    b.insert(2, nullptr);
    EXPECT_EQ(chars(b), u">he--llo<");
    // The source is the tail from index 5, which the insertion itself shifts to the right. Reading
    // it in place after the shift would give the wrong characters.
    b.insert(1, b.text() + 5);  // its own characters
    EXPECT_EQ(chars(b), u">llo<he--llo<");

    // A count past the end is cut to the end, so {4, 99} removes two characters. A negative index
    // is not clamped: {-1, 2} removes nothing, although that range would reach index 0.
    struct Case {
        int index;
        int count;
        std::u16string expected;
    } deletes[] = {
        {0, 2, u"cdef"}, {4, 99, u"abcd"}, {2, 0, u"abcdef"}, {-1, 2, u"abcdef"},
        {6, 1, u"abcdef"}, {5, -3, u"abcdef"}, {1, 4, u"af"},
    };
    for (const Case& c : deletes) {
        StringBuffer d(u"abcdef");
        d.deleteRange(c.index, c.count);
        EXPECT_EQ(chars(d), c.expected) << c.index << "," << c.count;
    }

    b.set(u"new");
    EXPECT_EQ(chars(b), u"new");
    b.set(String(u"other"));
    EXPECT_EQ(chars(b), u"other");
    // Source and target overlap, and setting must not cut the text before the source is read.
    b.set(b.text() + 2);
    EXPECT_EQ(chars(b), u"her");
    StringBuffer c(u"copied");
    b.set(c);
    EXPECT_EQ(chars(b), u"copied");
    b.set(b);
    EXPECT_EQ(chars(b), u"copied");
    b.setCharAt(0, u'C');
    // Index 6 is the terminator's slot; writing there would leave the text without its end mark.
    b.setCharAt(6, u'!');
    b.setCharAt(-1, u'!');
    EXPECT_EQ(chars(b), u"Copied");
    // Clearing keeps the storage, so a reused buffer need not grow again.
    int capacity = b.capacity();
    b.clear();
    EXPECT_EQ(b.length(), 0);
    EXPECT_EQ(b.text()[0], 0);
    EXPECT_EQ(b.capacity(), capacity);
}

TEST(StringBuffer, QueriesOutsideTheTextReadAsAFullStop) {
    StringBuffer b(u"a b");
    EXPECT_EQ(b.charAt(0), u'a');
    // Index 3 is the terminator's slot, yet the answer is the full stop and not zero. A full stop
    // is no space, which agrees with isSpaceAt giving false outside the text.
    EXPECT_EQ(b.charAt(3), u'.');
    EXPECT_EQ(b.charAt(-1), u'.');
    EXPECT_FALSE(b.isSpaceAt(0));
    EXPECT_TRUE(b.isSpaceAt(1));
    EXPECT_FALSE(b.isSpaceAt(3));
    EXPECT_FALSE(b.isSpaceAt(-1));
    EXPECT_EQ(b.indexOf(u"b"), 2);
    EXPECT_EQ(b.indexOf(u"a b"), 0);
    // The b matches at the last character, but a match may not run past the end.
    EXPECT_EQ(b.indexOf(u"bc"), -1);
}

TEST(StringBuffer, ReplacesTheFirstOccurrence) {
    StringBuffer b(u"one two two");
    EXPECT_TRUE(b.replaceFirst(u"two", u"three"));
    EXPECT_EQ(chars(b), u"one three two");
    EXPECT_TRUE(b.replaceFirst(u"one ", u""));
    EXPECT_EQ(chars(b), u"three two");
    EXPECT_FALSE(b.replaceFirst(u"four", u"x"));
    EXPECT_EQ(chars(b), u"three two");
    // The new text contains the searched text again and is not replaced a second time. The result
    // of 53 characters also shows that the tail survives growth.
    EXPECT_TRUE(b.replaceFirst(u"two", u"two and a much longer tail that needs more room"));
    EXPECT_EQ(chars(b), u"three two and a much longer tail that needs more room");
}

// Numeric and other named entities, and names without the semicolon, stay untouched. Decoded
// output is not scanned again, so an escaped entity loses just one level. In the case with two
// ampersands the first is kept and the search resumes at the second.
TEST(StringBuffer, DecodesTheFiveEntitiesOneLevel) {
    struct Case {
        const char16_t* text;
        std::u16string expected;
    } cases[] = {
        {u"a &amp; b", u"a & b"},
        {u"&lt;p&gt;", u"<p>"},
        {u"&quot;x&apos;", u"\"x'"},
        {u"&amp;lt;", u"&lt;"},  // one level only
        {u"&#65; &nbsp; & &am", u"&#65; &nbsp; & &am"},
        {u"&amp", u"&amp"},
        {u"&&lt;", u"&<"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        StringBuffer b(c.text);
        b.decodeEntities();
        EXPECT_EQ(chars(b), c.expected);
        EXPECT_EQ(b.text()[b.length()], 0);
    }
}

TEST(StringBuffer, NarrowCopies) {
    StringBuffer b(10);
    // Narrowing keeps the low byte, so U+0141 becomes 0x41. The expected literal is split because
    // a hex escape would otherwise take the c as another digit.
    b.append(u"ab\u0141c");
    std::unique_ptr<char[]> byLength = b.toNarrow(false);
    EXPECT_EQ(std::string(byLength.get()), "ab\x41" "c");
    std::unique_ptr<char[]> byCapacity = b.toNarrow(true);
    // With true the copy covers the capacity: 4 characters and 7 zeros make 10 + 1 bytes.
    EXPECT_EQ(std::memcmp(byCapacity.get(), "ab\x41" "c\0\0\0\0\0\0\0", 11), 0);

    StringBuffer withZero;
    withZero.append(u"ab");
    withZero.append(u'\0');
    withZero.append(u"cd");
    // Copying stops at the zero inside, and the rest of the 5 + 1 bytes is zero, so the c and d do
    // not appear.
    EXPECT_EQ(std::memcmp(withZero.toNarrow(false).get(), "ab\0\0\0\0", 6), 0);
}

TEST(StringBuffer, ToStringOwnsItsCharacters) {
    StringBuffer b(u"text");
    String s = b.toString();
    b.set(u"changed");
    EXPECT_EQ(chars(s), u"text");
    // A count of one means the string has characters of its own, which is why setting the buffer
    // afterwards cannot change it.
    EXPECT_EQ(s.useCount(), 1);
    StringBuffer moved = std::move(b);
    EXPECT_EQ(chars(moved), u"changed");
    EXPECT_EQ(b.length(), 0);  // NOLINT: a moved-from buffer reads as empty and stays usable
    EXPECT_EQ(b.text()[0], 0);
    b.append(u"again");
    EXPECT_EQ(chars(b), u"again");
}

}  // namespace
