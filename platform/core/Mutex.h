#pragma once
// The lock of the system's own code: recursive within one thread, usable from any thread, and
// tolerant of an extra unlock. An unlock by a thread that does not hold the lock is ignored, so a
// stray unlock can neither free another thread's hold nor corrupt the lock.
#include <atomic>
#include <mutex>
#include <thread>

class Mutex {
public:
    Mutex() = default;
    virtual ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Blocks until this thread holds the lock; re-entry by the holding thread does not block.
    void lock();

    // Leaves one level of this thread's hold; nothing when this thread holds nothing.
    void unlock();

    // True when the calling thread holds the lock (for assertions and tests).
    bool heldByCurrentThread() const;

private:
    std::mutex m_lock;
    // Written only by the holder while it holds m_lock; read by any thread, which can only ever
    // find its own id there when it is the holder.
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;  // guarded by m_lock
};
