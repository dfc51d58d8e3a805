/*
 * Builds SQL from a table definition and runs it for records, so callers name tables and columns
 * by definition and number. The record operations share one path: open a Transaction, build the
 * text, prepare it or reuse the cached Statement, bind values from the record, step once, finish
 * the statement, commit. The Transaction comes first because the cached statements and the
 * connection's change count are shared between threads. A failing result returns before the
 * commit, with its text already recorded in the Database.
 */
#include "data/store/DatabaseTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/store/Database.h"
#include "data/store/Statement.h"
#include "data/store/TableDefinition.h"
#include "data/store/TableRecord.h"
#include "data/store/Transaction.h"
#include "platform/core/StringBuffer.h"

namespace {

// The declared type sets the column's affinity in SQLite. An unknown type gives an empty text,
// which leaves the column without one.
const char16_t* declaredType(ColumnType type) {
    switch (type) {
    case ColumnInt32:
    case ColumnInt64:
    case ColumnInt16:
    case ColumnInt8:
    case ColumnBool:
        return u"NUMERIC";
    case ColumnDouble:
        return u"REAL";
    case ColumnText:
        return u"TEXT";
    case ColumnBlob:
        return u"BLOB";
    default:
        return u"";
    }
}

// Operator arrays may hold only the codes 0 to 4; any other code adds no operator to the term.
const char16_t* operatorText(int op) {
    switch (op) {
    case 0:
        return u"=";
    case 1:
        return u"<";
    case 2:
        return u"<=";
    case 3:
        return u">";
    case 4:
        return u">=";
    default:
        return u"";
    }
}

// The row id is bound and read as a 64-bit integer.
ColumnType typeOf(const TableDefinition& definition, int column) {
    return column == -1 ? ColumnInt64 : definition.columnType(column);
}

// Columns {0, 2} give "col1,col3".
void appendNameList(StringBuffer& sql, const int* columns, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            sql.append(u",");
        }
        DatabaseTable::appendColumnName(sql, columns[i]);
    }
}

// Terms are joined by "and", and null operators mean equality throughout. Columns {0, 2} with
// operators {0, 3} give " where col1=? and col3>?". A count of zero adds no clause at all, so the
// statement then applies to the whole table.
void appendWhere(StringBuffer& sql, const int* columns, int count, const int* operators) {
    if (count <= 0) {
        return;
    }
    sql.append(u" where ");
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            sql.append(u" and ");
        }
        DatabaseTable::appendColumnName(sql, columns[i]);
        sql.append(operators != nullptr ? operatorText(operators[i]) : u"=");
        sql.append(u"?");
    }
}

// A select that finds nothing ends in DONE, so both results mean that the step worked.
bool isRowOrDone(int rc) {
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

}  // namespace

// Column numbers start at 0 in the code and at 1 in the database: column 0 is "col1", column 3 is
// "col4". These names are part of the stored tables, so the shift by one must stay.
void DatabaseTable::appendColumnName(StringBuffer& sql, int column) {
    if (column == -1) {
        sql.append(u"rowid");
    } else {
        sql.append(u"col");
        sql.append(static_cast<int32_t>(column + 1));
    }
}

