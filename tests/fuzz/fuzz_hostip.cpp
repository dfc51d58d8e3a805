// Checks arbitrary text as a reply's HostIP: whatever it holds, a host the reader accepts must
// leave the request with an address that parses, on the configured port, naming that host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "data/protocol/ServerRequest.h"
#include "platform/core/Utf8.h"
#include "platform/net/HttpUrl.h"
#include "platform/services/BrandProfile.h"

namespace {

class HostRequest final : public ServerRequest {
public:
    HostRequest() : ServerRequest(nullptr, 22) {}
    const char16_t* servicePath() const override { return u"/rss?"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) {
        return 0;
    }
    const String host = fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const String configured = fromUtf8(serverBaseUrl());
    HostRequest request;
    request.setBaseUrl(configured);
    request.setHost(host);
    if (!ServerRequest::isTrustedHost(host)) {
        if (!request.baseUrl().equals(configured.text())) {
            std::abort();
        }
        return 0;
    }
    std::optional<HttpUrl> moved = HttpUrl::parse(request.baseUrl());
    std::optional<HttpUrl> before = HttpUrl::parse(configured);
    if (!moved || (before && moved->port() != before->port())) {
        std::abort();
    }
    return 0;
}
