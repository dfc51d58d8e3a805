/*
 * Wraps an Inflater in the gzip container: the constructor consumes the header, decoding runs on
 * from there, and the trailer is compared once the final block has ended. All of it reads through
 * the one Inflater, because that buffers source bytes ahead of need and may already hold the
 * container's bytes. Inflater::Failure becomes an Exception here, and after a failure readBytes
 * does not enter the decoder again.
 */
#include "platform/core/GZIPInputStream.h"

#include "platform/core/Exception.h"
#include "platform/core/Inflater.h"

namespace {

// Lies outside the Inflater::Error values 0 to 2, so failureText gives it the default text.
constexpr int FormatError = 100;

constexpr int FlagHeaderCrc = 2;
constexpr int FlagExtra = 4;
constexpr int FlagName = 8;
constexpr int FlagComment = 16;

int readSource(void* context, uint8_t* buffer, int capacity) {
    return static_cast<InputStream*>(context)->readBytes(buffer, capacity);
}

const char16_t* failureText(int error) {
    switch (error) {
    case int(Inflater::Error::TruncatedInput):
        return u"GZIPInputStream: Unable to read data";
    case int(Inflater::Error::InvalidBlock):
        return u"GZIPInputStream: Invalid GZIP block";
    case int(Inflater::Error::InvalidData):
        return u"GZIPInputStream: Invalid GZIP data";
    default:
        return u"GZIPInputStream: Invalid GZIP format";
    }
}

}  // namespace

GZIPInputStream::GZIPInputStream(InputStream* source, int size) : GZIPInputStream(source, size, false) {}

GZIPInputStream::GZIPInputStream(InputStream* source, int wholeSize, bool whole)
    : m_inflater(new Inflater(readSource, source, whole ? wholeSize : -1)) {
    // Format errors from readHeader are Exceptions and pass this catch; a source that ends inside
    // the header arrives as a Failure.
    try {
        readHeader();
    } catch (const Inflater::Failure& failure) {
        failWith(int(failure.error));
    }
}

GZIPInputStream::~GZIPInputStream() = default;

void GZIPInputStream::failWith(int error) {
    m_failure = error;
    throw Exception(String(failureText(error)));
}

void GZIPInputStream::readHeader() {
    Inflater& in = *m_inflater;
    if (in.readByte() != 0x1F || in.readByte() != 0x8B || in.readByte() != 8) {
        failWith(FormatError);
    }
    const int flags = in.readByte();
    for (int i = 0; i < 6; ++i) {
        in.readByte();
    }
    // The optional fields come in this fixed order, and those present must be stepped over to
    // reach the deflate data. The length is little-endian: bytes 05 01 give 261.
    if (flags & FlagExtra) {
        int length = in.readByte();
        length |= in.readByte() << 8;
        for (int i = 0; i < length; ++i) {
            in.readByte();
        }
    }
    if (flags & FlagName) {
        while (in.readByte() != 0) {
        }
    }
    if (flags & FlagComment) {
        while (in.readByte() != 0) {
        }
    }
    if (flags & FlagHeaderCrc) {
        in.readByte();
        in.readByte();
    }
}

void GZIPInputStream::checkTrailerWhenFinished() {
    // A request that ends exactly on the last data byte can leave the end-of-block code unread;
    // the trailer is then compared by the next readBytes, which returns -1.
    if (m_trailerChecked || !m_inflater->finished()) {
        return;
    }
    Inflater& in = *m_inflater;
    uint32_t crc = 0;
    uint32_t size = 0;
    try {
        for (int shift = 0; shift < 32; shift += 8) {
            crc |= uint32_t(in.readByte()) << shift;
        }
        for (int shift = 0; shift < 32; shift += 8) {
            size |= uint32_t(in.readByte()) << shift;
        }
    } catch (const Inflater::Failure&) {
        // A trailer cut short counts as bad data, not as TruncatedInput.
        failWith(int(Inflater::Error::InvalidData));
    }
    // The trailer holds the length modulo 2^32.
    if (crc != in.outputCrc() || size != uint32_t(uint64_t(in.outputCount()))) {
        failWith(int(Inflater::Error::InvalidData));
    }
    m_trailerChecked = true;
}

std::unique_ptr<GZIPInputStream>& GZIPInputStream::create(std::unique_ptr<GZIPInputStream>& holder,
                                                          InputStream* source, int size,
                                                          int compressedLength) {
    // Emptied before the checks, so a call that throws leaves no old stream behind.
    holder.reset();
    // With 100 compressed bytes the largest accepted size is 103200; the product is 64-bit so it
    // cannot overflow.
    if (size <= 0 || size > MaxWholeSize ||
        (compressedLength >= 0 && int64_t(size) > int64_t(MaxExpansion) * compressedLength)) {
        throw Exception(String(u"GZIPInputStream: Invalid uncompressed size"));
    }
    std::unique_ptr<GZIPInputStream> stream(new GZIPInputStream(source, size, true));
    try {
        stream->m_inflater->inflateAll();
    } catch (const Inflater::Failure& failure) {
        stream->failWith(int(failure.error));
    }
    stream->checkTrailerWhenFinished();
    holder = std::move(stream);
    return holder;
}

void GZIPInputStream::deleteGZIPInputStream(std::unique_ptr<GZIPInputStream>& holder) {
    holder.reset();
}

int GZIPInputStream::readBytes(std::uint8_t* buffer, int n) {
    if (m_failure >= 0) {
        failWith(m_failure);
    }
    if (n <= 0) {
        return -1;
    }
    int produced;
    try {
        produced = m_inflater->read(buffer, n);
    } catch (const Inflater::Failure& failure) {
        failWith(int(failure.error));
    }
    // A mismatch throws even though buffer already holds the last bytes.
    checkTrailerWhenFinished();
    return produced > 0 ? produced : -1;
}

int GZIPInputStream::read() {
    std::uint8_t byte;
    return readBytes(&byte, 1) == 1 ? byte : -1;
}

const std::uint8_t* GZIPInputStream::window() const {
    return m_inflater->output();
}

int GZIPInputStream::outputCount() const {
    return int(m_inflater->outputCount());
}
