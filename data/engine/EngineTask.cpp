/*
 * Defines what counts as the same task and how a task maps to table columns. getColumn fills a
 * ColumnValue from a field and setColumn loads a field from raw memory, so both switches must keep
 * the same column numbers. Copying leaves the row id behind, which makes a copy a record not yet
 * tied to a row.
 */
#include "data/engine/EngineTask.h"

#include <cstring>

EngineTask::EngineTask(int32_t type, double id1, double id2, const String& text1, const String& text2,
                       const String& text3, double stamp)
    : type(type), id1(id1), id2(id2), text1(text1), text2(text2), text3(text3), stamp(stamp) {}

EngineTask::EngineTask(const EngineTask& other)
    : TableRecord(),
      type(other.type),
      id1(other.id1),
      id2(other.id2),
      text1(other.text1),
      text2(other.text2),
      text3(other.text3),
      text4(other.text4),
      stamp(other.stamp) {}

EngineTask& EngineTask::operator=(const EngineTask& other) {
    if (this != &other) {
        // Zeroed, not left alone: the target's old row id would otherwise stay attached to the new
        // contents.
        rowId = 0;
        type = other.type;
        id1 = other.id1;
        id2 = other.id2;
        text1 = other.text1;
        text2 = other.text2;
        text3 = other.text3;
        text4 = other.text4;
        stamp = other.stamp;
    }
    return *this;
}

// text3, text4 and the stamp do not count: of two tasks that differ only in text3,
// EngineQueue::push drops the second.
bool EngineTask::equals(const EngineTask& other) const {
    return type == other.type && id1 == other.id1 && id2 == other.id2 && text1.equals(other.text1) &&
           text2.equals(other.text2);
}

const ColumnValue* EngineTask::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    ok = true;
    switch (column) {
    case -1:
        // Bound as a 64-bit integer by the table layer.
        buffer.int64 = rowId;
        break;
    case 0:
        buffer.real = stamp;
        break;
    case 1:
        buffer.int32 = type;
        break;
    case 2:
        buffer.real = id1;
        break;
    case 3:
        buffer.real = id2;
        break;
    case 4:
        buffer.text = text1.text();
        break;
    case 5:
        buffer.text = text2.text();
        break;
    case 6:
        buffer.text = text3.text();
        break;
    default:
        // The returned pointer is not null even here, so callers have to look at ok.
        ok = false;
        buffer.int64 = 0;
        break;
    }
    return &buffer;
}

// The length is ignored: numbers are read at the size of their field and texts up to their
// terminating zero. A null value leaves the field as it was.
void EngineTask::setColumn(int column, const void* value, int) {
    if (value == nullptr) {
        return;
    }
    switch (column) {
    case -1:
        std::memcpy(&rowId, value, sizeof rowId);
        break;
    case 0:
        std::memcpy(&stamp, value, sizeof stamp);
        break;
    case 1:
        std::memcpy(&type, value, sizeof type);
        break;
    case 2:
        std::memcpy(&id1, value, sizeof id1);
        break;
    case 3:
        std::memcpy(&id2, value, sizeof id2);
        break;
    case 4:
        text1 = String(static_cast<const char16_t*>(value));
        break;
    case 5:
        text2 = String(static_cast<const char16_t*>(value));
        break;
    case 6:
        text3 = String(static_cast<const char16_t*>(value));
        break;
    default:
        break;
    }
}
