/*
 * Answers whether this machine can reach a network. The probe lists the addresses, tests them one
 * by one and stops at the first that qualifies; a local server makes the result online even with
 * no such address. The error is recorded before the flag is set.
 */
#include "data/engine/NetworkProbe.h"

#include <cstdint>

#include "data/engine/PresenceSource.h"
#include "platform/net/NetworkError.h"

bool NetworkProbe::isNetworkAddress(const HostAddress& address) {
    const auto& b = address.bytes;
    if (address.version == 4) {
        bool unspecified = b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0;
        return !unspecified && b[0] != 127;
    }
    bool loopback = true;
    for (int i = 0; i < 15; ++i) {
        loopback = loopback && b[i] == 0;
    }
    loopback = loopback && b[15] == 1;
    return !loopback && (b[0] != 0 || b[1] != 0);
}

bool NetworkProbe::anyNetworkAddress(const std::vector<HostAddress>& addresses) {
    for (const HostAddress& address : addresses) {
        if (isNetworkAddress(address)) {
            return true;
        }
    }
    return false;
}

bool NetworkProbe::probe(PresenceSource& source) {
    std::vector<HostAddress> addresses;
    int error = 0;
    bool listed = source.addresses(addresses, error);
    bool online = source.serverIsLocal() || (listed && anyNetworkAddress(addresses));
    if (!online) {
        if (!listed) {
            recordNetworkError(error, String(u"getifaddrs"));
        } else {
            uint32_t lastIpv4 = 0;
            for (const HostAddress& address : addresses) {
                if (address.version == 4) {
                    const auto& b = address.bytes;
                    lastIpv4 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
                }
            }
            recordNetworkError(static_cast<int>(lastIpv4), String(u"localaddr"));
        }
    }
    setNetworkOnline(online);
    return online;
}
