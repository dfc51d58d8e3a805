#pragma once
// Decides whether the reader is online: some interface address that is neither a loopback nor
// unspecified, or a content server on this machine. The result is written to the process-wide
// online flag once, after it is known, so readers never see a passing "offline".
#include <vector>

#include "platform/os/HostAddresses.h"

class PresenceSource;

class NetworkProbe {
public:
    // Sets the online flag from the source and returns it. An offline result records the last
    // network error: "getifaddrs" with the system's code when the list could not be read, else
    // "localaddr" with the last IPv4 address seen read as a little-endian number (0 for none).
    static bool probe(PresenceSource& source);
    // The address rule alone: not 0.0.0.0, not 127/8; for IPv6 not ::1 and a non-zero first group.
    static bool isNetworkAddress(const HostAddress& address);
    static bool anyNetworkAddress(const std::vector<HostAddress>& addresses);
};
