#include "data/store/Transaction.h"

#include "data/store/Database.h"

Transaction::Transaction(Database& database) : m_database(database) {
    m_database.mutex().lock();
    try {
        // Not examined: a failed begin shows up in the statements and the commit that follow.
        m_database.begin();
    } catch (...) {
        m_database.mutex().unlock();
        throw;
    }
}

Transaction::~Transaction() {
    if (!m_committed) {
        try {
            m_database.rollback();
        } catch (...) {
            // The lock must be released whatever the rollback raised.
        }
    }
    m_database.mutex().unlock();
}

int Transaction::commit(const char16_t* context) {
    if (m_committed) {
        return 0;
    }
    m_committed = true;
    int result = 0;
    m_database.commit(&result, context);
    return result;
}
