/*
 * Converts an ad between its members, the numbered columns of its table and the raw attribute
 * forms of the server's reply. Table code goes through getColumn and setColumn, one column per
 * call, with the value's C++ form fixed by the column. The static helpers turn reply attributes
 * into member values, and setBody takes the reply's body, which depends on the compressed flag
 * already being set.
 */
#include "data/store/AdRecord.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Copied bytewise, so the pointer needs no alignment; four bytes must be readable.
int32_t int32From(const void* value) {
    int32_t number;
    std::memcpy(&number, value, sizeof number);
    return number;
}

// Reads a single byte, unlike the integer columns: a caller may pass the address of a one-byte
// flag.
bool boolFrom(const void* value) {
    return *static_cast<const uint8_t*>(value) != 0;
}

}  // namespace

// Letters may repeat and come in any order: "fs" gives 0x1 | 0x8 = 9. An attribute holding only
// unknown letters gives 0, whereas an empty one gives 15.
int8_t AdRecord::letterBits(const String& attribute) {
    if (attribute.isEmpty()) {
        return AllLetters;
    }
    int8_t bits = 0;
    for (int i = 0; i < attribute.length(); ++i) {
        switch (attribute.charAt(i)) {
        case u'f':
            bits |= 0x1;
            break;
        case u'a':
            bits |= 0x2;
            break;
        case u'd':
            bits |= 0x4;
            break;
        case u's':
            bits |= 0x8;
            break;
        default:
            break;
        }
    }
    return bits;
}

// For example 1700000000999 gives 1700000000, and 1e13, which is 1e10 seconds, is held at
// 2147483647.
int32_t AdRecord::endSeconds(double milliseconds) {
    double seconds = std::trunc(milliseconds * 0.001);
    // A value the server got wrong must not overflow the conversion.
    if (!(seconds > std::numeric_limits<int32_t>::min())) {
        // NaN fails every comparison, so the negated test above brings it here along with the
        // values that are too small.
        return std::isnan(seconds) ? 0 : std::numeric_limits<int32_t>::min();
    }
    if (seconds >= std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(seconds);
}

const ColumnValue* AdRecord::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    ok = true;
    switch (column) {
    case RowId:
        buffer.int32 = m_rowId;
        break;
    case Id:
        buffer.real = m_id;
        break;
    case Provider:
        buffer.int32 = m_provider;
        break;
    case Stale:
        buffer.boolean = m_stale ? 1 : 0;
        break;
    case Letters:
        buffer.int8 = m_letters;
        break;
    case Mma:
        buffer.text = m_mma.text();
        break;
    case Image:
        buffer.text = m_image.text();
        break;
    case Text:
        buffer.text = m_text.text();
        break;
    case WebLink:
        buffer.text = m_webLink.text();
        break;
    case PhoneLink:
        buffer.text = m_phoneLink.text();
        break;
    case EmailLink:
        buffer.boolean = m_emailLink ? 1 : 0;
        break;
    case End:
        buffer.int32 = m_end;
        break;
    case N:
        buffer.int32 = m_n;
        break;
    case Keyword:
        buffer.text = m_keyword.text();
        break;
    case Compressed:
        buffer.boolean = m_compressed ? 1 : 0;
        break;
    case Body:
        buffer.blob.data = m_body.data();
        buffer.blob.size = m_body.length();
        break;
    default:
        ok = false;
        buffer.int64 = 0;
        break;
    }
    return &buffer;
}

// The length matters for the body alone; text is taken as a UTF-16 string from the pointer.
void AdRecord::setColumn(int column, const void* value, int length) {
    switch (column) {
    case RowId:
        m_rowId = int32From(value);
        break;
    case Id:
        std::memcpy(&m_id, value, sizeof m_id);
        break;
    case Provider:
        m_provider = int32From(value);
        break;
    case Stale:
        m_stale = boolFrom(value);
        break;
    case Letters:
        // Letters is passed as a 32-bit integer and narrowed, so a pointer to a lone int8_t would
        // be read past its end.
        m_letters = static_cast<int8_t>(int32From(value));
        break;
    case Mma:
        m_mma = static_cast<const char16_t*>(value);
        break;
    case Image:
        m_image = static_cast<const char16_t*>(value);
        break;
    case Text:
        m_text = static_cast<const char16_t*>(value);
        break;
    case WebLink:
        m_webLink = static_cast<const char16_t*>(value);
        break;
    case PhoneLink:
        m_phoneLink = static_cast<const char16_t*>(value);
        break;
    case EmailLink:
        m_emailLink = boolFrom(value);
        break;
    case End:
        m_end = int32From(value);
        break;
    case N:
        m_n = int32From(value);
        break;
    case Keyword:
        m_keyword = static_cast<const char16_t*>(value);
        break;
    case Compressed:
        m_compressed = boolFrom(value);
        break;
    case Body:
        // Stored bytes are taken as they are, even for a compressed ad; only setBody decodes
        // base64.
        m_body.assign(value, length);
        break;
    default:
        break;
    }
}

void AdRecord::setBody(const char* bytes, int length) {
    if (m_compressed) {
        m_body.assignBase64(bytes, length);
    } else {
        m_body.assign(bytes, length);
    }
}
