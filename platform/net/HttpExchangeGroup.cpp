/*
 * One lock orders joining, leaving and cutting, so a cut reaches a connection through the list or
 * through the flag its Member reads on joining.
 */
#include "platform/net/HttpExchangeGroup.h"

#include <algorithm>

#include "platform/net/HttpConnection.h"

void HttpExchangeGroup::cut() {
    {
        // Released before cutRunning() takes the same non-recursive lock, which would otherwise
        // deadlock.
        std::lock_guard<std::mutex> hold(m_lock);
        m_cut = true;
    }
    // A member joining from now on cuts itself; the ones already in are cut here.
    cutRunning();
}

void HttpExchangeGroup::cutRunning() {
    // Held across the aborts: a leaving Member waits in its destructor, so a connection that
    // outlives its Member stays valid here.
    std::lock_guard<std::mutex> hold(m_lock);
    for (HttpConnection* connection : m_members) {
        connection->abort();
    }
}

bool HttpExchangeGroup::isCut() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_cut;
}

HttpExchangeGroup::Member::Member(HttpExchangeGroup* group, HttpConnection& connection)
    : m_group(group), m_connection(connection) {
    if (m_group == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> hold(m_group->m_lock);
    if (m_group->m_cut) {
        m_connection.abort();
    }
    // Joins even when already cut, because the destructor erases the found entry without checking
    // for end().
    m_group->m_members.push_back(&m_connection);
}

HttpExchangeGroup::Member::~Member() {
    if (m_group == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> hold(m_group->m_lock);
    auto& members = m_group->m_members;
    members.erase(std::find(members.begin(), members.end(), &m_connection));
}
