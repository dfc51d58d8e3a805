/*
 * Gives a store test an open database of its own, plus a table and rows described by data instead
 * of by a class per table. A test lists column types in a PlainTable, fills a PlainRecord by index
 * and hands both to the store, which exchanges values with the record through getColumn and
 * setColumn. The record looks up its types in the table by reference, so the table has to outlive
 * it. StatementTrace can be hooked to the same connection to collect the SQL that runs, while exec
 * and scalar go past the store to prepare or check data.
 */
#pragma once
// Shared pieces of the store tests: a fresh database in its own temporary folder per test, a
// recorder of every statement SQLite runs, and a small table whose definition and record are
// made of plain data so each test can describe the table it needs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/store/Database.h"
#include "data/store/TableDefinition.h"
#include "data/store/TableRecord.h"
#include "platform/core/String.h"
#include "platform/core/Utf8.h"

namespace storetest {

// Creates a folder with a unique name under TOLVANE_TEST_ROOT, or under /tmp when that is unset.
// mkdtemp replaces the six X characters in the string itself, so the changed pattern is the path
// to return. If no folder can be made, the whole test program ends.
inline std::filesystem::path freshFolder() {
    const char* root = std::getenv("TOLVANE_TEST_ROOT");
    std::string pattern =
        (std::filesystem::path(root != nullptr ? root : "/tmp") / "store-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    return pattern;
}

inline String folderText(const std::filesystem::path& folder) {
    return fromUtf8(folder.string() + "/");
}

// Every statement SQLite starts (statements run by triggers excepted), in order.
class StatementTrace {
public:
    // SQLite keeps the pointer to this object, so it must neither move nor be destroyed before
    // detach or the closing of the connection. A connection has one trace callback: a second
    // attach replaces the first.
    void attach(sqlite3* connection) {
        sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, &StatementTrace::onStatement, this);
    }
    void detach(sqlite3* connection) { sqlite3_trace_v2(connection, 0, nullptr, nullptr); }
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(m_statements);
        return taken;
    }

private:
    static int onStatement(unsigned, void* self, void*, void* text) {
        const char* sql = static_cast<const char*>(text);
        // For a statement run by a trigger SQLite passes a comment that starts with "--" instead
        // of the SQL. The text is copied, since the pointer need not stay valid after the
        // callback.
        if (std::strncmp(sql, "--", 2) != 0) {
            static_cast<StatementTrace*>(self)->m_statements.emplace_back(sql);
        }
        return 0;
    }
    std::vector<std::string> m_statements;
};

// A table described by data: name, column types, indexes and counter.
class PlainTable : public TableDefinition {
public:
    struct Index {
        std::vector<int> columns;
        bool unique;
    };

    PlainTable(std::u16string name, std::vector<ColumnType> types, std::vector<Index> indexes = {},
               bool counted = false)
        : m_name(std::move(name)), m_types(std::move(types)), m_indexes(std::move(indexes)), m_counted(counted) {
        // Four columns in a table named items give "insert into items values (?, ?, ?, ?);". The
        // text is kept as a member because insertStatement returns a pointer into it. The
        // parameters have been moved from by now, so the members are read instead.
        m_insert = u"insert into " + m_name + u" values (";
        for (size_t i = 0; i < m_types.size(); ++i) {
            m_insert += i == 0 ? u"?" : u", ?";
        }
        m_insert += u");";
    }

    const char16_t* tableName() const override { return m_name.c_str(); }
    // Any index outside the table, -1 for the rowid included, has the type ColumnNone.
    ColumnType columnType(int column) const override {
        return column >= 0 && column < static_cast<int>(m_types.size()) ? m_types[column] : ColumnNone;
    }
    const char16_t* insertStatement() const override { return m_insert.c_str(); }
    int columnCount() const override { return static_cast<int>(m_types.size()); }
    bool isColumnFlagged(int) const override { return false; }
    int indexCount() const override { return static_cast<int>(m_indexes.size()); }
    void indexColumns(int k, const int*& columns, int& count) const override {
        columns = m_indexes[k].columns.data();
        count = static_cast<int>(m_indexes[k].columns.size());
    }
    bool isUniqueIndex(int k) const override { return m_indexes[k].unique; }
    bool hasCounterTable() const override { return m_counted; }

private:
    std::u16string m_name;
    std::vector<ColumnType> m_types;
    std::vector<Index> m_indexes;
    bool m_counted;
    std::u16string m_insert;
};

