#pragma once
// The presence source of a real run: getifaddrs for the addresses, a netlink route socket for
// the changes, and the server address of the brand profile for the loopback case.
#include <atomic>
#include <memory>

#include "data/engine/PresenceSource.h"
#include "platform/core/Event.h"

class AddressChangeMonitor;

class SystemPresenceSource final : public PresenceSource {
public:
    SystemPresenceSource();
    ~SystemPresenceSource() override;

    bool addresses(std::vector<HostAddress>& out, int& error) override;
    bool waitForChange() override;
    void stop() override;
    bool serverIsLocal() override;

private:
    std::unique_ptr<AddressChangeMonitor> m_monitor;
    bool m_opened = false;
    std::atomic<bool> m_stopped{false};
    // Paces reopening after the socket failed; set by stop so the pause ends at once.
    Event m_retryPause;
};
