#include "platform/net/HttpRequest.h"

#include <memory>

#include "platform/core/Exception.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpEngineHooks.h"
#include "platform/net/HttpInputStream.h"
#include "platform/net/HttpUrl.h"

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
    if (std::optional<HttpUrl> current = HttpUrl::parse(m_baseUrl)) {
        port = current->port();
    }
    StringBuffer url(u"http://");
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
        if (!failure.message().isEmpty()) {
            onError(failure.message());
        }
        result = 0;
    }
    onDone();
    body->close();
    return result;
}
