#pragma once
// The machine's own interface addresses, read with getifaddrs: what the network probe looks at
// to decide whether the reader is online.
#include <array>
#include <cstdint>
#include <vector>

struct HostAddress {
    // 4 or 6.
    int version = 4;
    // Network byte order; IPv4 uses the first four bytes.
    std::array<std::uint8_t, 16> bytes{};

    static HostAddress ipv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    // From eight 16-bit groups, as written.
    static HostAddress ipv6(const std::array<std::uint16_t, 8>& groups);
};

class HostAddresses {
public:
    // Every IPv4 and IPv6 address of every interface that is up. False with errno's value in
    // error when the list could not be read.
    static bool list(std::vector<HostAddress>& out, int& error);
};
