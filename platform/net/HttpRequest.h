#pragma once
// The base of every exchange with the content and ad servers: one HTTP POST of a URL-encoded
// form to the base URL followed by the query, whose 200 reply body goes to handleResponse.
// Runs on the calling engine worker and blocks until the body has been handled.
#include "platform/core/InputStream.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "platform/net/FormData.h"

class HttpEngineHooks;

class HttpRequest {
public:
    // engine may be null (no stop test, texts go nowhere); it is not owned.
    HttpRequest(HttpEngineHooks* engine, int kind);
    virtual ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // The exchange: 0 on any failure, else what handleResponse returned. Only the handling of
    // the body is guarded: an Exception thrown there becomes 0 and its text goes to onError.
    virtual int post();

    // The text to the engine's listeners as an error, unless the request is silenced.
    virtual void onError(const String& text);

    // The text to the engine's listeners as information, silenced or not.
    virtual void onStatus(const String& text);

    // Reads the reply body; what it returns becomes the result of post().
    virtual int handleResponse(InputStream& body, int contentLength, int uncompressed) = 0;

    // After the body was handled, also when handling it failed.
    virtual void onDone();

    // Moves the later posts of this request to host (a reply's "HostIP"), keeping the scheme
    // and the port of the configured address. A text that is not a valid host is ignored.
    virtual void setHost(const String& host);

    int kind() const { return m_kind; }
    bool isSilenced() const { return m_silenced; }
    void setSilenced(bool silenced) { m_silenced = silenced; }
    HttpEngineHooks* engine() const { return m_engine; }

    const String& baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const String& url) { m_baseUrl = url; }
    StringBuffer& query() { return m_query; }
    const StringBuffer& query() const { return m_query; }
    FormData& form() { return m_form; }
    const FormData& form() const { return m_form; }

private:
    int m_kind;
    bool m_silenced = false;
    HttpEngineHooks* m_engine;
    String m_baseUrl;
    StringBuffer m_query;
    FormData m_form;
};
