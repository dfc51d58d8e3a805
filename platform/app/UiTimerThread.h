#pragma once
// The "UI Timer" thread: sleeps until the earliest timer of the UI thread is due, posts one timer
// run to the UI thread and then sleeps without limit until the UI thread names the next due tick
// (wakeAt). A later tick than the one it waits for is ignored unless it is idle. The due tick and
// the idle flag are shared under one lock, so no wake-up is lost. It is started only when the
// engine started; stop waits for run to end, and only when the thread was started.
#include "platform/core/Event.h"
#include "platform/core/Mutex.h"
#include "platform/core/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class AppClock;
class Callback;

class UiTimerThread : public Thread {
public:
    // makeTimerRun builds the callback the thread posts (the frame's due-timer run).
    UiTimerThread(const AppClock& clock, std::function<Callback*()> makeTimerRun);
    ~UiTimerThread() override;

    // Starts the thread as "UI Timer" at the lowest priority.
    bool startThread();
    bool isStarted() const { return m_started; }

    // UI thread: the earliest due tick of its timer list.
    void wakeAt(uint64_t tick);

    // UI thread: clears the running flag, wakes the thread and waits for run to return. Nothing
    // when the thread never started.
    void stop();

    // For tests: how many timer runs it has posted.
    int postCount() const { return m_posts.load(); }

protected:
    void run() override;

private:
    const AppClock& m_clock;
    std::function<Callback*()> m_makeTimerRun;
    std::atomic<bool> m_running{true};
    bool m_started = false;
    Mutex m_lock;
    uint64_t m_dueTick = 0;  // guarded by m_lock
    bool m_idle = true;      // guarded by m_lock
    Event m_event;
    std::atomic<int> m_posts{0};
    // Set as run's last act; shared so that the set never touches a deleted thread object.
    std::shared_ptr<Event> m_finished;
};
