/*
 * Lists the IP addresses of the machine's running interfaces through getifaddrs, and builds single
 * addresses from literal parts. Both ways store the bytes in network order, most significant
 * first, so a built address can be compared byte by byte with a listed one.
 */
#include "platform/os/HostAddresses.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

HostAddress HostAddress::ipv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    HostAddress address;
    address.version = 4;
    address.bytes[0] = a;
    address.bytes[1] = b;
    address.bytes[2] = c;
    address.bytes[3] = d;
    return address;
}

HostAddress HostAddress::ipv6(const std::array<std::uint16_t, 8>& groups) {
    HostAddress address;
    address.version = 6;
    for (int i = 0; i < 8; ++i) {
        // The high byte goes first: group 0xFE80 becomes 0xFE, then 0x80.
        address.bytes[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
        address.bytes[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xFF);
    }
    return address;
}

// The list is emptied even when the call fails, and error then holds errno. An interface with
// several addresses gives one entry for each, and loopback is not filtered out.
bool HostAddresses::list(std::vector<HostAddress>& out, int& error) {
    out.clear();
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) {
        error = errno;
        return false;
    }
    for (ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs may report an interface without an address, so the pointer is tested before
        // its family is read.
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        HostAddress address;
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            address.version = 4;
            std::memcpy(address.bytes.data(), &in->sin_addr, 4);
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            address.version = 6;
            std::memcpy(address.bytes.data(), &in6->sin6_addr, 16);
        } else {
            continue;
        }
        out.push_back(address);
    }
    freeifaddrs(first);
    error = 0;
    return true;
}
