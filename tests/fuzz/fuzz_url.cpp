// Server addresses come from settings and the environment, hosts from reply headers: splitting any
// text must not fault, and what splits must hold together: a valid host, a port in range, a path
// that starts with "/", and an address rebuilt from the parts that splits the same way again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Utf8.h"
#include "platform/net/HttpUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    String url = fromUtf8(text);
    HttpUrl::isValidHost(url);
    std::optional<HttpUrl> parsed = HttpUrl::parse(url);
    if (!parsed) {
        return 0;
    }
    if (parsed->port() < 1 || parsed->port() > 65535 || parsed->path().isEmpty() ||
        parsed->path().charAt(0) != u'/' || !HttpUrl::isValidHost(fromUtf8(parsed->host()))) {
        std::abort();
    }
    if (parsed->hasCredentials() && parsed->userName().find(':') != std::string::npos) {
        std::abort();
    }
    std::string rebuilt = "http://";
    if (parsed->hasCredentials()) {
        rebuilt += parsed->userInfo() + "@";
    }
    rebuilt += parsed->hostHeader() + toUtf8(parsed->path());
    std::optional<HttpUrl> again = HttpUrl::parse(fromUtf8(rebuilt));
    if (!again || again->host() != parsed->host() || again->port() != parsed->port() ||
        toUtf8(again->path()) != toUtf8(parsed->path()) || again->userName() != parsed->userName() ||
        again->password() != parsed->password()) {
        std::abort();
    }
    return 0;
}
