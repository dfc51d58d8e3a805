/*
 * Moves an enclosure's four fields to and from the column form that the table engine binds and
 * reads, with the Column values as the shared numbering.
 */
#include "data/store/EnclosureRecord.h"

#include <cstring>

// Texts are lent as pointers into this record, so it must outlive their use; an unknown column
// clears ok.
const ColumnValue* EnclosureRecord::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    ok = true;
    switch (column) {
    case Url:
        buffer.text = m_url.text();
        break;
    case ArticleId:
        buffer.real = m_articleId;
        break;
    case Kind:
        buffer.int32 = m_kind;
        break;
    case Caption:
        buffer.text = m_caption.text();
        break;
    default:
        ok = false;
        buffer.int64 = 0;
        break;
    }
    return &buffer;
}

void EnclosureRecord::setColumn(int column, const void* value, int) {
    switch (column) {
    case Url:
        m_url = static_cast<const char16_t*>(value);
        break;
    case ArticleId:
        // The value arrives as untyped bytes, and memcpy reads them without relying on alignment.
        std::memcpy(&m_articleId, value, sizeof m_articleId);
        break;
    case Kind:
        std::memcpy(&m_kind, value, sizeof m_kind);
        break;
    case Caption:
        m_caption = static_cast<const char16_t*>(value);
        break;
    default:
        break;
    }
}
