/*
 * Stores queued tasks as rows and describes their table to the generic store classes. Most
 * operations fill one field of a blank task and pass a column list naming the field to match, so
 * the list and the field must agree. The descriptions further down have to stay in step with each
 * other and with the column numbers here.
 */
#include "data/engine/TaskTable.h"

#include <sqlite3.h>

#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Query.h"
#include "data/store/Transaction.h"

namespace {

// Column numbers: -1 is the row id, 0 the stamp and 4 text1. The row id is no declared column,
// which is why it lies outside 0 to 6.
const int StampColumn[] = {0};
const int Text1Column[] = {4};
const int RowIdColumn[] = {-1};
const int AllColumns[] = {-1, 0, 1, 2, 3, 4, 5, 6};

}  // namespace

TaskTable::TaskTable(Database& database) : m_database(database) {
    DatabaseTable(m_database).createTable(*this);
}

bool TaskTable::readRows(double stampFilter, std::vector<std::unique_ptr<EngineTask>>& out) {
    Query query(m_database);
    // 0 stands for "no filter", so a row stamped 0 cannot be asked for alone.
    if (stampFilter != 0) {
        query.whereDouble(0, QueryEqual, stampFilter);
    }
    bool more = query.open(*this, AllColumns, 8);
    while (more) {
        // Each row needs its own task, because the list takes ownership. The one made for the
        // last, unsuccessful step is dropped.
        auto task = std::make_unique<EngineTask>();
        more = query.next(*this, *task);
        if (more) {
            out.push_back(std::move(task));
        }
    }
    // The loop ends the same way at the last row and on an error; only this test tells them apart.
    return !query.failed();
}

bool TaskTable::hasStamp(double stamp, bool& exists) {
    EngineTask probe;
    probe.stamp = stamp;
    int count = 0;
    Transaction transaction(m_database);
    int rc = DatabaseTable(m_database).count(&count, *this, &probe, StampColumn, 1, nullptr, nullptr);
    // Set even when counting failed, so the return value has to be looked at first.
    exists = count > 0;
    return rc == 0;
}

int TaskTable::countWithText1(const String& text, int& count) {
    EngineTask probe;
    probe.text1 = text;
    return DatabaseTable(m_database).count(&count, *this, &probe, Text1Column, 1, nullptr, nullptr);
}

int TaskTable::rowCount(int& count) {
    return DatabaseTable(m_database).count(&count, *this, nullptr, nullptr, 0, nullptr, nullptr);
}

int TaskTable::add(const EngineTask& task) {
    return DatabaseTable(m_database).addRecord(*this, task, false);
}

int TaskTable::deleteByStamp(double stamp) {
    EngineTask probe;
    probe.stamp = stamp;
    return DatabaseTable(m_database).deleteRecord(nullptr, *this, probe, StampColumn, 1);
}

int TaskTable::deleteByRowId(int32_t rowId) {
    EngineTask probe;
    probe.rowId = rowId;
    return DatabaseTable(m_database).deleteRecord(nullptr, *this, probe, RowIdColumn, 1);
}

int TaskTable::deleteAll() {
    EngineTask probe;
    // With no match columns the blank task restricts nothing, and all rows go.
    return DatabaseTable(m_database).deleteRecord(nullptr, *this, probe, nullptr, 0);
}

const char16_t* TaskTable::tableName() const {
    return u"tasks";
}

ColumnType TaskTable::columnType(int column) const {
    switch (column) {
    case -1:
    case 1:
        return ColumnInt32;
    case 0:
    case 2:
    case 3:
        return ColumnDouble;
    case 4:
    case 5:
    case 6:
        return ColumnText;
    default:
        return ColumnNone;
    }
}

const char16_t* TaskTable::insertStatement() const {
    // Values are bound by position, one for each of columns 0 to 6. A new column needs another
    // placeholder, a type and a higher column count.
    return u"insert into tasks values (?, ?, ?, ?, ?, ?, ?);";
}

int TaskTable::columnCount() const {
    return 7;
}

bool TaskTable::isColumnFlagged(int column) const {
    return column == 0;
}

int TaskTable::indexCount() const {
    return 1;
}

void TaskTable::indexColumns(int, const int*& columns, int& count) const {
    // The caller gets a pointer to a static array, which stays valid after the return.
    columns = StampColumn;
    count = 1;
}

bool TaskTable::isUniqueIndex(int) const {
    return true;
}

bool TaskTable::hasCounterTable() const {
    return false;
}
