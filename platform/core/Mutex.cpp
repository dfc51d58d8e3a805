/*
 * Adds re-entry to a plain mutex by recording the owner's thread id and a depth, so that only the
 * outermost unlock frees it.
 */
#include "platform/core/Mutex.h"

void Mutex::lock() {
    std::thread::id self = std::this_thread::get_id();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return;
    }
    m_lock.lock();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
}

void Mutex::unlock() {
    if (m_owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
        return;
    }
    if (--m_depth == 0) {
        // Cleared before the release; afterwards it could wipe out the next holder's id.
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_lock.unlock();
    }
}

bool Mutex::heldByCurrentThread() const {
    return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
