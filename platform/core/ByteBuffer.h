#pragma once
// Growable byte array that decoders append to (base64, gzip, HTTP bodies). It grows by a quarter
// plus a byte and copies only the bytes in use, so byte-by-byte appends stay cheap.
// Invariant: after every append length < capacity (one spare byte is always kept).
#include <cstdint>
#include <memory>

class ByteBuffer {
public:
    // A negative capacity is taken as 0.
    explicit ByteBuffer(int capacity);
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Nothing when n <= capacity; else a block of (n + 1) * 5 / 4 bytes receives the bytes in use.
    // Throws std::length_error when the size cannot be held in 32 bits.
    void ensureCapacity(int n);

    void append(std::uint8_t byte);
    void appendBytes(const std::uint8_t* bytes, int n);

    std::uint8_t* data() { return m_data.get(); }
    const std::uint8_t* data() const { return m_data.get(); }
    int length() const { return m_length; }
    int capacity() const { return m_capacity; }

    // Empties the buffer and keeps its block.
    void reset() { m_length = 0; }

    // Hands the block to the caller and leaves the buffer empty with no block.
    std::unique_ptr<std::uint8_t[]> detach();

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    int m_capacity;
    int m_length = 0;
};
