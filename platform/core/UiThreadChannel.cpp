#include "platform/core/UiThreadChannel.h"

#include "platform/core/ScopedLock.h"

#include <exception>
#include <memory>
#include <utility>

std::atomic<std::int32_t> adImageSize{100};

UiThreadChannel& UiThreadChannel::instance() {
    static UiThreadChannel* channel = new UiThreadChannel;
    return *channel;
}

void UiThreadChannel::open(WakeHook wake) {
    ScopedLock hold(m_mutex);
    m_wake = std::move(wake);
    m_open = true;
    m_wakePending = false;
}

void UiThreadChannel::close() {
    std::deque<Callback*> unrun;
    {
        ScopedLock hold(m_mutex);
        m_open = false;
        m_wake = nullptr;
        m_wakePending = false;
        unrun.swap(m_queue);
    }
    // Outside the lock: a destructor may be arbitrary code.
    for (Callback* callback : unrun) {
        delete callback;
    }
}

bool UiThreadChannel::isOpen() const {
    ScopedLock hold(m_mutex);
    return m_open;
}

bool UiThreadChannel::post(Callback* callback) {
    if (callback == nullptr) {
        return false;
    }
    {
        ScopedLock hold(m_mutex);
        if (m_open) {
            m_queue.push_back(callback);
            if (m_wakePending) {
                return true;
            }
            if (!m_wake || m_wake()) {
                m_wakePending = true;
                return true;
            }
            // Nobody will come for it: take it back. It is still the newest entry, since the
            // lock has been held since it was queued.
            m_queue.pop_back();
        }
    }
    delete callback;
    return false;
}

int UiThreadChannel::runPending(const Receiver& receiver) {
    std::size_t due;
    {
        ScopedLock hold(m_mutex);
        m_wakePending = false;
        due = m_queue.size();
    }
    // When a callback throws, the rest of this run stays queued: wake the UI thread again so it
    // is not left waiting for the next post.
    struct RewakeOnThrow {
        UiThreadChannel& channel;
        int exceptions = std::uncaught_exceptions();
        ~RewakeOnThrow() {
            if (std::uncaught_exceptions() > exceptions) {
                channel.rewake();
            }
        }
    } rewakeOnThrow{*this};
    int run = 0;
    // One at a time, so the lock is never held while a callback runs and a callback that throws
    // leaves the rest queued for the next run.
    for (std::size_t i = 0; i < due; ++i) {
        Callback* callback;
        {
            ScopedLock hold(m_mutex);
            if (m_queue.empty()) {
                break;  // closed meanwhile
            }
            callback = m_queue.front();
            m_queue.pop_front();
        }
        ++run;
        if (receiver) {
            receiver(callback);
        } else {
            std::unique_ptr<Callback> owned(callback);
            owned->invoke();
        }
    }
    return run;
}

void UiThreadChannel::rewake() {
    ScopedLock hold(m_mutex);
    if (m_open && !m_queue.empty() && !m_wakePending && m_wake && m_wake()) {
        m_wakePending = true;
    }
}

int UiThreadChannel::pendingCount() const {
    ScopedLock hold(m_mutex);
    return static_cast<int>(m_queue.size());
}

bool postToUiThread(Callback* callback) {
    return UiThreadChannel::instance().post(callback);
}
