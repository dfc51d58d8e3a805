#pragma once
// The body bytes that articles and ads carry in a blob column: either UTF-8 text or gzip bytes
// that arrived as base64. The record owns them; bodyText turns them back into text, reading a
// damaged or implausibly sized compressed body as empty text rather than failing.
#include <cstdint>
#include <memory>

#include "platform/core/StringBuffer.h"

class RecordBody {
public:
    RecordBody() = default;
    RecordBody(const RecordBody& other);
    RecordBody& operator=(const RecordBody& other);
    RecordBody(RecordBody&&) noexcept = default;
    RecordBody& operator=(RecordBody&&) noexcept = default;

    // A copy followed by one zero byte that the length does not count; no bytes (or a null
    // pointer) leave no body.
    void assign(const void* bytes, int length);
    // The bytes decoded from base64 text.
    void assignBase64(const char* text, int length);
    void clear();

    bool isEmpty() const { return m_bytes == nullptr; }
    const std::uint8_t* data() const { return m_bytes.get(); }
    int32_t length() const { return m_length; }

    // Plain: the UTF-8 converted (an empty body gives empty text). Compressed: none without a
    // body, else inflated to the size in the gzip trailer; empty text when that fails.
    std::unique_ptr<StringBuffer> text(bool compressed) const;

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    int32_t m_length = 0;
};
