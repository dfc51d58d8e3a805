/*
 * Turns the collected conditions, order and limit into one SQL select and reads its rows through a
 * prepared SQLite statement. Callers add conditions first, then call open, then next until it is
 * false. open already steps to the first row, so next copies the row the statement stands on and
 * then steps ahead. m_done and m_failed carry the outcome between the two and tell the end of the
 * rows from an error.
 */
#include "data/store/Query.h"

#include <sqlite3.h>

#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/TableDefinition.h"
#include "data/store/TableRecord.h"
#include "platform/core/StringBuffer.h"

namespace {

const char16_t* operatorText(int op) {
    switch (op) {
    case QueryEqual:
        return u"=";
    case QueryLess:
        return u"<";
    case QueryLessOrEqual:
        return u"<=";
    case QueryGreater:
        return u">";
    case QueryGreaterOrEqual:
        return u">=";
    default:
        return u"";
    }
}

// Copies only as many of the eight bytes as the column's type needs. A value too wide for the
// column loses its high bytes: 300 (0x12C) given for an 8-bit column is compared as 44 (0x2C).
int bindCondition(sqlite3_stmt* statement, int parameter, ColumnType type, const unsigned char* bytes) {
    ColumnValue value{};
    switch (type) {
    case ColumnInt32:
        std::memcpy(&value.int32, bytes, sizeof value.int32);
        break;
    case ColumnInt64:
        std::memcpy(&value.int64, bytes, sizeof value.int64);
        break;
    case ColumnInt16:
        std::memcpy(&value.int16, bytes, sizeof value.int16);
        break;
    case ColumnInt8:
        std::memcpy(&value.int8, bytes, sizeof value.int8);
        break;
    case ColumnBool:
        value.boolean = bytes[0];
        break;
    case ColumnDouble:
        std::memcpy(&value.real, bytes, sizeof value.real);
        break;
    default:
        // Conditions are placed on numeric and double columns only.
        return SQLITE_OK;
    }
    return DatabaseTable::bindValue(statement, parameter, type, value);
}

}  // namespace

Query::Query(Database& database) : m_database(database) {
    m_conditions.reserve(4);
    m_order.reserve(4);
}

Query::~Query() {
    if (m_statement != nullptr) {
        sqlite3_finalize(m_statement);
    }
}

// Conditions appear in the SQL in the order they were added, and only this form can join with
// "or".
void Query::where(const QueryCondition& condition) {
    m_conditions.push_back(condition);
}

void Query::whereDouble(int column, int op, double value) {
    m_conditions.push_back(QueryCondition::withDouble(true, column, op, value));
}

void Query::whereInteger(int column, int op, int64_t value) {
    m_conditions.push_back(QueryCondition::withInteger(true, column, op, value));
}

void Query::orderBy(int column, bool descending) {
    m_order.emplace_back(column, descending);
}

bool Query::open(const TableDefinition& definition, const int* columns, int count) {
    m_columns = columns;
    m_columnCount = count;
    // Set to finished and failed first, so that each early return below leaves next refusing and
    // failed() true.
    m_done = true;
    m_failed = true;
    // Opening again drops the earlier cursor but keeps conditions, order and limit.
    if (m_statement != nullptr) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    const char16_t* name = definition.tableName();

    StringBuffer sql(u"select ");
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            sql.append(u",");
        }
        DatabaseTable::appendColumnName(sql, columns[i]);
    }
    sql.append(u" from ");
    sql.append(name);
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        const QueryCondition& condition = m_conditions[i];
        // The first condition's join flag is not used. No brackets are added, and SQL binds "and"
        // tighter than "or": A, or B, and C selects A or (B and C).
        if (i == 0) {
            sql.append(u" where ");
        } else {
            sql.append(condition.joinWithAnd != 0 ? u" and " : u" or ");
        }
        DatabaseTable::appendColumnName(sql, condition.column);
        if (condition.op == QueryRaw) {
            if (condition.rawText.text() != nullptr) {
                sql.append(condition.rawText.text());
            }
        } else {
            sql.append(operatorText(condition.op));
            sql.append(u"?");
        }
    }
    for (size_t i = 0; i < m_order.size(); ++i) {
        sql.append(i == 0 ? u" order by " : u",");
        DatabaseTable::appendColumnName(sql, m_order[i].first);
        if (m_order[i].second) {
            sql.append(u" desc");
        }
    }
    if (m_limit > -1) {
        sql.append(u" limit ");
        sql.append(static_cast<int32_t>(m_limit));
    }
    sql.append(u";");

    if (m_database.prepareStatement(sql.text(), sql.length(), &m_statement, name) != SQLITE_OK) {
        m_statement = nullptr;
        return false;
    }
    // SQLite numbers parameters from 1. The raw form has no question mark, so it must not advance
    // the count: with an equal, a raw and a less condition, the third one binds parameter 2.
    int parameter = 1;
    for (const QueryCondition& condition : m_conditions) {
        if (condition.op == QueryRaw) {
            continue;
        }
        ColumnType type = condition.column == -1 ? ColumnInt64 : definition.columnType(condition.column);
        if (bindCondition(m_statement, parameter, type, condition.bytes) != SQLITE_OK) {
            m_database.setError(name);
            return false;
        }
        parameter += 1;
    }
    int rc = m_database.step(m_statement, name);
    // A select without rows is not a failure: SQLITE_DONE here returns false with failed() false.
    m_failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    if (rc == SQLITE_ROW) {
        m_done = false;
        return true;
    }
    return false;
}

bool Query::next(const TableDefinition& definition, TableRecord& record) {
    if (m_done || m_statement == nullptr) {
        return false;
    }
    // Copied before the step, which invalidates the statement's current values. Result position
    // and table column differ: for columns {4, 1}, position 0 fills record column 4.
    for (int j = 0; j < m_columnCount; ++j) {
        int column = m_columns[j];
        DatabaseTable::readColumn(m_statement, j, definition.columnType(column), record, column);
    }
    int rc = m_database.step(m_statement, definition.tableName());
    if (rc == SQLITE_ROW) {
        return true;
    }
    m_done = true;
    // The copied row was the last. A failed step copies nothing more, and says so through
    // failed(): the scan did not reach the end of the rows.
    m_failed = rc != SQLITE_DONE;
    return rc == SQLITE_DONE;
}
