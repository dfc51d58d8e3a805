#pragma once
// An InputStream over bytes already in memory (database blobs, decoded base64, cache files).
// The bytes are borrowed: the creator keeps them alive for the stream's life and frees them.
#include "platform/core/InputStream.h"

#include <cstdint>

class ByteArrayInputStream final : public InputStream {
public:
    // A negative length is read as an empty stream.
    ByteArrayInputStream(const std::uint8_t* data, int length);

    int readBytes(std::uint8_t* buffer, int n) override;
    int read() override;

    int position() const { return m_position; }
    int length() const { return m_length; }

private:
    const std::uint8_t* m_data;
    int m_length;
    int m_position = 0;
};
