#pragma once
// Auto-reset event: the wake-up signal between the UI thread, the timer thread and the engine's
// workers. A set with no waiter is remembered for exactly one later wait; two sets without a wait
// between them count once.
#include <condition_variable>
#include <mutex>

class Event {
public:
    static constexpr int Signalled = 0;
    static constexpr int TimedOut = 258;
    static constexpr int Forever = -1;

    Event() = default;
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The event is ready from construction; create stays for callers that make it in two steps.
    bool create() { return true; }

    // Lets one waiter, or the next wait, pass; the event then resets.
    void set();

    // Waits up to the given milliseconds (any negative value waits for ever): Signalled when the
    // event was set, TimedOut when the time ran out. A wait of 0 only takes a pending set.
    int wait(int milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled = false;
};
