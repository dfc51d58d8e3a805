/*
 * Keeps a body as a private byte copy and turns it into text on request. Copying and both ways of
 * assigning go through assign, which clears the body on empty input. The bytes carry no note of
 * whether they are compressed, so the caller of text must know.
 */
#include "data/store/RecordBody.h"

#include <cstring>

#include "platform/core/Base64.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/ByteBuffer.h"
#include "platform/core/Exception.h"
#include "platform/core/GZIPInputStream.h"

RecordBody::RecordBody(const RecordBody& other) {
    assign(other.m_bytes.get(), other.m_length);
}

RecordBody& RecordBody::operator=(const RecordBody& other) {
    if (this != &other) {
        assign(other.m_bytes.get(), other.m_length);
    }
    return *this;
}

void RecordBody::assign(const void* bytes, int length) {
    if (bytes == nullptr || length <= 0) {
        clear();
        return;
    }
    // Built aside before m_bytes is replaced, so a failed allocation leaves the old body, and
    // bytes may even point into it.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[length + 1]);
    std::memcpy(copy.get(), bytes, length);
    copy[length] = 0;
    m_bytes = std::move(copy);
    m_length = length;
}

void RecordBody::assignBase64(const char* text, int length) {
    // Four characters decode to three bytes: 8 characters ask for 8 * 3 / 4 + 4 = 10 bytes, 6 for
    // the result and 4 spare.
    ByteBuffer decoded(length > 0 ? length * 3 / 4 + 4 : 4);
    if (text != nullptr && length > 0) {
        base64Decode(decoded, text, length);
    }
    assign(decoded.data(), decoded.length());
}

void RecordBody::clear() {
    m_bytes.reset();
    m_length = 0;
}

std::unique_ptr<StringBuffer> RecordBody::text(bool compressed) const {
    if (!compressed) {
        const char* bytes = reinterpret_cast<const char*>(m_bytes.get());
        return std::make_unique<StringBuffer>(StringBuffer::fromUtf8(bytes != nullptr ? bytes : "", m_length));
    }
    if (m_bytes == nullptr) {
        return nullptr;
    }
    if (m_length < 4) {
        return std::make_unique<StringBuffer>();
    }
    // The trailer's size comes from the server: GZIPInputStream refuses one beyond its cap or
    // beyond what this many compressed bytes can expand to.
    const std::uint8_t* tail = m_bytes.get() + m_length - 4;
    // Gzip data ends with the uncompressed size, low byte first: hex 10 27 00 00 is 0x2710, or
    // 10000. A size that does not fit an int is passed on as -1.
    uint32_t size = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 | uint32_t(tail[3]) << 24;
    ByteArrayInputStream source(m_bytes.get(), m_length);
    // Declared outside the try so that the catch can release it too.
    std::unique_ptr<GZIPInputStream> inflated;
    try {
        GZIPInputStream::create(inflated, &source, size > 0x7FFFFFFFu ? -1 : int(size), m_length);
        auto text = std::make_unique<StringBuffer>(StringBuffer::fromUtf8(
            reinterpret_cast<const char*>(inflated->window()), inflated->outputCount()));
        GZIPInputStream::deleteGZIPInputStream(inflated);
        return text;
    } catch (const std::exception&) {
        GZIPInputStream::deleteGZIPInputStream(inflated);
        return std::make_unique<StringBuffer>();
    }
}
