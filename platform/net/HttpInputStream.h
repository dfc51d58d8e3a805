#pragma once
// The body of an HTTP response as a pull stream. A body of at most 8192 declared bytes is read
// from the connection on demand; a longer one is read ahead by a thread of its own, a few blocks
// ahead of the parser at most, so parsing on the worker overlaps the transfer without holding
// the body. Fewer bytes than declared is an error, not a shorter body. Its owner calls close()
// before deleting it and before the connection goes; close() stops and waits for the reader.
#include <cstdint>
#include <memory>

#include "platform/core/InputStream.h"

class HttpConnection;
class HttpBodyState;

class HttpInputStream final : public InputStream {
public:
    static constexpr int BufferSize = 8192;

    // declaredLength is the "Content-Length" value, or -1 when the body runs to the end of the
    // connection. Above BufferSize the reader thread starts at once.
    HttpInputStream(HttpConnection* connection, int declaredLength);
    ~HttpInputStream();
    HttpInputStream(const HttpInputStream&) = delete;
    HttpInputStream& operator=(const HttpInputStream&) = delete;

    // Throw Exception "Http error: ..." when the connection fails or stalls.
    int readBytes(std::uint8_t* buffer, int n) override;
    int read() override;

    // The real release: stops the reader thread (signal, shut the socket down, wait) and frees
    // the buffers. Safe to call twice.
    void close() override;

    bool usesReaderThread() const { return m_state != nullptr; }
    // The most body bytes the reader thread held at once so far (for tests); 0 without one.
    long long readAheadPeak() const;

private:
    bool fill();
    bool fillDirect();
    bool fillFromReader();
    [[noreturn]] void fail();

    HttpConnection* m_connection;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    int m_capacity = BufferSize;
    int m_filled = 0;
    int m_position = 0;
    int m_remaining;  // declared bytes not yet read in direct mode; -1 when unknown
    std::unique_ptr<HttpBodyState> m_state;
};
