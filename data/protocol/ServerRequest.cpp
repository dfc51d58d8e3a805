/*
 * Carries one exchange with the server from the shared query and form fields to the parsed reply.
 * The constructor writes the identity fields, subclasses add their own, and send completes the
 * path and posts page after page. Each reply is unpacked if needed and read by a parser that holds
 * this request, and the paging token left in m_remain decides whether another page follows. A
 * request is meant for one send, because send prefixes the path to the query in place.
 */
#include "data/protocol/ServerRequest.h"

#include <memory>
#include <optional>
#include <string>

#include "data/protocol/CredentialCipher.h"
#include "data/protocol/FeedReplyParser.h"
#include "platform/core/GZIPInputStream.h"
#include "platform/core/Utf8.h"
#include "platform/net/HttpUrl.h"
#include "platform/services/BrandProfile.h"
#include "platform/services/DeviceServices.h"
#include "platform/services/SettingsStore.h"

namespace {

constexpr int SettingUserName = 0;
constexpr int SettingPassword = 1;
constexpr int SettingMaxArticles = 28;

}  // namespace

ServerRequest::ServerRequest(ProtocolEngine* engine, int kind) : HttpRequest(engine, kind), m_engine(engine) {
    SettingsStore& store = settings();
    StringBuffer& q = query();
    q.append(u"pl=");
    q.appendUrlEncoded(deviceFamilyName());
    q.append(u"&device=");
    q.appendUrlEncoded(platformName());
    q.append(u"&v=");
    q.append(appVersion());
    const char16_t* brand = brandCode();
    if (brand != nullptr && brand[0] != 0) {
        q.append(u"&br=");
        q.append(brand);
    }
    q.append(u"&dist=");
    bool registered = store.isRegistered();
    if (registered) {
        q.append(u"&user=");
        q.appendUrlEncoded(store.getString(SettingUserName));
    }

    if (registered) {
        String password = store.getString(SettingPassword);
        if (!password.isEmpty()) {
            // A password too long for the key cannot be sent: it never goes in the clear.
            char encrypted[512];
            if (encryptForServer(password, encrypted, sizeof encrypted) != nullptr) {
                form().add(u"epw", String(encrypted), true);
            }
        }
    }
    form().add(u"fmt", String(u"gzip"), true);
    form().addNumber(u"pv", 2.0);
}

ServerRequest::~ServerRequest() = default;

const char16_t* ServerRequest::contextPath() const { return u"/tolvfeed"; }

bool ServerRequest::adEventsAttached() const { return false; }

// The reply hooks do nothing here, so a subclass overrides just those it needs.
void ServerRequest::onImage(const uint8_t*, int) {}

void ServerRequest::onDefaults(const String&) {}

void ServerRequest::onAuth() {}

bool ServerRequest::takesCredentials() const { return false; }

namespace {

// Brings a host to one comparable form: brackets around an IPv6 literal are dropped and ASCII
// capitals lowered, so "[FE80::1]" and "fe80::1" match.
std::string lowerHost(std::string host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    for (char& c : host) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return host;
}

}  // namespace

bool ServerRequest::isTrustedHost(const String& host) {
    if (host.isEmpty() || !HttpUrl::isValidHost(host)) {
        return false;
    }
    const std::string wanted = lowerHost(toUtf8(host));
    // The configured server is compared by host alone; its scheme, port and path play no part.
    if (std::optional<HttpUrl> configured = HttpUrl::parse(fromUtf8(serverBaseUrl()))) {
        if (lowerHost(configured->host()) == wanted) {
            return true;
        }
    }
    // The build's list: host names or addresses separated by commas, semicolons or blanks.
    const std::string listed = TOLVANE_HOSTIP_HOSTS;
    size_t at = 0;
    while (at < listed.size()) {
        const size_t end = listed.find_first_of(",; ", at);
        const std::string entry = listed.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Adjacent separators give empty entries, which are skipped: "a.net; b.net" splits into
        // "a.net", an empty entry and "b.net".
        if (!entry.empty() && lowerHost(entry) == wanted) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return false;
}

void ServerRequest::setHost(const String& host) {
    // A refused host is dropped silently, and the request goes on with the host it had.
    if (isTrustedHost(host)) {
        HttpRequest::setHost(host);
    }
}

int ServerRequest::send() {
    if (baseUrl().isEmpty()) {
        setBaseUrl(String(serverBaseUrl()));
    }
    // Both inserts go to the front, so the service path must come first: "pl=..." becomes
    // "/rss?pl=..." and then "/tolvfeed/rss?pl=...".
    query().insert(0, servicePath());
    query().insert(0, contextPath());

    // The form without paging fields. It is put back after every post, otherwise "maxsize" and
    // "remain" would pile up from page to page.
    const FormData saved = form();
    int result = 0;
    for (int page = 0;; ++page) {
        // Tested before posting, so pages 0 to 499 are sent and the 500th reply may still end the
        // loop normally.
        if (page == MaxPages) {
            onError(String(u"ServerRequest.send(): the reply did not end after the page limit"));
            return 0;
        }
        // A user without feeds gets a small first page of 5. Otherwise setting 28 decides: 25
        // gives "85" and 26 gives "60". A page that continues a reply takes the second branch even
        // if the directory is still empty.
        if (m_remain.isEmpty() && (m_engine == nullptr || m_engine->userDirectoryNodeCount() == 0)) {
            form().add(u"maxsize", String(u"5"), false);
        } else {
            form().add(u"maxsize", String(settings().getInt(SettingMaxArticles) > 25 ? u"60" : u"85"), false);
            if (!m_remain.isEmpty()) {
                form().add(u"remain", m_remain, false);
            }
        }
        // The token is cleared before posting, so a non-empty one afterwards must come from this
        // reply. The copy is kept to detect a repeat.
        const String sent = m_remain;
        m_remain.clear();
        result = post();
        form() = saved;
        if (result == 0 || m_remain.isEmpty()) {
            break;
        }
        // The first page cannot trip this when it was sent without a token, since an empty
        // m_remain has already left the loop.
        if (m_remain.equals(sent)) {
            // The server asked for the page it was just sent: it would loop for ever.
            onError(String(u"ServerRequest.send(): the reply repeated its paging token"));
            m_remain.clear();
            return 0;
        }
    }
    return result;
}

int ServerRequest::handleResponse(InputStream& body, int, int uncompressed) {
    // A nonzero value means the body is gzip data and is passed on to the inflater; zero means the
    // body is read as it stands. The inflater lives on the stack, so parsing must finish before
    // this returns.
    if (uncompressed != 0) {
        GZIPInputStream inflated(&body, uncompressed);
        return readReply(inflated);
    }
    return readReply(body);
}

int ServerRequest::readReply(InputStream& stream) {
    FeedReplyParser parser(this, &stream, 512);
    return parser.readReply();
}
