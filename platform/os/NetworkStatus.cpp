/*
 * Judges from local information whether a connection is worth trying, without sending anything.
 * hasDefaultRoute reads the kernel's two route tables and leaves each to a parser that works on
 * plain text. isLoopbackHost goes by the spelling of the host alone and asks no resolver.
 */
#include "platform/os/NetworkStatus.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <vector>

namespace {

constexpr unsigned long RouteUp = 0x0001;
constexpr unsigned long RouteReject = 0x0200;

// A file that cannot be opened gives an empty text, in which the parsers find no route.
std::string readFile(const char* path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string field;
    while (in >> field) {
        out.push_back(field);
    }
    return out;
}

unsigned long hex(const std::string& text) {
    return std::strtoul(text.c_str(), nullptr, 16);
}

// Empty text does not count as zero, so a missing field cannot pass for a default destination.
bool allZero(const std::string& text) {
    return !text.empty() && text.find_first_not_of('0') == std::string::npos;
}

}  // namespace

bool NetworkStatus::ipv4TableHasDefault(const std::string& table) {
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        std::vector<std::string> f = fields(line);
        // Column 7, the mask, is the last one used, so shorter lines are skipped.
        if (f.size() < 8 || f[0] == "lo") {
            continue;
        }
        unsigned long flags = hex(f[3]);
        if (allZero(f[1]) && allZero(f[7]) && (flags & RouteUp) && !(flags & RouteReject)) {
            return true;
        }
    }
    return false;
}

bool NetworkStatus::ipv6TableHasDefault(const std::string& table) {
    std::istringstream in(table);
    std::string line;
    // This table has no title line, so reading starts with the first route.
    while (std::getline(in, line)) {
        // destination prefix source prefix next-hop metric refcount use flags device
        std::vector<std::string> f = fields(line);
        if (f.size() < 10 || f[9] == "lo") {
            continue;
        }
        unsigned long flags = hex(f[8]);
        // f[1] is the prefix length in hex; zero bits means that every address matches.
        if (allZero(f[0]) && hex(f[1]) == 0 && (flags & RouteUp) && !(flags & RouteReject)) {
            return true;
        }
    }
    return false;
}

bool NetworkStatus::hasDefaultRoute() {
    return ipv4TableHasDefault(readFile("/proc/net/route")) ||
           ipv6TableHasDefault(readFile("/proc/net/ipv6_route"));
}

bool NetworkStatus::isLoopbackHost(const std::string& host) {
    std::string name = host;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    // ".localhost" has 10 characters, and the size test asks for something before it, as in
    // "app.localhost".
    if (name == "localhost" ||
        (name.size() > 10 && name.compare(name.size() - 10, 10, ".localhost") == 0)) {
        return true;
    }
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        return IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return false;
}
