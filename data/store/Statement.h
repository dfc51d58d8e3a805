#pragma once
// A cache of one prepared statement that a table object keeps across calls (frequent lookups and
// counts). It registers with its Database on first use, so the database's close can finalize it,
// and it remembers the text it was prepared from, so a call with another text prepares anew.
#include "platform/core/String.h"

struct sqlite3_stmt;
class Database;

class Statement {
public:
    Statement() = default;
    virtual ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Keeps both (finalizing a different statement held before) and registers with the owner.
    void attach(Database* owner, sqlite3_stmt* statement, const String& text);
    // Finalizes the held statement, if any; the registration stays.
    void finalize();
    // Called by a closing Database, whose registry lets go of this Statement.
    void forgetOwner() { m_owner = nullptr; }

    Database* owner() const { return m_owner; }
    sqlite3_stmt* statement() const { return m_statement; }
    const String& text() const { return m_text; }

private:
    Database* m_owner = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    String m_text;
};