// With borrowed set, SQLite keeps only a pointer to a text or blob, so the record must stay
// unchanged until finishCached() has cleared the bindings. A type without a case binds nothing and
// still reports OK, which leaves the parameter NULL.
int DatabaseTable::bindValue(sqlite3_stmt* statement, int parameter, ColumnType type, const ColumnValue& value,
                             bool borrowed) {
    switch (type) {
    case ColumnInt32:
        return sqlite3_bind_int(statement, parameter, value.int32);
    case ColumnInt64:
        return sqlite3_bind_int64(statement, parameter, value.int64);
    case ColumnInt16:
        return sqlite3_bind_int(statement, parameter, value.int16);
    case ColumnInt8:
        return sqlite3_bind_int(statement, parameter, value.int8);
    case ColumnBool:
        // Normalised to 1 because readColumn() takes nothing but exactly 1 as true.
        return sqlite3_bind_int(statement, parameter, value.boolean != 0 ? 1 : 0);
    case ColumnDouble:
        // SQLite turns a NaN into NULL and may keep a negative zero as the integer 0; such a
        // value (a 64-bit token kept as the bits of a double can be either) is stored as its
        // eight bytes instead, and read back from them.
        if (std::isnan(value.real) || (value.real == 0 && std::signbit(value.real))) {
            // Copied even when borrowed is set: the double lies in the caller's local ColumnValue,
            // which is gone before the statement is stepped.
            return sqlite3_bind_blob(statement, parameter, &value.real, sizeof value.real, SQLITE_TRANSIENT);
        }
        return sqlite3_bind_double(statement, parameter, value.real);
    case ColumnText:
        // A null pointer is stored as NULL but comes back from readColumn() as an empty text, so
        // the difference does not survive a round trip.
        if (value.text == nullptr) {
            return sqlite3_bind_null(statement, parameter);
        }
        // An empty text is bound as text, never as NULL.
        if (borrowed) {
            // The length is in bytes, two for each UTF-16 unit: "abc" binds 6.
            return sqlite3_bind_text16(statement, parameter, value.text, String::lengthOf(value.text) * 2,
                                       SQLITE_STATIC);
        }
        return bindText16(statement, parameter, value.text, String::lengthOf(value.text) * 2);
    case ColumnBlob:
        // An empty blob is stored with length zero rather than as NULL; readColumn() hands it back
        // as a null pointer with size 0.
        if (value.blob.data == nullptr || value.blob.size <= 0) {
            return sqlite3_bind_zeroblob(statement, parameter, 0);
        }
        return sqlite3_bind_blob(statement, parameter, value.blob.data, value.blob.size,
                                 borrowed ? SQLITE_STATIC : SQLITE_TRANSIENT);
    default:
        return SQLITE_OK;
    }
}

// Passes one result column to the record by pointer. The pointer leads to a local variable or to
// memory that SQLite owns until the next step or reset, so setColumn() must copy what it needs
// during the call.
void DatabaseTable::readColumn(sqlite3_stmt* statement, int index, ColumnType type, TableRecord& record, int target) {
    switch (type) {
    case ColumnInt32:
    case ColumnInt16:
    case ColumnInt8: {
        // The narrow types are handed over as a full 32-bit integer too, and the record does the
        // narrowing; its setColumn() must expect four bytes here.
        int32_t value = sqlite3_column_int(statement, index);
        record.setColumn(target, &value, 0);
        break;
    }
    case ColumnInt64: {
        int64_t value = sqlite3_column_int64(statement, index);
        record.setColumn(target, &value, 0);
        break;
    }
    case ColumnBool: {
        uint8_t value = sqlite3_column_int64(statement, index) == 1 ? 1 : 0;
        record.setColumn(target, &value, 0);
        break;
    }
    case ColumnDouble: {
        double value = 0;
        // The counterpart of the eight-byte form written by bindValue(). Both the blob type and
        // the exact size are checked, so ordinary numbers take the other branch.
        if (sqlite3_column_type(statement, index) == SQLITE_BLOB &&
            sqlite3_column_bytes(statement, index) == static_cast<int>(sizeof value)) {
            std::memcpy(&value, sqlite3_column_blob(statement, index), sizeof value);
        } else {
            value = sqlite3_column_double(statement, index);
        }
        record.setColumn(target, &value, 0);
        break;
    }
    case ColumnText: {
        const void* text = sqlite3_column_text16(statement, index);
        // The length is passed as 0, so the record has to find the end of the text by its
        // terminating zero.
        record.setColumn(target, text != nullptr ? text : u"", 0);
        break;
    }
    case ColumnBlob: {
        const void* data = sqlite3_column_blob(statement, index);
        // Asked for after the data pointer: fetching the blob may convert the value, and the size
        // must be that of the converted form.
        int size = sqlite3_column_bytes(statement, index);
        record.setColumn(target, size > 0 ? data : nullptr, size > 0 ? size : 0);
        break;
    }
    default:
        break;
    }
}

