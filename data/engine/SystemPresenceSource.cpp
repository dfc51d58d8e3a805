/*
 * Feeds the presence logic from the system. The wait opens the monitor on first use and keeps it
 * open between calls; after a failure it pauses and opens it again. A stop from another thread is
 * final, since the stopped flag is never cleared.
 */
#include "data/engine/SystemPresenceSource.h"

#include <string>

#include "platform/os/AddressChangeMonitor.h"
#include "platform/os/NetworkStatus.h"
#include "platform/services/BrandProfile.h"

SystemPresenceSource::SystemPresenceSource() : m_monitor(std::make_unique<AddressChangeMonitor>()) {}

SystemPresenceSource::~SystemPresenceSource() = default;

bool SystemPresenceSource::addresses(std::vector<HostAddress>& out, int& error) {
    return HostAddresses::list(out, error);
}

bool SystemPresenceSource::waitForChange() {
    while (!m_stopped.load()) {
        if (!m_opened) {
            int error = 0;
            m_opened = m_monitor->open(error);
            if (!m_opened) {
                m_retryPause.wait(100);
                continue;
            }
        }
        switch (m_monitor->wait()) {
        case AddressChangeMonitor::Changed:
            // A change that arrives together with a stop counts as a stop.
            return !m_stopped.load();
        case AddressChangeMonitor::Stopped:
            return false;
        case AddressChangeMonitor::Failed:
            m_opened = false;
            if (m_stopped.load()) {
                return false;
            }
            m_retryPause.wait(100);
            break;
        }
    }
    return false;
}

void SystemPresenceSource::stop() {
    // The flag goes first, so a waiter woken by either of the next two calls already sees it.
    m_stopped.store(true);
    m_monitor->stop();
    m_retryPause.set();
}

bool SystemPresenceSource::serverIsLocal() {
    // "http://" host [":" port] ...
    std::string url = serverBaseUrl();
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t end = url.find_first_of(":/", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!host.empty() && host[0] == '[') {
        std::size_t close = url.find(']', start);
        host = close == std::string::npos ? host : url.substr(start + 1, close - start - 1);
    }
    return NetworkStatus::isLoopbackHost(host);
}
