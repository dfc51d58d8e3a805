/*
 * Fixes the behaviour of the shared, immutable-looking text type: how texts are held, cut,
 * compared, searched, parsed, hashed and split. Tests of sharing compare text() pointers, while
 * tests of contents compare characters. A text can be owned and shared between copies, borrowed
 * from the resource string table, or the one common empty text. Out-of-range arguments are clamped
 * or give a fixed answer instead of failing, and the tables of cases spell out those edges.
 */
#include "platform/core/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Vector.h"
#include "resources/Resources.h"

namespace {

// Uses the stored length, so characters after a zero inside the text are compared as well.
std::u16string chars(const String& s) {
    return std::u16string(s.text(), static_cast<size_t>(s.length()));
}

TEST(String, DefaultAndClearedTextsAreTheOneSharedEmptyText) {
    String a;
    String b;
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(a.length(), 0);

    String owned(u"text");
    owned.clear();
    EXPECT_EQ(owned.text(), a.text());
    EXPECT_TRUE(owned.equals(a));

    // Clearing an empty owned text leaves it as it is.
    String ownedEmpty(static_cast<const char16_t*>(nullptr));
    const char16_t* before = ownedEmpty.text();
    // Constructing from null gives an empty text with storage of its own, so an empty text cannot
    // be recognised by comparing pointers.
    EXPECT_NE(before, a.text());
    ownedEmpty.clear();
    EXPECT_EQ(ownedEmpty.text(), before);
}

TEST(String, CopiesShareTheCharacters) {
    String original(u"shared");
    String copy = original;
    String assigned;
    assigned = copy;
    EXPECT_EQ(copy.text(), original.text());
    EXPECT_EQ(assigned.text(), original.text());
    // Assignment changes only what this one holder points to; the other copies keep the old
    // characters.
    assigned = u"other";
    EXPECT_NE(assigned.text(), original.text());
    EXPECT_EQ(chars(original), u"shared");
}

TEST(String, AssigningItsOwnCharactersKeepsThem) {
    String s(u"abcdef");
    // The source lies inside the text being replaced, so the new text must be made before the old
    // one is released. Assigning a text to itself below has the same need, as its only holder must
    // not free it first.
    s = s.text() + 2;
    EXPECT_EQ(chars(s), u"cdef");
    String t(u"xyz");
    t = t;
    EXPECT_EQ(chars(t), u"xyz");
}

// A negative offset becomes 0 without shortening the count, so (-2, 3) gives three characters. A
// negative count, or an offset at or past the end, gives the empty text.
TEST(String, ConstructorsFromPartsClampToTheText) {
    struct Case {
        int offset;
        int count;
        std::u16string expected;
    } cases[] = {
        {0, 3, u"hel"}, {1, 3, u"ell"}, {0, 100, u"hello"}, {3, 100, u"lo"}, {-2, 3, u"hel"},
        {2, -1, u""},   {5, 1, u""},    {9, 4, u""},        {0, 0, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chars(String(u"hello", c.offset, c.count)), c.expected) << c.offset << "," << c.count;
    }
    EXPECT_EQ(chars(String(u"ab", u"cd")), u"abcd");
    EXPECT_EQ(chars(String(nullptr, u"cd")), u"cd");
    EXPECT_EQ(chars(String("narrow")), u"narrow");
    // Where char is signed, 0xE9 is negative, and widening it with its sign would give U+FFE9.
    EXPECT_EQ(String("\xE9").charAt(0), u'\u00E9');  // bytes widen zero-extended
}

// The answer outside the text is an ordinary character, so a caller that must tell it from a real
// full stop has to check the length.
TEST(String, CharAtOutsideTheTextIsAFullStop) {
    String s(u"ab");
    EXPECT_EQ(s.charAt(0), u'a');
    EXPECT_EQ(s.charAt(1), u'b');
    EXPECT_EQ(s.charAt(2), u'.');
    EXPECT_EQ(s.charAt(50), u'.');
    EXPECT_EQ(s.charAt(-1), u'.');
    EXPECT_EQ(String().charAt(0), u'.');
}

TEST(String, BorrowedTextsPointIntoTheStringTable) {
    int count = 0;
    const resources::StringEntry* table = resources::stringTable(&count);
    if (count == 0) {
        GTEST_SKIP() << "the string table is empty";
    }
    const resources::StringEntry& entry = table[0];
    // With true the string points at the table's own characters and copies nothing; with false, as
    // further down, it makes an owned copy.
    String a(entry.id, true);
    String b(entry.id, true);
    EXPECT_TRUE(a.isBorrowed());
    EXPECT_EQ(a.text(), entry.text);
    EXPECT_EQ(b.text(), entry.text);
    EXPECT_EQ(a.length(), entry.length);
    {
        // Copies stay borrowed; dropping them frees nothing (AddressSanitizer would object).
        String copies[8] = {a, a, b, b, a, b, a, b};
        String assigned;
        assigned = copies[3];
        EXPECT_TRUE(assigned.isBorrowed());
    }
    EXPECT_EQ(a.text(), entry.text);

    String owned(entry.id, false);
    EXPECT_FALSE(owned.isBorrowed());
    EXPECT_NE(owned.text(), entry.text);
    EXPECT_TRUE(owned.equals(a));
}

TEST(String, MissingResourceIdGivesTheEmptyText) {
    String missing(-7, true);
    EXPECT_EQ(missing.length(), 0);
    // Borrowing was asked for, but with no table entry to point at the result is the common empty
    // text, which does not count as borrowed.
    EXPECT_FALSE(missing.isBorrowed());
    EXPECT_EQ(missing.text(), String().text());
}

TEST(String, EqualityComparesCharacters) {
    EXPECT_TRUE(String(u"abc").equals(String(u"abc")));
    EXPECT_TRUE(String(u"abc") == String(u"abc"));
    EXPECT_TRUE(String(u"abc") != String(u"abd"));
    EXPECT_FALSE(String(u"abc").equals(u"ab"));
    EXPECT_FALSE(String(u"ab").equals(u"abc"));
    EXPECT_TRUE(String().equals(u""));
    // The two empty texts have different storage, so equality cannot rest on the pointers alone.
    EXPECT_TRUE(String().equals(String(static_cast<const char16_t*>(nullptr))));
    EXPECT_TRUE(String(u"abc").startsWith(u"ab"));
    EXPECT_TRUE(String(u"abc").startsWith(u""));
    EXPECT_FALSE(String(u"ab").startsWith(u"abc"));
}

// Comparison uses whole 16-bit units: U+00FF comes before U+0100, although its low byte is larger.
// The result depends on the receiver: comparing ab with abc gives 0, while abc with ab gives 1. A
// zero therefore does not prove equality.
TEST(String, CompareOrdersByCodeUnit) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool ignoreCase;
        int expected;
    } cases[] = {
        {u"abc", u"abd", false, -1}, {u"abd", u"abc", false, 1}, {u"abc", u"abc", false, 0},
        {u"ab", u"abc", false, 0},  // the receiver ending first counts as equal
        {u"abc", u"ab", false, 1},   {u"B", u"a", false, -1},    {u"ABC", u"abc", true, 0},
        {u"ABD", u"abc", true, 1},   {u"\u00FF", u"\u0100", false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.a).compare(String(c.b), c.ignoreCase), c.expected);
    }
    // Tested in both directions, a prefix is the smaller text, so greaterThan still orders two
    // texts that compare calls equal one way round.
    EXPECT_TRUE(String(u"abc").greaterThan(String(u"ab")));
    EXPECT_FALSE(String(u"ab").greaterThan(String(u"abc")));
    EXPECT_TRUE(String(u"a").greaterThan(String(u"B")));
}

