#include "platform/core/Event.h"

#include <chrono>

void Event::set() {
    // Notified under the lock: a waiter that passes may delete the event at once (a thread's
    // last act is often to set the event its owner waits on), so set must be done with it
    // by the time the waiter can return.
    std::lock_guard<std::mutex> hold(m_mutex);
    m_signalled = true;
    m_condition.notify_one();
}

int Event::wait(int milliseconds) {
    std::unique_lock<std::mutex> hold(m_mutex);
    if (milliseconds < 0) {
        m_condition.wait(hold, [this] { return m_signalled; });
    } else {
        // A steady clock, so a change of the wall clock neither shortens nor stretches the wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        if (!m_condition.wait_until(hold, deadline, [this] { return m_signalled; })) {
            return TimedOut;
        }
    }
    m_signalled = false;
    return Signalled;
}
