/*
 * Pins down the visible rules of the vector types: how capacity grows, what an index out of range
 * gives, how searches behave and when string elements share their storage. Capacities are checked
 * as exact numbers, so a different growth rule fails here even if the contents stay right. Sharing
 * is checked through useCount and by comparing text pointers, which equal contents alone would not
 * satisfy.
 */
#include "platform/core/Vector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string chars(const String& s) {
    return std::u16string(s.text(), static_cast<size_t>(s.length()));
}

TEST(Vector, GrowsToTwiceItsCapacityOrWhatIsNeeded) {
    IntVector v(4);
    for (int i = 0; i < 4; ++i) {
        v.add(i);
    }
    EXPECT_EQ(v.capacity(), 4);
    v.add(4);
    EXPECT_EQ(v.capacity(), 8);

    IntVector one(1);
    one.add(7);
    IntVector three(4);
    three.add(1);
    three.add(2);
    three.add(3);
    one.addAll(three);
    EXPECT_EQ(one.capacity(), 4);  // max(2 x 1, 1 + 3)
    IntVector five(8);
    for (int i = 0; i < 5; ++i) {
        five.add(i);
    }
    one.addAll(five);
    EXPECT_EQ(one.capacity(), 9);  // max(2 x 4, 4 + 5)
    ASSERT_EQ(one.count(), 9);
    int expected[] = {7, 1, 2, 3, 0, 1, 2, 3, 4};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(one.get(i), expected[i]);
    }

    PointerVector pointers;
    EXPECT_EQ(pointers.capacity(), 4);
    // Doubling a capacity of 0 gives 0 again, so here the needed count of 1 has to decide.
    IntVector zero(0);
    zero.add(1);
    EXPECT_EQ(zero.capacity(), 1);
    // Reserve goes to exactly the size asked for, not to a doubled one, and a smaller request
    // leaves the capacity at 3.
    zero.reserve(3);
    EXPECT_EQ(zero.capacity(), 3);
    zero.reserve(2);
    EXPECT_EQ(zero.capacity(), 3);
}

TEST(Vector, CopyStartsAtCapacityOneAndAppends) {
    IntVector source(16);
    for (int i = 0; i < 5; ++i) {
        source.add(i * 10);
    }
    IntVector copy(source);
    EXPECT_EQ(copy.count(), 5);
    EXPECT_EQ(copy.capacity(), 8);  // 1, 2, 4, 8 as the elements are appended
    EXPECT_EQ(copy.get(4), 40);
    IntVector emptyCopy{IntVector(10)};
    EXPECT_EQ(emptyCopy.count(), 0);
}

TEST(Vector, StringElementsStayShared) {
    String text(u"shared");
    StringVector v(1);
    v.add(text);
    v.add(text);  // grows by assignment
    v.insertAt(text, 0);
    // One use is the local variable and three are the elements, so neither growing nor shifting
    // made a copy of the characters or left a stray reference behind.
    EXPECT_EQ(text.useCount(), 4);
    EXPECT_EQ(v.get(2).text(), text.text());
    v.removeAt(0);
    EXPECT_EQ(text.useCount(), 3);
    // Clearing must release the strings and not just reset the count, or the use count would stay
    // at 3.
    v.clear();
    EXPECT_EQ(text.useCount(), 1);
    EXPECT_EQ(v.count(), 0);

    StringVector filled(3);
    EXPECT_EQ(filled.capacity(), 3);
    EXPECT_EQ(filled.count(), 0);
}

TEST(Vector, AddingItsOwnElementWhileGrowing) {
    StringVector v(1);
    v.add(String(u"first"));
    // The argument lives in the array that add is about to replace, since the capacity is 1. It
    // must be kept alive until the new slot holds it.
    v.add(v.data()[0]);
    v.insertAt(v.data()[1], 0);
    ASSERT_EQ(v.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chars(v.get(i)), u"first");
    }
    // Source and target are the same vector, so the number to append has to be fixed before the
    // count starts to grow: 3 + 3 = 6.
    v.addAll(v);
    EXPECT_EQ(v.count(), 6);
}