TEST(String, Searching) {
    String s(u"xabcab");
    EXPECT_EQ(s.indexOf(u'a'), 1);
    EXPECT_EQ(s.lastIndexOf(u'a'), 4);
    EXPECT_EQ(s.indexOf(u'z'), -1);
    EXPECT_EQ(s.lastIndexOf(u'z'), -1);
    EXPECT_EQ(s.indexOf(u"ab", 0, false), 1);
    // Starting at 2 skips the match at 1, and the result 4 still counts from the start of the
    // text, not from the start position.
    EXPECT_EQ(s.indexOf(u"ab", 2, false), 4);
    EXPECT_EQ(s.indexOf(u"AB", 0, false), -1);
    EXPECT_EQ(s.indexOf(u"AB", 2, true), 4);
    // The last two characters match the beginning of the pattern, but the text ends before the x.
    EXPECT_EQ(s.indexOf(u"abx", 0, false), -1);
    // An empty pattern matches right at the start position.
    EXPECT_EQ(s.indexOf(u"", 3, false), 3);
    // A match that ends at the end of the text is found in both modes.
    EXPECT_EQ(String(u"xabc").indexOf(u"ABC", 0, true), 1);
    EXPECT_EQ(String(u"xabc").indexOf(u"abc", 0, false), 1);
    // Start positions outside the text are clamped.
    EXPECT_EQ(s.indexOf(u"x", -5, false), 0);
    // 99 is clamped to the end, where no characters are left to match.
    EXPECT_EQ(s.indexOf(u"x", 99, false), -1);
}

