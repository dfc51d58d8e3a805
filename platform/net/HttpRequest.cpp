#include "platform/net/HttpRequest.h"

#include <memory>

#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpEngineHooks.h"
#include "platform/net/HttpInputStream.h"
#include "platform/net/HttpUrl.h"

namespace {

bool sameHost(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

HttpRequest::HttpRequest(HttpEngineHooks* engine, int kind) : m_kind(kind), m_engine(engine) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::onError(const String& text) {
    if (!m_silenced && m_engine != nullptr) {
        m_engine->broadcastError(text);
    }
}

void HttpRequest::onStatus(const String& text) {
    if (m_engine != nullptr) {
        m_engine->broadcastInfo(text);
    }
}

void HttpRequest::onDone() {}

void HttpRequest::setHost(const String& host) {
    // The host comes from a server reply and the next pages carry the user's credentials to
    // it, so only a plain host name or address literal is taken.
    if (!HttpUrl::isValidHost(host)) {
        return;
    }
    int port = 80;
    StringBuffer url(u"http://");
    if (std::optional<HttpUrl> current = HttpUrl::parse(m_baseUrl)) {
        port = current->port();
        // The address's user name and password stay with its own host and never travel on.
        std::string named = toUtf8(host);
        if (named.size() >= 2 && named.front() == '[' && named.back() == ']') {
            named = named.substr(1, named.size() - 2);
        }
        if (current->hasCredentials() && sameHost(named, current->host())) {
            url.append(fromUtf8(current->userInfo()));
            url.append(u'@');
        }
    }
    bool ipv6 = host.indexOf(u':') >= 0 && host.charAt(0) != u'[';
    if (ipv6) {
        url.append(u'[');
    }
    url.append(host);
    if (ipv6) {
        url.append(u']');
    }
    url.append(u':');
    url.append(static_cast<std::int32_t>(port));
    m_baseUrl = url.toString();
}

int HttpRequest::post() {
    StringBuffer url(m_baseUrl);
    url.append(m_query.text());

    HttpConnection connection;
    // Known to the engine while it runs, so shutting down can cut it.
    HttpExchangeGroup::Member exchange(m_engine != nullptr ? &m_engine->exchanges() : nullptr, connection);
    if (!connection.open(url.toString()) || !connection.connect() || !connection.openRequest(u"POST") ||
        !connection.addHeader(HttpConnection::ContentType,
                              String(u"application/x-www-form-urlencoded; charset=utf-8")) ||
        !connection.send(m_form)) {
        return 0;
    }
    if (connection.statusCode() != 200) {
        return 0;
    }
    int contentLength = connection.headerInt(u"Content-Length");
    int uncompressed = connection.headerInt(u"Content-Uncompressed");
    String hostIp = connection.header(u"HostIP");
    if (!hostIp.isEmpty()) {
        setHost(hostIp);
    }
    if (m_engine != nullptr && m_engine->isStopping()) {
        return 0;
    }

    // Declared after the connection, so any way out closes the body (and stops its reader)
    // before the connection goes.
    std::unique_ptr<HttpInputStream> body = connection.openResponse();
    int result = 0;
    try {
        result = handleResponse(*body, contentLength, uncompressed);
    } catch (const Exception& failure) {
        // An exchange cut because the engine shuts down is no failure to tell anyone about.
        bool cutAtStop = connection.wasAborted() && m_engine != nullptr && m_engine->isStopping();
        if (!failure.message().isEmpty() && !cutAtStop) {
            onError(failure.message());
        }
        result = 0;
    }
    onDone();
    body->close();
    return result;
}