// Binds one placeholder per column and leaves the parameter number at the next free one, so two
// calls can follow each other: an update with two set columns and one where column binds 1 and 2
// in the first call and 3 in the second. The first failing bind ends the loop with its error
// recorded.
int DatabaseTable::bindColumns(sqlite3_stmt* statement, int& parameter, const TableDefinition& definition,
                               const TableRecord* record, const int* columns, int count) {
    for (int i = 0; i < count; ++i) {
        int column = columns[i];
        ColumnValue buffer{};
        bool ok = false;
        // Without a record, or for a column the record does not supply, NULL is bound. An equality
        // term with NULL matches no row; a CacheRecord asked for the row id (-1) therefore finds
        // nothing.
        const ColumnValue* value = record != nullptr ? record->getColumn(buffer, column, ok) : nullptr;
        // Every term has its own placeholder, so each takes the next number even when it
        // binds nothing.
        int rc = ok && value != nullptr ? bindValue(statement, parameter, typeOf(definition, column), *value, true)
                                        : sqlite3_bind_null(statement, parameter);
        parameter += 1;
        if (rc != SQLITE_OK) {
            m_database.setError(definition.tableName());
            return rc;
        }
    }
    return SQLITE_OK;
}

// Hands out a statement ready for binding. The cached one is reused only if it belongs to this
// database and its SQL text is identical; otherwise it is finalized and a new one prepared, which
// finishCached() later puts into the cache. Each call that returns OK must be paired with
// finishCached().
int DatabaseTable::prepareCached(const StringBuffer& sql, Statement* cache, sqlite3_stmt** statement,
                                 const char16_t* context) {
    if (cache != nullptr && cache->statement() != nullptr) {
        if (cache->owner() == &m_database && cache->text().equals(sql.text())) {
            // A statement must be reset before it can be bound again. The result is ignored
            // because reset repeats the failure of the previous step, which says nothing about
            // this use.
            sqlite3_reset(cache->statement());
            sqlite3_clear_bindings(cache->statement());
            *statement = cache->statement();
            return SQLITE_OK;
        }
        cache->finalize();
    }
    return m_database.prepareStatement(sql.text(), sql.length(), statement, context);
}

// Resetting or finalizing makes the row's column pointers invalid, so callers read their results
// first. Without a cache the statement ends here.
void DatabaseTable::finishCached(sqlite3_stmt* statement, const StringBuffer& sql, Statement* cache) {
    if (cache == nullptr) {
        sqlite3_finalize(statement);
        return;
    }
    // The texts and blobs were borrowed from the caller's record: a kept statement lets go of them
    // before the record may go.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // A reused statement is already in the cache; only a newly prepared one is attached, together
    // with the text that later calls are compared with.
    if (cache->statement() != statement) {
        cache->attach(&m_database, statement, sql.toString());
    }
}