// left and right take a count, while substring takes a start and an exclusive end: (1, 3) gives
// two characters. With (-4, 2) only the start is clamped, so the end stays at 2. An end before the
// start gives the empty text.
TEST(String, PiecesClampToTheText) {
    String s(u"hello");
    struct Case {
        String piece;
        std::u16string expected;
    } cases[] = {
        {s.left(2), u"he"},          {s.left(0), u""},           {s.left(-3), u""},
        {s.left(99), u"hello"},      {s.right(2), u"lo"},        {s.right(-1), u""},
        {s.right(99), u"hello"},     {s.substring(1, 3), u"el"}, {s.substring(-4, 2), u"he"},
        {s.substring(3, 99), u"lo"}, {s.substring(4, 2), u""},   {s.substring(7, 9), u""},
        {s.substringFrom(3), u"lo"}, {s.substringFrom(-1), u"hello"}, {s.substringFrom(9), u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chars(c.piece), c.expected);
    }
}

TEST(String, TrimRightSharesAnUnchangedText) {
    String s(u"a,b,,");
    EXPECT_EQ(chars(s.trimRight(u',')), u"a,b");
    String t(u"abc");
    // When nothing is trimmed the result shares the characters, so no new text is made.
    EXPECT_EQ(t.trimRight(u',').text(), t.text());
    EXPECT_EQ(chars(String(u",,,").trimRight(u',')), u"");
}

TEST(String, ConcatenationAndLowerCase) {
    EXPECT_EQ(chars(String(u"ab") + u"cd"), u"abcd");
    EXPECT_EQ(chars(String(u"ab") + String(u"cd")), u"abcd");
    EXPECT_EQ(chars(String(u"ab", u"cd")), u"abcd");
    EXPECT_EQ(chars(String(u"MiXeD 1!").toLowerCase()), u"mixed 1!");
}

// Both operands must be joined by their lengths; looking for a terminator would lose the b and
// misplace what follows.
TEST(String, ConcatenationKeepsEveryCharacterAfterAZero) {
    const String zeroInside = String::fromChars(u"a\0b", 3);
    EXPECT_EQ(chars(zeroInside + u"cd"), std::u16string(u"a\0bcd", 5));
    EXPECT_EQ(chars(zeroInside + zeroInside), std::u16string(u"a\0ba\0b", 6));
    EXPECT_EQ(chars(String(u"x") + zeroInside), std::u16string(u"xa\0b", 4));
    EXPECT_EQ(chars(String() + u""), u"");
    String upper(u"ABC");
    // Lower-casing writes to new characters, because changing them in place would show through
    // each copy that shares them.
    String lower = upper.toLowerCase();
    EXPECT_EQ(chars(upper), u"ABC");
    EXPECT_EQ(chars(lower), u"abc");
}

// Reading skips leading white space, takes one optional sign and stops at the first character that
// is not a digit; without digits the value is 0. A value outside the type is held at its limit and
// does not wrap: 99999999999 gives INT32_MAX in 32 bits but is exact in 64.
TEST(String, ReadsDecimalNumbers) {
    struct Case {
        const char16_t* text;
        int32_t value;
        int64_t value64;
    } cases[] = {
        {u"42", 42, 42},
        {u"  -17xyz", -17, -17},
        {u"+8", 8, 8},
        {u"\t 5", 5, 5},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"-", 0, 0},
        {u"2147483647", 2147483647, 2147483647},
        {u"-2147483648", INT32_MIN, -2147483648LL},
        {u"99999999999", INT32_MAX, 99999999999LL},
        {u"-99999999999", INT32_MIN, -99999999999LL},
        {u"9223372036854775807", INT32_MAX, INT64_MAX},
        {u"-9223372036854775808", INT32_MIN, INT64_MIN},
        {u"123456789012345678901", INT32_MAX, INT64_MAX},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.toInt(), c.value) << std::string(s.text(), s.text() + s.length());
        EXPECT_EQ(s.toInt64(), c.value64);
    }
    // The id is a double, which holds whole numbers exactly up to 2 to the power 53, well above
    // this one.
    EXPECT_EQ(String(u"1234567890123").toId(), 1234567890123.0);
}

