#pragma once
// Whether this machine can reach a network at all: the HTTP client counts as connected when
// the kernel has a default route, or when the server it wants is on this machine.
#include <string>

class NetworkStatus {
public:
    // A usable default route in the kernel's IPv4 or IPv6 routing table.
    static bool hasDefaultRoute();

    // A name or literal that always means this machine (localhost, 127.0.0.0/8, ::1).
    static bool isLoopbackHost(const std::string& host);

    // The route-table texts in the layout of /proc/net/route and /proc/net/ipv6_route.
    static bool ipv4TableHasDefault(const std::string& table);
    static bool ipv6TableHasDefault(const std::string& table);
};