// Runs a statement without parameters once. Success is the step's result, normally SQLITE_DONE and
// not SQLITE_OK, so callers compare with DONE. With record false, failures leave the last error
// text alone.
int DatabaseTable::runSimple(const StringBuffer& sql, const char16_t* context, bool record) {
    sqlite3_stmt* statement = nullptr;
    int rc = m_database.prepareStatement(sql.text(), sql.length(), &statement, record ? context : nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = m_database.step(statement, record ? context : nullptr);
    sqlite3_finalize(statement);
    return rc;
}

// Can be called again for an existing table: the table, index and trigger statements all carry "if
// not exists", and a counter that already has its row is left as it is.
bool DatabaseTable::createTable(const TableDefinition& definition) {
    const char16_t* name = definition.tableName();
    Transaction transaction(m_database);

    StringBuffer sql(u"create table if not exists ");
    sql.append(name);
    sql.append(u"(");
    for (int i = 0; i < definition.columnCount(); ++i) {
        if (i > 0) {
            sql.append(u",");
        }
        appendColumnName(sql, i);
        sql.append(u" ");
        sql.append(declaredType(definition.columnType(i)));
    }
    sql.append(u")");
    sql.append(u";");
    int carried = runSimple(sql, name, true);
    if (carried != SQLITE_DONE) {
        return false;
    }

    for (int k = 0; k < definition.indexCount(); ++k) {
        const int* columns = nullptr;
        int count = 0;
        definition.indexColumns(k, columns, count);
        // Indexes are numbered from 1 in their names: for a table "items" the first is "items_1".
        // Since an existing name is skipped, changing the columns of a definition's index does not
        // rebuild it in a database that already has it.
        sql.set(u"create ");
        if (definition.isUniqueIndex(k)) {
            sql.append(u"unique ");
        }
        sql.append(u"index if not exists ");
        sql.append(name);
        sql.append(u"_");
        sql.append(static_cast<int32_t>(k + 1));
        sql.append(u" on ");
        sql.append(name);
        sql.append(u" (");
        appendNameList(sql, columns, count);
        sql.append(u")");
        sql.append(u";");
        carried = runSimple(sql, name, true);
    }

    // The counter table, named after the table with a "c" added, holds one row with the number of
    // records. Triggers keep it current, which lets count() without conditions read one value
    // instead of scanning the table.
    if (definition.hasCounterTable()) {
        bool seed = false;
        sql.set(u"select * from ");
        sql.append(name);
        sql.append(u"c;");
        sqlite3_stmt* probe = nullptr;
        // A failed prepare is the expected answer for a new database: nothing is recorded.
        if (m_database.prepareStatement(sql.text(), sql.length(), &probe, nullptr) == SQLITE_OK) {
            carried = m_database.step(probe, name);
            sqlite3_finalize(probe);
            // An empty counter table (its table was dropped and made again) is seeded anew
            // rather than left reading 0 for ever.
            seed = carried == SQLITE_DONE;
        } else {
            sql.set(u"create table if not exists ");
            sql.append(name);
            sql.append(u"c(col1 NUMERIC);");
            int rc = runSimple(sql, name, true);
            if (rc != SQLITE_DONE) {
                return false;
            }
            seed = true;
        }
        if (seed) {
            sql.set(u"create trigger if not exists ta after insert on ");
            sql.append(name);
            sql.append(u" begin update ");
            sql.append(name);
            sql.append(u"c set col1=col1+1; end;");
            StringBuffer deleteTrigger(u"create trigger if not exists td after delete on ");
            deleteTrigger.append(name);
            deleteTrigger.append(u" begin update ");
            deleteTrigger.append(name);
            deleteTrigger.append(u"c set col1=col1-1; end;");
            StringBuffer seedRow(u"insert into ");
            seedRow.append(name);
            seedRow.append(u"c values(0);");
            // The triggers only update the counter row, so that row has to exist before they have
            // any effect; it is inserted here with 0.
            for (const StringBuffer* text : {&sql, &deleteTrigger, &seedRow}) {
                sqlite3_stmt* statement = nullptr;
                if (m_database.prepareStatement(text->text(), text->length(), &statement, name) != SQLITE_OK) {
                    return false;
                }
                m_database.step(statement, name);
                sqlite3_finalize(statement);
            }
            // The table may already hold records from before the triggers existed. Setting the
            // real number corrects the 0: with 7 records in the table the counter becomes 7.
            sql.set(u"update ");
            sql.append(name);
            sql.append(u"c set col1=(select count(*) from ");
            sql.append(name);
            sql.append(u");");
            sqlite3_stmt* fill = nullptr;
            if (m_database.prepareStatement(sql.text(), sql.length(), &fill, name) != SQLITE_OK) {
                return false;
            }
            carried = m_database.step(fill, name);
            sqlite3_finalize(fill);
        }
    }

    if (!isRowOrDone(carried)) {
        return false;
    }
    return transaction.commit(name) == 0;
}

bool DatabaseTable::dropTable(const TableDefinition& definition, bool recreate) {
    const char16_t* name = definition.tableName();
    Transaction transaction(m_database);
    StringBuffer sql(u"drop table ");
    sql.append(name);
    sql.append(u";");
    int dropped = runSimple(sql, name, true);
    if (definition.hasCounterTable()) {
        // Dropping a table drops its triggers with it, but the counter table remains. Emptying
        // that one makes the probe in createTable() end in DONE, and so the triggers and the
        // counter row are made again.
        sql.set(u"delete from ");
        sql.append(name);
        sql.append(u"c");
        sql.append(u";");
        if (runSimple(sql, name, true) != SQLITE_DONE) {
            return false;
        }
    } else if (dropped != SQLITE_DONE) {
        return false;
    }
    if (recreate) {
        // Opens its own Transaction inside this one. Only the outermost level reaches SQLite, so
        // the drop and the new table go into a single commit.
        createTable(definition);
    }
    return transaction.commit(name) == 0;
}

// Returns 0 on success and otherwise a primary SQLite code.
int DatabaseTable::clearTable(const TableDefinition& definition) {
    const char16_t* name = definition.tableName();
    Transaction transaction(m_database);
    StringBuffer sql(u"delete from ");
    sql.append(name);
    sql.append(u";");
    int rc = runSimple(sql, name, true);
    if (rc != SQLITE_DONE) {
        // The low byte of an extended code is its primary code: 266 & 0xFF is 10, the I/O error
        // that databaseErrorCode() can map.
        return rc & 0xFF;
    }
    if (definition.hasCounterTable()) {
        // Recounting sets the counter to the real number, 0 at this point, whatever it held
        // before.
        sql.set(u"update ");
        sql.append(name);
        sql.append(u"c set col1=(select count(*) from ");
        sql.append(name);
        sql.append(u");");
        rc = runSimple(sql, name, true);
        if (rc != SQLITE_DONE) {
            return rc & 0xFF;
        }
    }
    return transaction.commit(name);
}

// Returns 0 on success, with the number in *count, which stays 0 on every failure. The record
// supplies the values for the where columns and may be null when there are none.
int DatabaseTable::count(int* count, const TableDefinition& definition, const TableRecord* record,
                         const int* whereColumns, int whereCount, const int* operators, Statement* cache) {
    if (count != nullptr) {
        *count = 0;
    }
    const char16_t* name = definition.tableName();
    // The lock first: the cached statement is shared by every thread that counts.
    Transaction transaction(m_database);
    StringBuffer sql(u"select ");
    // The counter covers the whole table, so any condition requires a real count.
    if (whereCount <= 0 && definition.hasCounterTable()) {
        sql.append(u"col1 from ");
        sql.append(name);
        sql.append(u"c");
    } else {
        sql.append(u"count(*) from ");
        sql.append(name);
        appendWhere(sql, whereColumns, whereCount, operators);
    }
    sql.append(u";");

    sqlite3_stmt* statement = nullptr;
    int rc = prepareCached(sql, cache, &statement, name);
    if (rc != SQLITE_OK) {
        return rc & 0xFF;
    }
    int parameter = 1;
    rc = bindColumns(statement, parameter, definition, record, whereColumns, whereCount);
    if (rc == SQLITE_OK) {
        rc = m_database.step(statement, name);
    }
    // Read before finishCached() resets the statement. A counter table without a row steps to DONE
    // and gives 0.
    int value = rc == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    finishCached(statement, sql, cache);
    if (!isRowOrDone(rc)) {
        return rc & 0xFF;
    }
    int committed = transaction.commit(name);
    if (committed != 0) {
        return committed;
    }
    if (count != nullptr) {
        *count = value;
    }
    return 0;
}

// With ignoreConstraint, a record refused by a constraint also returns 0, so the caller cannot
// tell it from an inserted one.
int DatabaseTable::addRecord(const TableDefinition& definition, const TableRecord& record, bool ignoreConstraint,
                             Statement* cache) {
    const char16_t* name = definition.tableName();
    Transaction transaction(m_database);
    StringBuffer insert(definition.insertStatement());
    sqlite3_stmt* statement = nullptr;
    int rc = prepareCached(insert, cache, &statement, name);
    if (rc != SQLITE_OK) {
        return rc & 0xFF;
    }
    for (int i = 0; i < definition.columnCount() && rc == SQLITE_OK; ++i) {
        ColumnValue buffer{};
        bool ok = false;
        const ColumnValue* value = record.getColumn(buffer, i, ok);
        if (ok && value != nullptr) {
            // Placeholder i + 1 belongs to column i, so the definition's insert text must list its
            // placeholders in column order. A column the record does not supply stays unbound and
            // is stored as NULL.
            rc = bindValue(statement, i + 1, definition.columnType(i), *value, true);
            if (rc != SQLITE_OK) {
                m_database.setError(name);
            }
        }
    }
    if (rc == SQLITE_OK) {
        rc = m_database.step(statement, name, ignoreConstraint);
    }
    finishCached(statement, insert, cache);
    // With extended result codes a duplicate key is 2067 (unique) or 1555 (primary key).
    if (ignoreConstraint && (rc & 0xFF) == SQLITE_CONSTRAINT) {
        // Both codes above have 19 as their low byte, SQLITE_CONSTRAINT. Turning the result into
        // DONE lets an enclosing transaction carry on and commit.
        rc = SQLITE_DONE;
    }
    if (rc != SQLITE_DONE) {
        return rc & 0xFF;
    }
    return transaction.commit(name);
}

// One record supplies both the new values and the values to search for, so a column cannot be set
// to one value and compared with another in the same call. Set column 2 with where column 0 gives
// "set col3=? where col1=?", bound as parameters 1 and 2.
int DatabaseTable::updateRecord(int* changed, const TableDefinition& definition, const TableRecord& record,
                                const int* setColumns, int setCount, const int* whereColumns, int whereCount,
                                const int* operators, Statement* cache) {
    if (changed != nullptr) {
        *changed = 0;
    }
    const char16_t* name = definition.tableName();
    Transaction transaction(m_database);
    StringBuffer sql(u"update ");
    sql.append(name);
    sql.append(u" set ");
    for (int i = 0; i < setCount; ++i) {
        if (i > 0) {
            sql.append(u",");
        }
        appendColumnName(sql, setColumns[i]);
        sql.append(u"=?");
    }
    appendWhere(sql, whereColumns, whereCount, operators);
    sql.append(u";");

    sqlite3_stmt* statement = nullptr;
    int rc = prepareCached(sql, cache, &statement, name);
    if (rc != SQLITE_OK) {
        return rc & 0xFF;
    }
    int parameter = 1;
    rc = bindColumns(statement, parameter, definition, &record, setColumns, setCount);
    if (rc == SQLITE_OK) {
        // Continues with the parameter number the set columns left behind; the order of the two
        // calls must match the order of the placeholders in the text.
        rc = bindColumns(statement, parameter, definition, &record, whereColumns, whereCount);
    }
    if (rc == SQLITE_OK) {
        rc = m_database.step(statement, name);
    }
    // Read while the Transaction still holds the lock, because the number belongs to the
    // connection and another writer's statement would replace it.
    if (changed != nullptr) {
        *changed = sqlite3_changes(m_database.handle());
    }
    finishCached(statement, sql, cache);
    if (rc != SQLITE_DONE) {
        return rc & 0xFF;
    }
    return transaction.commit(name);
}

// Compares by equality only. Without where columns it deletes every record of the table, and
// finding nothing to delete is still a success, with *changed at 0.
int DatabaseTable::deleteRecord(int* changed, const TableDefinition& definition, const TableRecord& record,
                                const int* whereColumns, int whereCount, Statement* cache) {
    if (changed != nullptr) {
        *changed = 0;
    }
    const char16_t* name = definition.tableName();
    Transaction transaction(m_database);
    StringBuffer sql(u"delete from ");
    sql.append(name);
    appendWhere(sql, whereColumns, whereCount, nullptr);
    sql.append(u";");

    sqlite3_stmt* statement = nullptr;
    int rc = prepareCached(sql, cache, &statement, name);
    if (rc != SQLITE_OK) {
        return rc & 0xFF;
    }
    int parameter = 1;
    rc = bindColumns(statement, parameter, definition, &record, whereColumns, whereCount);
    if (rc == SQLITE_OK) {
        rc = m_database.step(statement, name);
    }
    // SQLite leaves changes made by triggers out of this number, so the counter table's update
    // does not add to it.
    if (changed != nullptr) {
        *changed = sqlite3_changes(m_database.handle());
    }
    finishCached(statement, sql, cache);
    if (rc != SQLITE_DONE) {
        return rc & 0xFF;
    }
    return transaction.commit(name);
}

// Fetches the record at a zero-based offset among the matches. The text has no "order by", so
// which record stands at an offset is up to SQLite. The record is both search key and result.
int DatabaseTable::getRecordAt(bool* found, const TableDefinition& definition, TableRecord& record,
                               const int* whereColumns, int whereCount, int offset, Statement* cache) {
    if (found != nullptr) {
        *found = false;
    }
    const char16_t* name = definition.tableName();
    Transaction transaction(m_database);
    StringBuffer sql(u"select * from ");
    sql.append(name);
    appendWhere(sql, whereColumns, whereCount, nullptr);
    sql.append(u" limit 1 offset ");
    // The offset is part of the text and not a parameter, so a cached statement is reused only for
    // the same offset; another one makes prepareCached() prepare anew.
    sql.append(static_cast<int32_t>(offset));
    sql.append(u";");

    sqlite3_stmt* statement = nullptr;
    int rc = prepareCached(sql, cache, &statement, name);
    if (rc != SQLITE_OK) {
        return rc & 0xFF;
    }
    int parameter = 1;
    rc = bindColumns(statement, parameter, definition, &record, whereColumns, whereCount);
    if (rc == SQLITE_OK) {
        rc = m_database.step(statement, name);
    }
    if (rc == SQLITE_ROW) {
        // A stored table can have another number of columns than the definition; only those that
        // both have are read.
        int columns = std::min(definition.columnCount(), sqlite3_column_count(statement));
        for (int i = 0; i < columns; ++i) {
            // This overwrites the fields whose texts are still bound as borrowed, so the statement
            // must not be stepped again after this loop.
            readColumn(statement, i, definition.columnType(i), record, i);
        }
    }
    finishCached(statement, sql, cache);
    if (!isRowOrDone(rc)) {
        return rc & 0xFF;
    }
    int committed = transaction.commit(name);
    if (committed != 0) {
        return committed;
    }
    if (found != nullptr) {
        *found = rc == SQLITE_ROW;
    }
    // Success is SQLITE_ROW (100) or SQLITE_DONE (101), not 0 as in count(); a caller that tests
    // for 0 would take it for a failure.
    return rc;
}

// Reads the first match into the selected columns and leaves the record's other fields as they
// were. The text has no limit, but only one step is taken. Results are those of getRecordAt().
int DatabaseTable::findRecord(bool* found, const TableDefinition& definition, TableRecord& record,
                              const int* selectedColumns, int selectedCount, const int* whereColumns,
                              int whereCount, Statement* cache) {
    if (found != nullptr) {
        *found = false;
    }
    const char16_t* name = definition.tableName();
    Transaction transaction(m_database);
    StringBuffer sql(u"select ");
    appendNameList(sql, selectedColumns, selectedCount);
    sql.append(u" from ");
    sql.append(name);
    appendWhere(sql, whereColumns, whereCount, nullptr);
    sql.append(u";");

    sqlite3_stmt* statement = nullptr;
    int rc = prepareCached(sql, cache, &statement, name);
    if (rc != SQLITE_OK) {
        return rc & 0xFF;
    }
    int parameter = 1;
    rc = bindColumns(statement, parameter, definition, &record, whereColumns, whereCount);
    if (rc == SQLITE_OK) {
        rc = m_database.step(statement, name);
    }
    if (rc == SQLITE_ROW) {
        for (int j = 0; j < selectedCount; ++j) {
            // Result columns follow the order of the selection: for {3, 1} the text selects
            // "col4,col2", and result 0 goes to the record's column 3.
            int column = selectedColumns[j];
            // The row id (-1) has no type of its own and is not copied.
            readColumn(statement, j, definition.columnType(column), record, column);
        }
    }
    finishCached(statement, sql, cache);
    if (!isRowOrDone(rc)) {
        return rc & 0xFF;
    }
    int committed = transaction.commit(name);
    // If the commit fails, *found stays false although the record may already have been filled.
    if (committed != 0) {
        return committed;
    }
    if (found != nullptr) {
        *found = rc == SQLITE_ROW;
    }
    return rc;
}