// A row of a PlainTable: integers and doubles by value, texts and blobs as owned copies.
class PlainRecord : public TableRecord {
public:
    explicit PlainRecord(const PlainTable& table) : m_table(table), m_values(table.columnCount()) {}

    struct Value {
        int64_t integer = 0;
        double real = 0;
        std::u16string text;
        std::vector<unsigned char> blob;
    };

    Value& at(int column) { return m_values.at(column); }
    const Value& at(int column) const { return m_values.at(column); }

    // Fills the caller's buffer by the column's type. Texts and blobs are handed out as pointers
    // into this record, so they hold until the record is changed or destroyed. An index out of
    // range gives null and sets ok to false.
    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override {
        ok = column >= 0 && column < static_cast<int>(m_values.size());
        if (!ok) {
            return nullptr;
        }
        const Value& value = m_values[column];
        switch (m_table.columnType(column)) {
        case ColumnInt32:
            buffer.int32 = static_cast<int32_t>(value.integer);
            break;
        case ColumnInt64:
            buffer.int64 = value.integer;
            break;
        case ColumnInt16:
            buffer.int16 = static_cast<int16_t>(value.integer);
            break;
        case ColumnInt8:
            buffer.int8 = static_cast<int8_t>(value.integer);
            break;
        case ColumnBool:
            buffer.boolean = value.integer != 0 ? 1 : 0;
            break;
        case ColumnDouble:
            buffer.real = value.real;
            break;
        case ColumnText:
            buffer.text = value.text.c_str();
            break;
        case ColumnBlob:
            buffer.blob.data = value.blob.data();
            buffer.blob.size = static_cast<int32_t>(value.blob.size());
            break;
        default:
            break;
        }
        return &buffer;
    }

    // Stores a copy in the form the column's type asks for, so the caller's memory may go away
    // afterwards. An index out of range is ignored.
    void setColumn(int column, const void* value, int length) override {
        if (column < 0 || column >= static_cast<int>(m_values.size())) {
            return;
        }
        Value& target = m_values[column];
        switch (m_table.columnType(column)) {
        case ColumnInt32:
            target.integer = *static_cast<const int32_t*>(value);
            break;
        case ColumnInt16:
            // For the 16-bit and 8-bit types the pointer must lead to a 32-bit integer, unlike
            // getColumn, which fills the narrow member. Narrowing drops the high bits: 70000 would
            // be kept as 4464.
            target.integer = static_cast<int16_t>(*static_cast<const int32_t*>(value));
            break;
        case ColumnInt8:
            target.integer = static_cast<int8_t>(*static_cast<const int32_t*>(value));
            break;
        case ColumnInt64:
            target.integer = *static_cast<const int64_t*>(value);
            break;
        case ColumnBool:
            target.integer = *static_cast<const uint8_t*>(value);
            break;
        case ColumnDouble:
            target.real = *static_cast<const double*>(value);
            break;
        case ColumnText:
            // Reads up to the terminating zero; length matters for blobs alone.
            target.text = static_cast<const char16_t*>(value);
            break;
        case ColumnBlob: {
            const unsigned char* bytes = static_cast<const unsigned char*>(value);
            target.blob.assign(bytes, bytes + length);
            break;
        }
        default:
            break;
        }
    }

private:
    const PlainTable& m_table;
    std::vector<Value> m_values;
};

// One database per test, in a folder of its own.
class StoreTest : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so tests can count on an open
    // database. A fixture that overrides SetUp has to call this one first.
    void SetUp() override {
        m_folder = freshFolder();
        ASSERT_TRUE(m_database.openInFolder(folderText(m_folder), String(u"PLGN")))
            << toUtf8(m_database.lastError());
    }

    sqlite3* connection() { return m_database.handle(); }

    // Runs SQL straight on the connection, for setting up what the store itself never writes.
    void exec(const char* sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(connection(), sql, nullptr, nullptr, &message);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (message != nullptr ? message : "");
        sqlite3_free(message);
    }

    // Reads the first column of the first row, or gives -1 when there is no row, a value no
    // count(*) can have.
    int64_t scalar(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(connection(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        int64_t value = -1;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        return value;
    }

    std::filesystem::path m_folder;
    Database m_database;
};

}  // namespace storetest
