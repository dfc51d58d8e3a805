#pragma once
// The watcher thread of the engine: waits for the source to report an address change, probes
// the network and tells the engine, until it is stopped. Stopping ends the wait at once and
// waits for the thread to leave.
#include <atomic>
#include <functional>
#include <memory>

#include "data/engine/PresenceSource.h"
#include "platform/core/Event.h"
#include "platform/core/Thread.h"

class AddressWatcher final : public Thread {
public:
    // The callback runs on the watcher thread after each probe.
    AddressWatcher(std::shared_ptr<PresenceSource> source, std::function<void()> changed);
    ~AddressWatcher() override;

    bool start();
    // Ends the thread and waits for it; safe to call more than once.
    void stop();
    // The online result of the last probe (false before any).
    bool lastOnline() const { return m_lastOnline.load(); }

protected:
    void run() override;

private:
    std::shared_ptr<PresenceSource> m_source;
    std::function<void()> m_changed;
    std::atomic<bool> m_lastOnline{false};
    std::atomic<bool> m_stop{false};
    bool m_started = false;
    Event m_finished;
};
