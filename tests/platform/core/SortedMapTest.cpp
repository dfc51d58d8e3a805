/*
 * Checks the sorted maps on small fixed examples and then against std::map on random input. Keys
 * and values lie in two parallel arrays: the index that bisection finds among the keys also
 * addresses the value, so a put or remove has to shift both together. Looking up an absent key
 * gives a null or zero value instead of failing. Each test builds its own maps, so the tests share
 * no state and can run in any order.
 */
#include "platform/core/SortedMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

namespace {

std::u16string chars(const String& s) {
    return std::u16string(s.text(), static_cast<size_t>(s.length()));
}

// The pointers serve only as numbers to compare; nothing here dereferences them.
void* tag(intptr_t n) {
    return reinterpret_cast<void*>(n);
}

TEST(SortedMap, PutKeepsKeysAscendingWithTheirValues) {
    IntKeyMap map;
    map.put(5, tag(50));
    map.put(1, tag(10));
    map.put(3, tag(30));
    ASSERT_EQ(map.count(), 3);
    int keys[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(map.keyAt(i), keys[i]);
        EXPECT_EQ(map.valueAt(i), tag(keys[i] * 10));
    }
    // Putting an existing key overwrites its value in place: the count stays 3 and a capacity of 4
    // still suffices.
    map.put(3, tag(33));
    EXPECT_EQ(map.count(), 3);
    EXPECT_EQ(map.get(3), tag(33));
    EXPECT_EQ(map.keys().capacity(), 4);
    EXPECT_EQ(map.values().capacity(), 4);
}

TEST(SortedMap, BisectionGivesTheIndexOrTheInsertionPoint) {
    IdMap map;
    EXPECT_EQ(map.indexOf(7.0), 0);
    map.put(10.0, tag(1));
    map.put(20.0, tag(2));
    map.put(30.0, tag(3));
    EXPECT_EQ(map.indexOf(20.0), 1);
    EXPECT_EQ(map.lowerBound(5.0), 0);
    EXPECT_EQ(map.lowerBound(25.0), 2);
    // A key above all others gives count(), one past the last entry, so a lookup must check the
    // index before it reads a key there.
    EXPECT_EQ(map.lowerBound(99.0), map.count());
    EXPECT_TRUE(map.containsKey(30.0));
    EXPECT_FALSE(map.containsKey(25.0));
    EXPECT_FALSE(map.containsKey(99.0));
    EXPECT_EQ(map.get(25.0), nullptr);
}

TEST(SortedMap, RemovingAnAbsentKeyChangesNothing) {
    IntKeyMap map;
    map.put(1, tag(1));
    map.put(3, tag(3));
    map.put(5, tag(5));
    EXPECT_FALSE(map.remove(4));   // would land on its neighbour 5
    EXPECT_FALSE(map.remove(0));
    EXPECT_FALSE(map.remove(9));   // beyond the last key
    EXPECT_EQ(map.count(), 3);
    EXPECT_TRUE(map.remove(3));
    ASSERT_EQ(map.count(), 2);
    EXPECT_EQ(map.keyAt(0), 1);
    EXPECT_EQ(map.keyAt(1), 5);
    EXPECT_EQ(map.valueAt(1), tag(5));
    IntKeyMap empty;
    EXPECT_FALSE(empty.remove(1));
}

// The unit for B is 0x42 and for a is 0x61, so the capital comes first; a prefix comes before the
// longer text.
TEST(SortedMap, StringKeysOrderByCodeUnit) {
    StringIdMap map;
    map.put(String(u"abc"), 3);
    map.put(String(u"a"), 1);
    map.put(String(u"B"), 2);
    map.put(String(u"ab"), 4);
    ASSERT_EQ(map.count(), 4);
    const char16_t* order[] = {u"B", u"a", u"ab", u"abc"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chars(map.keyAt(i)), order[i]);
    }
    EXPECT_EQ(map.get(String(u"ab")), 4.0);
    EXPECT_EQ(map.get(String(u"abcd")), 0.0);

    FlaggedStringMap flagged;
    flagged.put(String(u"http://b"), {String(u"B"), true});
    flagged.put(String(u"http://a"), {String(u"A"), false});
    EXPECT_EQ(chars(flagged.valueAt(0).text), u"A");
    EXPECT_TRUE(flagged.get(String(u"http://b")).flag);

    IdPairMap pairs;
    pairs.put(2.0, {1, 0});
    pairs.put(1.0, {0, 1});
    EXPECT_EQ(pairs.valueAt(0), (IntPair{0, 1}));
}

// Gives 0 to 3 units out of 8, at most 585 different keys, so 4000 steps often meet a key that is
// already present. The modulus 8 leaves out the array's terminator, since a zero inside a key
// would cut it short at c_str().
std::u16string randomKey(std::mt19937& random) {
    static const char16_t alphabet[] = u"aAbB\u00E9\u4E2D\uFFFF0";
    std::u16string key;
    int length = static_cast<int>(random() % 4);
    for (int i = 0; i < length; ++i) {
        key.push_back(alphabet[random() % 8]);
    }
    return key;
}

// std::u16string compares by code unit, the order the maps promise.
TEST(SortedMap, RandomPutsAndRemovesAgreeWithStdMap) {
    std::mt19937 random(20240607);
    StringIdMap map;
    std::map<std::u16string, double> reference;
    IntKeyMap ints;
    std::map<int32_t, void*> intReference;
    for (int step = 0; step < 4000; ++step) {
        std::u16string key = randomKey(random);
        double value = static_cast<double>(step);
        // The cast comes before the subtraction to keep it signed: keys run from -100 to 99.
        int32_t intKey = static_cast<int32_t>(random() % 200) - 100;
        if (random() % 4 == 0) {
            map.remove(String(key.c_str()));
            reference.erase(key);
            ints.remove(intKey);
            intReference.erase(intKey);
        } else {
            map.put(String(key.c_str()), value);
            reference[key] = value;
            ints.put(intKey, tag(step));
            intReference[intKey] = tag(step);
        }
    }
    ASSERT_EQ(map.count(), static_cast<int>(reference.size()));
    int i = 0;
    for (const auto& [key, value] : reference) {
        EXPECT_EQ(chars(map.keyAt(i)), key);
        EXPECT_EQ(map.valueAt(i), value);
        ++i;
    }
    ASSERT_EQ(ints.count(), static_cast<int>(intReference.size()));
    i = 0;
    for (const auto& [key, value] : intReference) {
        EXPECT_EQ(ints.keyAt(i), key);
        EXPECT_EQ(ints.valueAt(i), value);
        ++i;
    }
}

}  // namespace
