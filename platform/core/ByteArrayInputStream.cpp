/*
 * Serves reads by moving m_position through the borrowed bytes; once they are used up both reads
 * return -1, readBytes even when asked for 0 bytes.
 */
#include "platform/core/ByteArrayInputStream.h"

#include <algorithm>
#include <cstring>

// Null data makes an empty stream, whatever the length.
ByteArrayInputStream::ByteArrayInputStream(const std::uint8_t* data, int length)
    : m_data(data), m_length(data != nullptr && length > 0 ? length : 0) {}

int ByteArrayInputStream::readBytes(std::uint8_t* buffer, int n) {
    if (m_position >= m_length) {
        return -1;
    }
    int count = std::min(m_length - m_position, std::max(n, 0));
    if (count > 0) {
        std::memcpy(buffer, m_data + m_position, static_cast<std::size_t>(count));
        m_position += count;
    }
    return count;
}

int ByteArrayInputStream::read() {
    if (m_position >= m_length) {
        return -1;
    }
    return m_data[m_position++];
}
