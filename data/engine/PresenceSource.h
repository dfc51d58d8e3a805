#pragma once
// Where the engine learns about the machine's network presence: the interface addresses, a wait
// for the kernel's address-change reports that can be stopped, and whether the configured
// server is on this machine. The system source reads Linux; tests give their own.
#include <vector>

#include "platform/os/HostAddresses.h"

class PresenceSource {
public:
    virtual ~PresenceSource() = default;

    // The current addresses; false with an error code when they cannot be read.
    virtual bool addresses(std::vector<HostAddress>& out, int& error) = 0;
    // Blocks until the addresses may have changed (true) or stop was called (false).
    virtual bool waitForChange() = 0;
    // Any thread: ends the current and every later waitForChange.
    virtual void stop() = 0;
    // True when the content server lives on this machine, so no interface address is needed.
    virtual bool serverIsLocal() = 0;
};
