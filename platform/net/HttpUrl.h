#pragma once
// An "http://" address split into the parts the connection needs: host, port, the path with
// its query, and the user name and password it may carry ("http://user:password@host/"),
// which the connection presents to the server. Only plain HTTP is spoken.
#include <optional>
#include <string>

#include "platform/core/String.h"

class HttpUrl {
public:
    // None for another scheme, a missing or malformed host, a port outside 1-65535, or a user
    // name that holds a ':' once its %-escapes are undone (no server could tell it apart).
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

    // What stood before the '@', split at its first ':' and with %-escapes undone (UTF-8).
    bool hasCredentials() const { return m_hasCredentials; }
    const std::string& userName() const { return m_userName; }
    const std::string& password() const { return m_password; }
    // The same part as written in the address, escapes and all.
    const std::string& userInfo() const { return m_userInfo; }

private:
    std::string m_host;
    bool m_hasCredentials = false;
    std::string m_userName;
    std::string m_password;
    std::string m_userInfo;
    int m_port = 80;
    String m_path;
};
