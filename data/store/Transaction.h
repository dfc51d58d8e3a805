#pragma once
// The scope guard of every table operation and every multi-row writer: holds the database lock
// for its whole life and commits or rolls back one level of the nested transaction. Only the
// outermost level reaches SQLite, so an outer Transaction decides for everything inside it.
class Database;

class Transaction {
public:
    explicit Transaction(Database& database);
    // Rolls back when not committed; never throws and always releases the lock.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // 0 when committed (an inner level always is); otherwise the primary SQLite code of the
    // failed commit, which is recorded with the context (the database name when none) and whose
    // transaction has been rolled back.
    int commit(const char16_t* context = nullptr);

private:
    Database& m_database;
    bool m_committed = false;
};
