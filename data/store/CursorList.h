#pragma once
// The shape of the small lists screens walk: a private array and an index that starts before the
// first element. next() steps on and says whether the index is inside the array; current() is a
// copy of that element and is only asked for after a successful next().
#include "platform/core/Vector.h"

template <typename T>
class CursorList {
public:
    explicit CursorList(int capacity = 4) : m_items(capacity) {}
    virtual ~CursorList() = default;

    bool next() {
        ++m_index;
        return m_index >= 0 && m_index < m_items.count();
    }
    void current(T& out) const { out = m_items.get(m_index); }

    int index() const { return m_index; }
    int count() const { return m_items.count(); }
    Vector<T>& items() { return m_items; }
    const Vector<T>& items() const { return m_items; }

private:
    int m_index = -1;
    Vector<T> m_items;
};
