#pragma once
// The thread that applies the user's changes to stored articles (read, seen and saved flags,
// deletions) one at a time in posting order, each in one transaction, so they never wait
// behind network work and never run on the UI thread. The feed reply runs the same deletions
// synchronously through the engine.
#include <atomic>
#include <memory>

#include "data/engine/EngineQueue.h"
#include "platform/core/Event.h"
#include "platform/core/Thread.h"

class Engine;

class EngineWriter final : public Thread {
public:
    explicit EngineWriter(Engine& engine);
    // Waits for the thread when it still runs.
    ~EngineWriter() override;

    bool start();
    // False once the writer was stopped: the task is dropped.
    bool push(const EngineTask& task);
    // Applies what is queued for at most the given time, then ends the thread after the task
    // in hand. Returns false when work was left undone at the deadline.
    bool stop(int drainMillis);
    void clear() { m_queue.clear(); }
    int size() const { return m_queue.size(); }

    // Types 2-7 and 8-14; both throw nothing and report database failures themselves.
    void applyFlag(const EngineTask& task);
    void applyDeletion(const EngineTask& task);

protected:
    void run() override;

private:
    Engine& m_engine;
    EngineQueue m_queue;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_stopNow{false};
    std::atomic<bool> m_running{false};
    Event m_finished;
};
