#pragma once
// The blocking, de-duplicating queue between the threads that post work and the threads that
// run it: the engine's two workers share one, the writer has its own. A task equal to one that
// is pending or running is dropped, so repeated posts of the same work run once.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "data/engine/EngineTask.h"

class EngineQueue {
public:
    EngineQueue() = default;
    ~EngineQueue() = default;
    EngineQueue(const EngineQueue&) = delete;
    EngineQueue& operator=(const EngineQueue&) = delete;

    // Appends a copy unless an equal task is pending or running; true when it was added.
    bool push(const EngineTask& task);
    // Puts a copy at the head, equal or not.
    void pushFront(const EngineTask& task);
    // Blocks until a task is pending or the stop flag is set. Null once the flag is set, even
    // with tasks pending (they stay). The returned task is in the running list and belongs to
    // the caller, who hands it back through popDone.
    std::unique_ptr<EngineTask> pop(const std::atomic<bool>& stop);
    // Takes the task (by identity) off the running list.
    void popDone(const EngineTask* task);
    // Pending plus running.
    int size() const;
    int pendingCount() const;
    // Drops every pending task; running ones are untouched.
    void clear();
    // Takes every pending task out, in order (the engine saves pending sends at stop).
    std::vector<std::unique_ptr<EngineTask>> takePending();
    // Releases every waiting pop so it can look at its stop flag again.
    void wake();

private:
    const EngineTask* findEqualLocked(const EngineTask& task) const;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<EngineTask>> m_pending;
    std::vector<const EngineTask*> m_running;
};
