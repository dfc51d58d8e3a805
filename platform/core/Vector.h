#pragma once
// The one growable array behind every list of the program. The slots are constructed elements,
// copies go by assignment (so Strings stay shared), capacity grows to max(2 x capacity, needed),
// and a vector never owns what its pointer elements reach. No locks: the owner guards it.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <utility>

#include "platform/core/FlaggedString.h"
#include "platform/core/IntPair.h"
#include "platform/core/LabeledValue.h"
#include "platform/core/String.h"

// The order of sorted keys: texts by 16-bit code unit, numbers by value.
inline bool sortsAfter(const String& a, const String& b) noexcept { return a.greaterThan(b); }
inline bool sortsAfter(double a, double b) noexcept { return a > b; }
inline bool sortsAfter(int32_t a, int32_t b) noexcept { return a > b; }

template <typename T>
concept SortableKey = requires(const T& a) {
    { sortsAfter(a, a) } -> std::convertible_to<bool>;
};

template <typename T>
class Vector {
public:
    explicit Vector(int capacity = 4) : m_capacity(std::max(capacity, 0)) {
        m_data = new T[m_capacity];
    }

    // Starts at capacity 1 and appends the other's elements one by one.
    Vector(const Vector& other) : m_data(new T[1]), m_capacity(1) {
        for (int i = 0; i < other.m_count; ++i) {
            add(other.m_data[i]);
        }
    }

    Vector(Vector&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)),
          m_capacity(std::exchange(other.m_capacity, 0)),
          m_count(std::exchange(other.m_count, 0)) {}

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            clear();
            addAll(other);
        }
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            delete[] m_data;
            m_data = std::exchange(other.m_data, nullptr);
            m_capacity = std::exchange(other.m_capacity, 0);
            m_count = std::exchange(other.m_count, 0);
        }
        return *this;
    }

    ~Vector() { delete[] m_data; }

    int count() const noexcept { return m_count; }
    int capacity() const noexcept { return m_capacity; }
    bool isEmpty() const noexcept { return m_count == 0; }
    const T* data() const noexcept { return m_data; }

    void reserve(int needed) {
        if (needed <= m_capacity) {
            return;
        }
        int size = std::max(2 * m_capacity, needed);
        T* grown = new T[size];
        for (int i = 0; i < m_count; ++i) {
            grown[i] = m_data[i];
        }
        delete[] m_data;
        m_data = grown;
        m_capacity = size;
    }

    void add(const T& element) {
        if (m_count + 1 > m_capacity) {
            T copy = element;  // the element may live in the array that is about to be replaced
            reserve(m_count + 1);
            m_data[m_count++] = std::move(copy);
            return;
        }
        m_data[m_count++] = element;
    }

    void addAll(const Vector& other) {
        int adding = other.m_count;
        reserve(m_count + adding);
        for (int i = 0; i < adding; ++i) {
            m_data[m_count + i] = other.m_data[i];
        }
        m_count += adding;
    }

    // An index outside [0, count] is clamped to it.
    void insertAt(const T& element, int index) {
        index = std::clamp(index, 0, m_count);
        T copy = element;
        reserve(m_count + 1);
        for (int i = m_count; i > index; --i) {
            m_data[i] = std::move(m_data[i - 1]);
        }
        m_data[index] = std::move(copy);
        ++m_count;
    }

    // The empty value when the index is outside [0, count).
    T removeAt(int index) {
        if (index < 0 || index >= m_count) {
            return T{};
        }
        T removed = std::move(m_data[index]);
        for (int i = index; i + 1 < m_count; ++i) {
            m_data[i] = std::move(m_data[i + 1]);
        }
        m_data[--m_count] = T{};
        return removed;
    }

    // The empty value when the index is outside [0, count).
    T get(int index) const {
        if (index < 0 || index >= m_count) {
            return T{};
        }
        return m_data[index];
    }

    // Replaces the element at an index within [0, count); anything else does nothing.
    void set(const T& element, int index) {
        if (index >= 0 && index < m_count) {
            m_data[index] = element;
        }
    }

    // Count 0, capacity kept; the dropped elements release what they hold.
    void clear() {
        for (int i = 0; i < m_count; ++i) {
            m_data[i] = T{};
        }
        m_count = 0;
    }

    int indexOf(const T& element, int start = 0) const
        requires std::equality_comparable<T>
    {
        for (int i = std::max(start, 0); i < m_count; ++i) {
            if (m_data[i] == element) {
                return i;
            }
        }
        return -1;
    }

    bool contains(const T& element) const
        requires std::equality_comparable<T>
    {
        return indexOf(element) >= 0;
    }

    bool remove(const T& element)
        requires std::equality_comparable<T>
    {
        int index = indexOf(element);
        if (index < 0) {
            return false;
        }
        removeAt(index);
        return true;
    }

    // Bisection over a vector kept in ascending order: the index of an equal element, else
    // the index at which the element would be inserted.
    int lowerBound(const T& key) const
        requires SortableKey<T>
    {
        int lo = 0;
        int hi = m_count;
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            if (sortsAfter(m_data[mid], key)) {
                hi = mid;
            } else if (sortsAfter(key, m_data[mid])) {
                lo = mid + 1;
            } else {
                return mid;
            }
        }
        return lo;
    }

    bool containsSorted(const T& key) const
        requires SortableKey<T> && std::equality_comparable<T>
    {
        int index = lowerBound(key);
        return index < m_count && m_data[index] == key;
    }

private:
    T* m_data;
    int32_t m_capacity;
    int32_t m_count = 0;
};

using StringVector = Vector<String>;
using PointerVector = Vector<void*>;
using IntVector = Vector<int32_t>;
using PairVector = Vector<IntPair>;
using IdVector = Vector<double>;
using LabeledValueVector = Vector<LabeledValue>;
using FlaggedStringVector = Vector<FlaggedString>;
