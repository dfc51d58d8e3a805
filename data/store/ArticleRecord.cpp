/*
 * Moves single values between an article record and its numbered columns, so that table code can
 * handle a row without knowing the fields. Reading fills the caller's buffer, with texts and the
 * body handed out as pointers; writing takes an untyped pointer whose expected form depends on the
 * column. The body has a second way in, which may decode base64.
 */
#include "data/store/ArticleRecord.h"

#include <cstring>

namespace {

// Copies the bytes instead of casting the pointer, so the value needs no particular alignment.
int32_t int32From(const void* value) {
    int32_t number;
    std::memcpy(&number, value, sizeof number);
    return number;
}

double doubleFrom(const void* value) {
    double number;
    std::memcpy(&number, value, sizeof number);
    return number;
}

}  // namespace

// Only the buffer member that fits the column's type is written. Text and body pointers lead into
// the record, so they hold only while it lives and that field stays unchanged.
const ColumnValue* ArticleRecord::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    ok = true;
    switch (column) {
    case Id:
        buffer.real = m_id;
        break;
    case FeedId:
        buffer.real = m_feedId;
        break;
    case FolderId:
        buffer.real = m_folderId;
        break;
    case Slot:
        buffer.int32 = m_slot;
        break;
    case Unread:
        buffer.int8 = m_unread;
        break;
    case Seen:
        buffer.int8 = m_seen;
        break;
    case Saved:
        buffer.int8 = m_saved;
        break;
    case FullStory:
        buffer.int8 = m_fullStory;
        break;
    case Relevance:
        buffer.int16 = m_relevance;
        break;
    case Date:
        buffer.int32 = m_date;
        break;
    case Link:
        buffer.text = m_link.text();
        break;
    case Author:
        buffer.text = m_author.text();
        break;
    case Thumbnail:
        buffer.text = m_thumbnail.text();
        break;
    case Unused13:
        buffer.text = m_unused13.text();
        break;
    case Unused14:
        buffer.int32 = m_unused14;
        break;
    case Compressed:
        buffer.boolean = m_compressed ? 1 : 0;
        break;
    case Title:
        buffer.text = m_title.text();
        break;
    case Logo:
        buffer.text = m_logo.text();
        break;
    case Body:
        buffer.blob.data = m_body.data();
        buffer.blob.size = m_body.length();
        break;
    case Position:
        buffer.int32 = m_position;
        break;
    default:
        // The returned pointer is not null even here, so ok alone tells of an unknown column, such
        // as -1 or 20.
        ok = false;
        buffer.int64 = 0;
        break;
    }
    return &buffer;
}

void ArticleRecord::setColumn(int column, const void* value, int length) {
    switch (column) {
    case Id:
        m_id = doubleFrom(value);
        break;
    case FeedId:
        m_feedId = doubleFrom(value);
        break;
    case FolderId:
        m_folderId = doubleFrom(value);
        break;
    case Slot:
        m_slot = int32From(value);
        break;
    case Unread:
        // The flags and the relevance are read as four-byte integers and then narrowed, unlike the
        // compressed flag, which is read as a single byte.
        m_unread = static_cast<int8_t>(int32From(value));
        break;
    case Seen:
        m_seen = static_cast<int8_t>(int32From(value));
        break;
    case Saved:
        m_saved = static_cast<int8_t>(int32From(value));
        break;
    case FullStory:
        m_fullStory = static_cast<int8_t>(int32From(value));
        break;
    case Relevance:
        m_relevance = static_cast<int16_t>(int32From(value));
        break;
    case Date:
        m_date = int32From(value);
        break;
    case Link:
        m_link = static_cast<const char16_t*>(value);
        break;
    case Author:
        m_author = static_cast<const char16_t*>(value);
        break;
    case Thumbnail:
        m_thumbnail = static_cast<const char16_t*>(value);
        break;
    case Unused13:
        m_unused13 = static_cast<const char16_t*>(value);
        break;
    case Unused14:
        m_unused14 = int32From(value);
        break;
    case Compressed:
        m_compressed = *static_cast<const uint8_t*>(value) != 0;
        break;
    case Title:
        m_title = static_cast<const char16_t*>(value);
        break;
    case Logo:
        m_logo = static_cast<const char16_t*>(value);
        break;
    case Body:
        // Stored as given, whatever the compressed flag says; this is the only case that uses
        // length.
        m_body.assign(value, length);
        break;
    case Position:
        m_position = int32From(value);
        break;
    default:
        break;
    }
}

// The flag counts only at this moment: changing it later does not convert the body already held.
void ArticleRecord::setBody(const char* bytes, int length) {
    if (m_compressed) {
        m_body.assignBase64(bytes, length);
    } else {
        m_body.assign(bytes, length);
    }
}
