#pragma once
// The HTTP proxy this process was told to use: "http_proxy" names it and "no_proxy" lists the
// hosts reached directly. The HTTP client asks it once per connection.
#include <optional>
#include <string>

class HttpProxy {
public:
    struct Server {
        std::string host;
        int port = 0;
    };

    // The proxy for a request to host, from the environment; none means connect directly.
    static std::optional<Server> forHost(const std::string& host);

    // The same choice from given texts (either may be null).
    static std::optional<Server> select(const char* httpProxy, const char* noProxy,
                                        const std::string& host);

    // Whether a comma-separated no_proxy list names host (a name, a domain suffix or "*").
    static bool bypassed(const std::string& noProxy, const std::string& host);

    // "host", "host:port" or "http://[user@]host[:port][/]"; none for another scheme or junk.
    static std::optional<Server> parse(const std::string& text);
};