TEST(Vector, InsertRemoveAndGetClampOrGiveTheEmptyValue) {
    IntVector v;
    v.add(1);
    v.add(3);
    // The value comes first and the index second, which is easy to swap in an IntVector.
    v.insertAt(2, 1);
    v.insertAt(0, 0);
    v.insertAt(4, 4);
    v.insertAt(-9, -5);  // clamped to the front
    v.insertAt(99, 42);  // clamped to the end
    int expected[] = {-9, 0, 1, 2, 3, 4, 99};
    ASSERT_EQ(v.count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(v.get(i), expected[i]);
    }
    EXPECT_EQ(v.get(-1), 0);
    EXPECT_EQ(v.get(7), 0);
    EXPECT_EQ(v.removeAt(0), -9);
    // After the first removal 0, 1, 2, 3, 4, 99 are left, so index 5 is the 99. The same call
    // again is past the end and gives 0 without removing anything.
    EXPECT_EQ(v.removeAt(5), 99);
    EXPECT_EQ(v.removeAt(5), 0);
    EXPECT_EQ(v.removeAt(-1), 0);
    EXPECT_EQ(v.count(), 5);

    PairVector pairs;
    pairs.add({5, 6});
    IntPair none = pairs.removeAt(pairs.count());
    EXPECT_EQ(none, (IntPair{0, 0}));
    EXPECT_EQ(pairs.count(), 1);
    EXPECT_EQ(pairs.get(0), (IntPair{5, 6}));

    StringVector strings;
    strings.add(String(u"a"));
    EXPECT_TRUE(strings.removeAt(1).isEmpty());
    EXPECT_TRUE(strings.get(-2).isEmpty());
    EXPECT_EQ(strings.count(), 1);

    PointerVector pointers;
    EXPECT_EQ(pointers.get(0), nullptr);
}

TEST(Vector, LinearSearches) {
    StringVector v;
    for (const char16_t* t : {u"a", u"b", u"a", u"c"}) {
        v.add(String(t));
    }
    EXPECT_EQ(v.indexOf(String(u"a")), 0);
    // The second argument is where the search starts: from 1 it skips the "a" at 0 and finds the
    // one at 2, and from 3 only "c" is left.
    EXPECT_EQ(v.indexOf(String(u"a"), 1), 2);
    EXPECT_EQ(v.indexOf(String(u"a"), 3), -1);
    EXPECT_EQ(v.indexOf(String(u"a"), 9), -1);  // a start beyond the count
    EXPECT_EQ(v.indexOf(String(u"d")), -1);
    EXPECT_TRUE(v.contains(String(u"c")));
    // Only the first match goes, so a, b, a, c becomes b, a, c.
    EXPECT_TRUE(v.remove(String(u"a")));
    EXPECT_EQ(v.count(), 3);
    EXPECT_EQ(chars(v.get(0)), u"b");
    EXPECT_FALSE(v.remove(String(u"z")));

    int x = 0;
    int y = 0;
    PointerVector pointers;
    pointers.add(&x);
    EXPECT_TRUE(pointers.contains(&x));
    // Both ints are 0, so this passes only if addresses are compared and not the values behind
    // them.
    EXPECT_FALSE(pointers.contains(&y));
}

TEST(Vector, SortedStringsOrderByCodeUnit) {
    StringVector sorted;
    // These are simply appended, so the list itself must be in code unit order, with capitals
    // before small letters.
    for (const char16_t* t : {u"B", u"a", u"ab", u"abc", u"b", u"\u00E9"}) {
        sorted.add(String(t));
    }
    EXPECT_EQ(sorted.lowerBound(String(u"B")), 0);
    EXPECT_EQ(sorted.lowerBound(String(u"A")), 0);
    // "Z" is 0x5A, above "B" at 0x42 and below "a" at 0x61, so its place is index 1.
    EXPECT_EQ(sorted.lowerBound(String(u"Z")), 1);
    EXPECT_EQ(sorted.lowerBound(String(u"abc")), 3);
    EXPECT_EQ(sorted.lowerBound(String(u"abb")), 3);
    EXPECT_EQ(sorted.lowerBound(String(u"zz")), 5);
    // A value above every element gives the count itself, which is not a readable index.
    EXPECT_EQ(sorted.lowerBound(String(u"\uFFFF")), 6);
    EXPECT_TRUE(sorted.containsSorted(String(u"ab")));
    EXPECT_FALSE(sorted.containsSorted(String(u"aa")));
    EXPECT_FALSE(sorted.containsSorted(String(u"zz")));
    EXPECT_EQ(StringVector().lowerBound(String(u"x")), 0);
}

TEST(Vector, FlaggedStringsReplaceOnlyWithinTheCount) {
    FlaggedStringVector v;
    v.add({String(u"one"), false});
    v.set({String(u"uno"), true}, 0);
    // Index 1 equals the count, so this must not act as an append.
    v.set({String(u"two"), true}, 1);
    v.set({String(u"neg"), true}, -1);
    ASSERT_EQ(v.count(), 1);
    EXPECT_EQ(chars(v.get(0).text), u"uno");
    EXPECT_TRUE(v.get(0).flag);

    LabeledValueVector labels;
    labels.add({String(u"Daily"), 24});
    EXPECT_EQ(labels.get(0).value, 24);
    EXPECT_EQ(labels.removeAt(3).value, 0);
}

}  // namespace
