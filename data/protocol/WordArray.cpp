/*
 * A word buffer shared between copies through an atomic use count and duplicated only when a
 * holder wants to write. Copying adds a use, moving passes the use on and leaves the source empty,
 * and release frees the buffer with its last use. Writers must go through mutableWords, which
 * first detaches from other holders.
 */
#include "data/protocol/WordArray.h"

#include <cstring>
#include <utility>

WordArray::WordArray(int count) {
    // A count of zero or less allocates nothing, not even a use count.
    if (count > 0) {
        m_count = count;
        m_words = new uint32_t[static_cast<std::size_t>(count)]();
        m_uses = new std::atomic<int32_t>(1);
    }
}

WordArray::WordArray(const uint32_t* words, int count) : WordArray(count) {
    if (count > 0) {
        std::memcpy(m_words, words, static_cast<std::size_t>(count) * sizeof(uint32_t));
    }
}

WordArray::WordArray(const WordArray& other) noexcept
    : m_count(other.m_count), m_words(other.m_words), m_uses(other.m_uses) {
    if (m_uses != nullptr) {
        m_uses->fetch_add(1, std::memory_order_relaxed);
    }
}

WordArray::WordArray(WordArray&& other) noexcept
    : m_count(std::exchange(other.m_count, 0)),
      m_words(std::exchange(other.m_words, nullptr)),
      m_uses(std::exchange(other.m_uses, nullptr)) {}

WordArray& WordArray::operator=(const WordArray& other) noexcept {
    if (this != &other && m_words != other.m_words) {
        // The copy takes its use of the new buffer before the old one is released.
        WordArray copy(other);
        *this = std::move(copy);
    }
    return *this;
}

WordArray& WordArray::operator=(WordArray&& other) noexcept {
    if (this != &other) {
        release();
        m_count = std::exchange(other.m_count, 0);
        m_words = std::exchange(other.m_words, nullptr);
        m_uses = std::exchange(other.m_uses, nullptr);
    }
    return *this;
}

WordArray::~WordArray() { release(); }

void WordArray::release() noexcept {
    // The last holder must see the other holders' accesses finished before deleting, hence acquire
    // and release ordering.
    if (m_uses != nullptr && m_uses->fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete[] m_words;
        delete m_uses;
    }
    m_words = nullptr;
    m_uses = nullptr;
    m_count = 0;
}

bool WordArray::isShared() const noexcept {
    return m_uses != nullptr && m_uses->load(std::memory_order_acquire) > 1;
}

uint32_t* WordArray::mutableWords() {
    if (isShared()) {
        // The pointer returned below is for immediate use: a copy made later shares this buffer
        // and would see further writes through it.
        WordArray own(m_words, m_count);
        *this = std::move(own);
    }
    return m_words;
}