TEST(String, ParsesHexadecimal) {
    EXPECT_EQ(String(u"ff00ff").parseHex(), 0xFF00FFu);
    EXPECT_EQ(String(u"A0b1").parseHex(), 0xA0B1u);
    // The 1 is shifted four bits to make room for a next digit before the G ends the reading,
    // hence 0x10 and not 1.
    EXPECT_EQ(String(u"1G").parseHex(), 0x10u);  // the shift is kept at the stopping character
    EXPECT_EQ(String(u"").parseHex(), 0u);
    // Nine digits need 36 bits; the first is shifted out and the last eight remain.
    EXPECT_EQ(String(u"123456789").parseHex(), 0x23456789u);
}

// Values of lookup2 (checked against an independent implementation) over 16-bit characters; they name stored files and must never change.
TEST(String, HashMatchesStoredValues) {
    EXPECT_EQ(String(u"abc").hash(), 0xF1D751FFu);
    // The cases include the empty text and characters above 0xFF, whose upper byte has to enter
    // the hash too.
    struct Case {
        const char16_t* text;
        uint32_t expected;
    } cases[] = {
        {u"", 0x5CFF5AF1u},
        {u"http://example.com/images/logo.png", 0x80BA894Fu},
        {u"abcdefghijkl", 0x49B04EFFu},
        {u"\u20AC\u4E2D\u6587 Text", 0x5BDD82AAu},
        {u"\u0100\u0101\u0102\u0103\u0104\u0105\u0106\u0107\u0108\u0109\u010A\u010B\u010C", 0x9C1EFAD2u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.text).hash(), c.expected) << String(c.text).length();
    }
}

// The form needs a character before the at sign, one between it and the dot, and two after the
// dot. A dot before the at sign does not count as that dot.
TEST(String, EmailForm) {
    struct Case {
        const char16_t* text;
        bool expected;
    } cases[] = {
        {u"a@b.cd", true},       {u"name@example.com", true}, {u"a@.cd", false}, {u"a@b.c", false},
        {u"@b.cd", false},       {u"no-at-sign.com", false},  {u"a@bcd", false}, {u"a.b@c.de", true},
        {u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.text).isEmail(), c.expected) << String(c.text).length();
    }
}

// A separator ends a piece, so a trailing one adds no empty piece: a comma alone gives one empty
// piece, not two. An empty text gives none.
TEST(String, SplitKeepsInnerEmptyPieces) {
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a,b", {u"a", u"b"}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u"a,b,", {u"a", u"b"}},
        {u",a", {u"", u"a"}},
        {u",", {u""}},
    };
    for (const Case& c : cases) {
        StringVector pieces = String(c.text).split(u',');
        // Stops the test on a wrong count, because the loop below indexes the expected pieces by
        // the actual count.
        ASSERT_EQ(pieces.count(), static_cast<int>(c.pieces.size()));
        for (int i = 0; i < pieces.count(); ++i) {
            EXPECT_EQ(chars(pieces.get(i)), c.pieces[static_cast<size_t>(i)]);
        }
    }
    // Five pieces leave room for eight.
    EXPECT_EQ(String(u"a,b,c,d,e").split(u',').capacity(), 8);

    // A piece that is not a number becomes 0 and keeps its place, so later values stay at their
    // positions; the trailing comma again adds nothing.
    IdVector ids = String(u"12,x,-3,").splitDoubles(u',');
    ASSERT_EQ(ids.count(), 3);
    EXPECT_EQ(ids.get(0), 12.0);
    EXPECT_EQ(ids.get(1), 0.0);
    EXPECT_EQ(ids.get(2), -3.0);
}

}  // namespace
