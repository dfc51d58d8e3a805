#pragma once
// A clock that moves only when told: the frame's tests set the time to reach exactly the tick a
// timer is due at. Readable from any thread.
#include "platform/app/AppClock.h"

#include <atomic>

class ManualClock final : public AppClock {
public:
    explicit ManualClock(uint64_t start = 1000) : m_now(start) {}

    uint64_t now() const override { return m_now.load(); }
    void set(uint64_t value) { m_now.store(value); }
    void advance(uint64_t milliseconds) { m_now.fetch_add(milliseconds); }

private:
    std::atomic<uint64_t> m_now;
};
