/*
 * Lets the UI thread's timers fire without polling. The loop in run sleeps on m_event, with a
 * timeout worked out from the shared due tick, and posts a newly built callback once that tick is
 * reached. wakeAt and stop change the shared state before they set the event, so the loop reads
 * the new state when it wakes.
 */
#include "platform/app/UiTimerThread.h"

#include "platform/app/AppClock.h"
#include "platform/core/Callback.h"
#include "platform/core/ScopedLock.h"
#include "platform/core/UiThreadChannel.h"

#include <climits>
#include <utility>

UiTimerThread::UiTimerThread(const AppClock& clock, std::function<Callback*()> makeTimerRun)
    : m_clock(clock), m_makeTimerRun(std::move(makeTimerRun)), m_finished(std::make_shared<Event>()) {}

UiTimerThread::~UiTimerThread() { stop(); }

bool UiTimerThread::startThread() {
    if (m_started) {
        return true;
    }
    m_started = start(String(u"UI Timer"), ThreadPriority::Lowest);
    return m_started;
}

void UiTimerThread::wakeAt(uint64_t tick) {
    ScopedLock hold(m_lock);
    if (tick < m_dueTick || m_idle) {
        m_dueTick = tick;
        m_idle = false;
        m_event.set();
    }
}

void UiTimerThread::stop() {
    if (!m_started) {
        return;
    }
    // Cleared first, so the destructor's stop returns at once after an earlier one: m_finished
    // resets itself and would not signal twice.
    m_started = false;
    m_running.store(false);
    m_event.set();
    m_finished->wait(Event::Forever);
}

void UiTimerThread::run() {
    std::shared_ptr<Event> finished = m_finished;
    {
        ScopedLock hold(m_lock);
        m_idle = true;
    }
    while (m_running.load()) {
        int wait;
        bool post = false;
        {
            ScopedLock hold(m_lock);
            uint64_t now = m_clock.now();
            if (m_dueTick <= now) {
                m_dueTick = now;
                m_idle = true;
                post = true;
                wait = Event::Forever;
            } else {
                uint64_t left = m_dueTick - now;
                // A longer wait is cut to INT_MAX; the next pass waits for the rest.
                wait = left > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
            }
        }
        // Posting happens after m_lock is released, so it cannot hold up wakeAt.
        if (post) {
            // A post that fails (the window is gone) deletes the callback unrun.
            postToUiThread(m_makeTimerRun());
            m_posts.fetch_add(1);
        }
        m_event.wait(wait);
    }
    finished->set();
}
