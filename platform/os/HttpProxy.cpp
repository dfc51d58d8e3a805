/*
 * Picks the proxy for an outgoing HTTP connection, or none for a direct one. forHost reads the
 * environment and hands the texts to select, which rules out excepted hosts through bypassed and
 * then has parse split the proxy text into host and port. Nothing is cached, so a change in the
 * environment counts at the next call. A text that parse refuses gives the same empty answer as no
 * proxy at all.
 */
#include "platform/os/HttpProxy.h"

#include <cstdlib>

namespace {

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return std::string();
    }
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// "[::1]" becomes "::1", the form to which bypassed also reduces its list entries.
std::string stripBrackets(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return host.substr(1, host.size() - 2);
    }
    return host;
}

}  // namespace

std::optional<HttpProxy::Server> HttpProxy::forHost(const std::string& host) {
    // Only the lower-case name: a CGI-style environment may carry an upper-case HTTP_PROXY
    // taken from a request header, which must not redirect our traffic.
    const char* noProxy = std::getenv("no_proxy");
    // A no_proxy that is set but empty still counts and keeps NO_PROXY from being read.
    if (noProxy == nullptr) {
        noProxy = std::getenv("NO_PROXY");
    }
    return select(std::getenv("http_proxy"), noProxy, host);
}

std::optional<HttpProxy::Server> HttpProxy::select(const char* httpProxy, const char* noProxy,
                                                   const std::string& host) {
    if (httpProxy == nullptr || *httpProxy == '\0') {
        return std::nullopt;
    }
    // The null test has to come first: bypassed takes a std::string, which cannot be built from a
    // null pointer.
    if (noProxy != nullptr && bypassed(noProxy, host)) {
        return std::nullopt;
    }
    return parse(httpProxy);
}

bool HttpProxy::bypassed(const std::string& noProxy, const std::string& host) {
    std::string name = lower(stripBrackets(host));
    // "example.org." is the absolute spelling of the same name; entries lose their final dot too.
    if (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    std::size_t start = 0;
    // After the last entry start is size() + 1, which ends the loop. An empty list takes one turn
    // with an empty entry and matches nothing.
    while (start <= noProxy.size()) {
        std::size_t comma = noProxy.find(',', start);
        if (comma == std::string::npos) {
            comma = noProxy.size();
        }
        std::string entry = lower(trim(noProxy.substr(start, comma - start)));
        start = comma + 1;
        if (entry == "*") {
            return true;
        }
        // An entry may carry a port ("host:8080"); the port does not narrow the match.
        if (!entry.empty() && entry.front() == '[') {
            // "[::1]:8080" has its bracket at 4, so the three characters "::1" remain.
            std::size_t close = entry.find(']');
            entry = close == std::string::npos ? entry : entry.substr(1, close - 1);
        } else if (entry.find(':') != std::string::npos &&
                   entry.find(':') == entry.rfind(':')) {
            // Exactly one colon means host:port. An IPv6 address without brackets has at least two
            // and is kept whole.
            entry = entry.substr(0, entry.find(':'));
        }
        while (!entry.empty() && entry.front() == '.') {
            entry.erase(0, 1);
        }
        if (!entry.empty() && entry.back() == '.') {
            entry.pop_back();
        }
        if (entry.empty()) {
            continue;
        }
        if (name == entry) {
            return true;
        }
        if (name.size() > entry.size() &&
            name.compare(name.size() - entry.size(), entry.size(), entry) == 0 &&
            name[name.size() - entry.size() - 1] == '.') {
            return true;
        }
    }
    return false;
}

std::optional<HttpProxy::Server> HttpProxy::parse(const std::string& text) {
    std::string rest = trim(text);
    std::size_t scheme = rest.find("://");
    if (scheme != std::string::npos) {
        if (lower(rest.substr(0, scheme)) != "http") {
            return std::nullopt;
        }
        rest = rest.substr(scheme + 3);
    }
    std::size_t slash = rest.find_first_of("/?#");
    if (slash != std::string::npos) {
        rest = rest.substr(0, slash);
    }
    // The last '@' ends the user part, so one inside the user name does no harm. The user part is
    // dropped, not kept in Server.
    std::size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        rest = rest.substr(at + 1);
    }
    Server server;
    // Stays in force when no port is written, also for "host:" with nothing after the colon.
    server.port = 1080;
    std::string portText;
    if (!rest.empty() && rest.front() == '[') {
        std::size_t close = rest.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        server.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') {
                return std::nullopt;
            }
            portText = rest.substr(close + 2);
        }
    } else {
        std::size_t colon = rest.find(':');
        server.host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            portText = rest.substr(colon + 1);
        }
    }
    if (server.host.empty()) {
        return std::nullopt;
    }
    for (char c : server.host) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed, which
        // would reject them here.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            return std::nullopt;
        }
    }
    if (!portText.empty()) {
        // Five digits at most keep atoi within int; 99999 gets this far and fails the range test
        // below.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        server.port = std::atoi(portText.c_str());
        if (server.port <= 0 || server.port > 65535) {
            return std::nullopt;
        }
    }
    return server;
}
