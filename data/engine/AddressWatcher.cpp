/*
 * Blocks on the source in a thread of its own, probes the network after each change and then calls
 * back; stop() raises a flag, wakes the source and waits for the loop's final event.
 */
#include "data/engine/AddressWatcher.h"

#include "data/engine/NetworkProbe.h"

AddressWatcher::AddressWatcher(std::shared_ptr<PresenceSource> source, std::function<void()> changed)
    : m_source(std::move(source)), m_changed(std::move(changed)) {}

AddressWatcher::~AddressWatcher() {
    stop();
}

bool AddressWatcher::start() {
    m_started = Thread::start(String(u"AddressWatcher"), ThreadPriority::BelowNormal);
    return m_started;
}

void AddressWatcher::stop() {
    if (m_stop.exchange(true)) {
        return;
    }
    m_source->stop();
    // A thread that never started would never set the event.
    if (m_started) {
        m_finished.wait(Event::Forever);
    }
}

void AddressWatcher::run() {
    while (!m_stop.load() && m_source->waitForChange()) {
        if (m_stop.load()) {
            break;
        }
        // Stored before the callback, which can therefore read the new result.
        m_lastOnline.store(NetworkProbe::probe(*m_source));
        m_changed();
    }
    m_finished.set();
}
