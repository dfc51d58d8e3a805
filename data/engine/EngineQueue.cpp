/*
 * Passes copies of posted tasks to worker threads under one mutex and one condition variable. pop
 * gives the task to its caller, while m_running keeps a bare pointer so that push still recognises
 * duplicates of work in progress. A popped task must therefore go through popDone before it is
 * destroyed, or findEqualLocked would read freed memory.
 */
#include "data/engine/EngineQueue.h"

#include <algorithm>

const EngineTask* EngineQueue::findEqualLocked(const EngineTask& task) const {
    for (const EngineTask* running : m_running) {
        if (running->equals(task)) {
            return running;
        }
    }
    for (const auto& pending : m_pending) {
        if (pending->equals(task)) {
            return pending.get();
        }
    }
    return nullptr;
}

bool EngineQueue::push(const EngineTask& task) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (findEqualLocked(task) != nullptr) {
        return false;
    }
    m_pending.push_back(std::make_unique<EngineTask>(task));
    m_wake.notify_one();
    return true;
}

void EngineQueue::pushFront(const EngineTask& task) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_pending.push_front(std::make_unique<EngineTask>(task));
    m_wake.notify_one();
}

std::unique_ptr<EngineTask> EngineQueue::pop(const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> hold(m_lock);
    // The condition covers spurious wake-ups and tasks pushed before the wait began.
    m_wake.wait(hold, [&] { return stop.load() || !m_pending.empty(); });
    if (stop.load()) {
        return nullptr;
    }
    std::unique_ptr<EngineTask> task = std::move(m_pending.front());
    m_pending.pop_front();
    // Done under the same lock as the removal from m_pending; otherwise an equal task could be
    // pushed while this one is in neither list.
    m_running.push_back(task.get());
    return task;
}

void EngineQueue::popDone(const EngineTask* task) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = std::find(m_running.begin(), m_running.end(), task);
    if (found != m_running.end()) {
        m_running.erase(found);
    }
}

int EngineQueue::size() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_pending.size() + m_running.size());
}

int EngineQueue::pendingCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_pending.size());
}

void EngineQueue::clear() {
    // Declared outside the locked block, so the tasks are destroyed after the lock is released.
    std::deque<std::unique_ptr<EngineTask>> dropped;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        dropped.swap(m_pending);
    }
}

std::vector<std::unique_ptr<EngineTask>> EngineQueue::takePending() {
    std::vector<std::unique_ptr<EngineTask>> taken;
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto& task : m_pending) {
        taken.push_back(std::move(task));
    }
    // The moved-from entries are null and must go before the lock is released, because
    // findEqualLocked dereferences each entry.
    m_pending.clear();
    return taken;
}

void EngineQueue::wake() {
    // Taken so a pop between its test and its wait cannot miss the flag set before this call.
    std::lock_guard<std::mutex> hold(m_lock);
    m_wake.notify_all();
}
