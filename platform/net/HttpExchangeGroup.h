#pragma once
// The exchanges running for one engine, kept so that shutting the engine down can cut their
// connections instead of waiting for a slow server. An exchange belongs to the group for as
// long as its Member lives; once the group is cut, every later member is cut as it joins.
#include <mutex>
#include <vector>

class HttpConnection;

class HttpExchangeGroup {
public:
    HttpExchangeGroup() = default;
    HttpExchangeGroup(const HttpExchangeGroup&) = delete;
    HttpExchangeGroup& operator=(const HttpExchangeGroup&) = delete;

    // Cuts every member's connection, so a read blocked on the server returns at once. For
    // shutdown only: it cannot be undone. Any thread.
    void cut();
    bool isCut() const;
    // Cuts the connections of the exchanges running now and leaves later ones alone: for an
    // engine that replaces its workers and goes on. Any thread.
    void cutRunning();

    class Member {
    public:
        // A null group keeps nothing (an exchange with no engine).
        Member(HttpExchangeGroup* group, HttpConnection& connection);
        ~Member();
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    private:
        HttpExchangeGroup* m_group;
        HttpConnection& m_connection;
    };

private:
    mutable std::mutex m_lock;
    std::vector<HttpConnection*> m_members;  // guarded by m_lock
    bool m_cut = false;                      // guarded by m_lock
};
