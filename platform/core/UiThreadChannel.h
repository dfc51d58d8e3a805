#pragma once
// The one road by which the engine's workers and the timer thread hand work to the UI thread: a
// locked queue of callbacks, kept in posting order. The application frame opens the channel once
// its window exists, giving a wake hook (an eventfd write when headless, a bare user event for the
// window), and on each wake runs the queued callbacks on the UI thread. Only the queue carries
// callbacks; the wake itself carries nothing.
#include "platform/core/Callback.h"
#include "platform/core/Mutex.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>

class UiThreadChannel {
public:
    // Asks the UI thread to run the queue soon; false when the wake could not be delivered.
    // Called with the channel's lock held, so it must not post.
    using WakeHook = std::function<bool()>;
    // Takes ownership of one queued callback: runs it once and deletes it.
    using Receiver = std::function<void(Callback*)>;

    // The process-wide channel; never destroyed, so a late post from a detached thread is safe.
    static UiThreadChannel& instance();

    // Starts accepting posts; the frame calls it when its window exists.
    void open(WakeHook wake);

    // Stops accepting posts and deletes the callbacks still queued, unrun.
    void close();

    bool isOpen() const;

    // Queues the callback and wakes the UI thread. The channel owns the callback from then on;
    // when the channel is closed or the wake fails it is deleted at once and the result is
    // false. A null callback does nothing.
    bool post(Callback* callback);

    // On the UI thread: hands every callback queued so far to the receiver (or, without one,
    // runs and deletes it). Callbacks posted meanwhile wait for the next wake. Returns the count.
    int runPending(const Receiver& receiver = {});

    int pendingCount() const;

private:
    UiThreadChannel() = default;
    void rewake();

    mutable Mutex m_mutex;
    std::deque<Callback*> m_queue;
    WakeHook m_wake;
    bool m_open = false;
    // Set by the post that woke the UI thread and cleared when the UI thread starts a run, so a
    // burst of posts costs one wake and no post is left without one.
    bool m_wakePending = false;
};

// Posts to the UI thread from any thread (see UiThreadChannel::post).
bool postToUiThread(Callback* callback);

// The size in pixels asked for advertisement images: 100 until the frame sets it once at start-up
// to 90% of the window's smaller side. Workers read it while the UI thread may write it.
extern std::atomic<std::int32_t> adImageSize;
