#pragma once
// Keeps a second running copy of the reader away from the database: an exclusive flock on a lock
// file beside the database file, taken without waiting. SQLite's own exclusive locking would
// instead make the second copy stall on its busy timeout.
#include <string>

class DatabaseFileLock {
public:
    DatabaseFileLock() = default;
    ~DatabaseFileLock();
    DatabaseFileLock(const DatabaseFileLock&) = delete;
    DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;

    // 0 when this object holds the lock; EWOULDBLOCK when another holder has it; otherwise the
    // errno of opening or locking the file. A held lock is released first.
    int acquire(const std::string& path);
    void release();
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
