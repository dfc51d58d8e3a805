#pragma once
// Inflates gzip data: server replies streamed through readBytes as the XML reader pulls them, and
// gzip blobs from the database inflated whole by create, whose window then holds the output.
// The member's trailer (CRC-32 and length) is checked as soon as its final block ends, so damaged
// data fails instead of reading as other text. Failures throw Exception with a text that starts
// "GZIPInputStream: ".
#include <cstdint>
#include <memory>

#include "platform/core/InputStream.h"

class Inflater;

class GZIPInputStream final : public InputStream {
public:
    // Largest output create accepts, whatever the blob's trailer claims.
    static constexpr int MaxWholeSize = 256 * 1024 * 1024;
    // Deflate cannot expand one input byte to more than this many output bytes.
    static constexpr int MaxExpansion = 1032;

    // Streaming over source (not owned, never closed). Reads and checks the gzip header at once.
    // size is the length the server announced; the history is always 32 KiB, so a wrong
    // announcement cannot cut the data short.
    GZIPInputStream(InputStream* source, int size);
    ~GZIPInputStream();

    GZIPInputStream(const GZIPInputStream&) = delete;
    GZIPInputStream& operator=(const GZIPInputStream&) = delete;

    // Inflates a whole member into a window of size bytes (the blob's trailer size), stores the
    // stream in holder and returns it. compressedLength, when known (>= 0), bounds size by what
    // deflate can expand to; a size <= 0 or beyond the bounds throws before anything is allocated.
    static std::unique_ptr<GZIPInputStream>& create(std::unique_ptr<GZIPInputStream>& holder,
                                                    InputStream* source, int size,
                                                    int compressedLength = -1);
    static void deleteGZIPInputStream(std::unique_ptr<GZIPInputStream>& holder);

    // n = 0 gives -1, as the end does.
    int readBytes(std::uint8_t* buffer, int n) override;
    int read() override;

    // After create: the decompressed bytes are the first outputCount() bytes of the window.
    const std::uint8_t* window() const;
    int outputCount() const;

private:
    GZIPInputStream(InputStream* source, int wholeSize, bool whole);
    void readHeader();
    // Once the final block has ended: the trailer must be there and match what was produced.
    void checkTrailerWhenFinished();
    [[noreturn]] void failWith(int error);

    std::unique_ptr<Inflater> m_inflater;
    // Set by the first failure; every later call throws the same text.
    int m_failure = -1;
    bool m_trailerChecked = false;
};
