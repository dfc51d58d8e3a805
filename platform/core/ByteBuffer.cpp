/*
 * Keeps the bytes in one owned block that is replaced by a larger one when an append needs room,
 * so a pointer from data() holds only until the buffer grows or is detached.
 */
#include "platform/core/ByteBuffer.h"

#include <climits>
#include <cstring>
#include <stdexcept>

ByteBuffer::ByteBuffer(int capacity) : m_capacity(capacity > 0 ? capacity : 0) {
    if (m_capacity > 0) {
        m_data.reset(new std::uint8_t[static_cast<std::size_t>(m_capacity)]);
    }
}

void ByteBuffer::ensureCapacity(int n) {
    if (n <= m_capacity) {
        return;
    }
    // Worked out in 64 bits because the product can pass INT_MAX; n = 100 gives 101 * 5 / 4 = 126.
    long long grown = (static_cast<long long>(n) + 1) * 5 / 4;
    if (grown > INT_MAX) {
        grown = INT_MAX;
    }
    // Allocated before the old block is released, so a failed allocation leaves the buffer
    // unchanged.
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[static_cast<std::size_t>(grown)]);
    if (m_length > 0) {
        std::memcpy(block.get(), m_data.get(), static_cast<std::size_t>(m_length));
    }
    m_data = std::move(block);
    m_capacity = static_cast<int>(grown);
}

void ByteBuffer::append(std::uint8_t byte) {
    if (m_length > INT_MAX - 2) {
        throw std::length_error("ByteBuffer.append()");
    }
    ensureCapacity(m_length + 2);
    m_data[m_length++] = byte;
}

void ByteBuffer::appendBytes(const std::uint8_t* bytes, int n) {
    if (n <= 0) {
        return;
    }
    // Written as a subtraction because m_length + n could overflow.
    if (n > INT_MAX - 1 - m_length) {
        throw std::length_error("ByteBuffer.appendBytes()");
    }
    ensureCapacity(m_length + n + 1);
    std::memcpy(m_data.get() + m_length, bytes, static_cast<std::size_t>(n));
    m_length += n;
}

std::unique_ptr<std::uint8_t[]> ByteBuffer::detach() {
    m_capacity = 0;
    m_length = 0;
    return std::move(m_data);
}
