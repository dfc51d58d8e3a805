#pragma once
// A sorted map made of two vectors: keys in ascending order without duplicates and a parallel
// vector of values, found by bisection. Like the vectors it takes no lock and never deletes what
// pointer values reach.
#include "platform/core/Vector.h"

template <SortableKey K, typename V>
class SortedMap {
public:
    explicit SortedMap(int capacity = 4) : m_keys(capacity), m_values(capacity) {}

    int count() const noexcept { return m_keys.count(); }
    const Vector<K>& keys() const noexcept { return m_keys; }
    const Vector<V>& values() const noexcept { return m_values; }
    K keyAt(int index) const { return m_keys.get(index); }
    V valueAt(int index) const { return m_values.get(index); }

    // The index of an equal key, else the index at which the key would be inserted.
    int indexOf(const K& key) const { return m_keys.lowerBound(key); }
    int lowerBound(const K& key) const { return m_keys.lowerBound(key); }

    bool containsKey(const K& key) const {
        int index = indexOf(key);
        return index < count() && !sortsAfter(m_keys.data()[index], key) && !sortsAfter(key, m_keys.data()[index]);
    }

    // The value of the key, or the empty value when the key is absent.
    V get(const K& key) const { return containsKey(key) ? m_values.get(indexOf(key)) : V{}; }

    // Replaces the value of an equal key, else inserts the pair at its place.
    void put(const K& key, const V& value) {
        int index = indexOf(key);
        if (index == count()) {
            m_keys.add(key);
            m_values.add(value);
        } else if (sortsAfter(m_keys.data()[index], key) || sortsAfter(key, m_keys.data()[index])) {
            m_keys.insertAt(key, index);
            m_values.insertAt(value, index);
        } else {
            m_values.set(value, index);
        }
    }

    // Removes the key and its value; an absent key leaves the map unchanged.
    bool remove(const K& key) {
        if (!containsKey(key)) {
            return false;
        }
        int index = indexOf(key);
        m_keys.removeAt(index);
        m_values.removeAt(index);
        return true;
    }

    void clear() {
        m_keys.clear();
        m_values.clear();
    }

private:
    Vector<K> m_keys;
    Vector<V> m_values;
};

using StringMap = SortedMap<String, void*>;
using StringIdMap = SortedMap<String, double>;
using IdMap = SortedMap<double, void*>;
using IdPairMap = SortedMap<double, IntPair>;
// Integers to pointers; an integer map of 32-bit words is SortedMap<int32_t, int32_t>.
using IntKeyMap = SortedMap<int32_t, void*>;
using FlaggedStringMap = SortedMap<String, FlaggedString>;
