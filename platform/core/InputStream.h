#pragma once
// The one pull interface through which bytes move: HTTP bodies, inflated gzip data and in-memory
// blobs all implement it, and the XML reader and the inflater consume it. The owner always
// destroys the concrete stream, so the interface is never deleted through a base pointer.
#include <cstdint>

class InputStream {
public:
    // Reads up to n bytes into buffer: the count read (at least 1 when n >= 1 and data remain,
    // 0 when n is 0), or -1 at the end of the stream.
    virtual int readBytes(std::uint8_t* buffer, int n) = 0;

    // The next byte (0-255), or -1 at the end of the stream.
    virtual int read() = 0;

    // Releases the source; most streams have nothing to release.
    virtual void close() {}

protected:
    InputStream() = default;
    InputStream(const InputStream&) = default;
    InputStream& operator=(const InputStream&) = default;
    ~InputStream() = default;
};
