#pragma once
// An "http://" address split into the parts the connection needs: host, port and the path with
// its query. Only plain HTTP is spoken; user names and passwords in an address are dropped.
#include <optional>
#include <string>

#include "platform/core/String.h"

class HttpUrl {
public:
    // None for another scheme, a missing or malformed host, or a port outside 1-65535.
    static std::optional<HttpUrl> parse(const String& url);

    // A host name or an IPv4 or IPv6 literal that can stand in a URL as it is: no '/', '@',
    // ':', '?', '#', blanks or controls (an IPv6 literal's own colons aside), at most 253
    // characters, labels of letters, digits, '-' and '_' that neither begin nor end with '-'.
    static bool isValidHost(const String& host);

    const std::string& host() const { return m_host; }  // IPv6 literals without brackets
    int port() const { return m_port; }
    const String& path() const { return m_path; }  // "/" when the address has none

    // host, or [host] for an IPv6 literal, then ":port" unless the port is 80.
    std::string hostHeader() const;

private:
    std::string m_host;
    int m_port = 80;
    String m_path;
};
