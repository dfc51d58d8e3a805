/*
 * Keeps a prepared statement, its SQL text and the registration with its owner together; the
 * destructor leaves the registry first, then finalizes the statement.
 */
#include "data/store/Statement.h"

#include <sqlite3.h>

#include "data/store/Database.h"

Statement::~Statement() {
    if (m_owner != nullptr) {
        m_owner->unregisterStatement(this);
    }
    finalize();
}

// Passing the statement already held keeps it alive, since only a different one is finalized.
void Statement::attach(Database* owner, sqlite3_stmt* statement, const String& text) {
    if (m_statement != nullptr && m_statement != statement) {
        sqlite3_finalize(m_statement);
    }
    if (m_owner != nullptr && m_owner != owner) {
        m_owner->unregisterStatement(this);
    }
    m_owner = owner;
    m_statement = statement;
    m_text = text;
    if (m_owner != nullptr) {
        m_owner->registerStatement(this);
    }
}

void Statement::finalize() {
    if (m_statement != nullptr) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    m_text.clear();
}
