#pragma once
// One HTTP/1.0 exchange with a server, driven step by step by HttpRequest::post: check the
// network and pick a proxy, connect, state the request, send it with its body, read the status
// line and headers, then hand out the body as an HttpInputStream. Each failing step returns
// false and leaves the last network error (its code and the step's context).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/net/HttpUrl.h"
#include "platform/os/HttpProxy.h"

class FormData;
class HttpInputStream;
class Socket;

class HttpConnection {
public:
    enum HeaderKind { Accept = 1, Connection = 2, ContentType = 3 };
    enum AccessKind { Direct = 1, Proxy = 3 };

    // Connection states the network step reports.
    static constexpr int StatusConnected = 0x10;
    static constexpr int StatusNoPath = 0x20;

    static constexpr int ConnectTimeoutMs = 10000;
    // The largest status line and header block accepted from a server.
    static constexpr int MaxHeadBytes = 64 * 1024;

    HttpConnection();
    virtual ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Keeps the URL and runs the network step. The exchange's overall time limit starts here.
    bool open(const String& url);

    // Connected when the kernel has a default route or the URL's host is this machine; then the
    // proxy (if the environment names one for the host) and the access kind are given back.
    bool connectNetwork(const String& url, std::optional<HttpProxy::Server>& proxy,
                        AccessKind& access);

    // Splits the URL and opens the TCP connection (to the proxy when there is one).
    bool connect();

    // States the method; refuses a path that holds controls.
    bool openRequest(const char16_t* method);

    // Adds or replaces the header of that kind; refuses a value that holds controls.
    bool addHeader(HeaderKind kind, const String& value);

    // Writes the request and the form as its body, then reads the status line and headers.
    bool send(const FormData& form);

    // The number after "HTTP/x.y "; 0 when the status line cannot be read.
    int statusCode() const;

    // The value of the first header of that name (any case, at a line start, blanks after the
    // colon skipped, trailing blanks dropped); empty when absent.
    String header(const char16_t* name) const;

    // header() as a decimal number; 0 when absent or not a number.
    int headerInt(const char16_t* name) const;

    // The body stream, sized by "Content-Length"; the caller closes and deletes it before the
    // connection goes.
    std::unique_ptr<HttpInputStream> openResponse();

    // The status line and headers, lines ended by carriage return and line feed.
    const String& responseHeaders() const { return m_responseHeaders; }
    const String& url() const { return m_url; }
    const String& path() const { return m_path; }
    AccessKind accessKind() const { return m_access; }

    // The exact bytes send() wrote before the body (for tests).
    const std::string& requestHead() const { return m_requestHead; }

    // Body bytes: first those that arrived with the headers, then the socket's. The count, 0 at
    // the end, -1 on an error (the code in lastReadError()).
    long readBody(std::uint8_t* buffer, std::size_t size);
    int lastReadError() const;

    // Ends the exchange from any thread: a connect, read or write waiting on another thread
    // returns at once, and every later step and read fails (reads with ECANCELED).
    void abort();
    bool wasAborted() const { return m_aborted.load(std::memory_order_acquire); }

    // Milliseconds a read or write may wait without progress: the environment variable
    // TOLVANE_HTTP_IDLE_TIMEOUT_MS, else the build's value.
    static int idleTimeoutMs();

    // Milliseconds one whole exchange may take, from open() to the body's last byte, however
    // the server paces its bytes: the environment variable TOLVANE_HTTP_EXCHANGE_TIMEOUT_MS,
    // else the build's value.
    static int exchangeTimeoutMs();

private:
    std::atomic<bool> m_aborted{false};
    std::mutex m_socketLock;  // guards m_socket's creation against abort() from another thread
    std::unique_ptr<Socket> m_socket;
    long long m_deadlineMs = 0;  // of the monotonic clock; 0 until open()
    String m_url;
    String m_path;
    String m_responseHeaders;
    std::optional<HttpUrl> m_target;
    std::optional<HttpProxy::Server> m_proxy;
    AccessKind m_access = Direct;
    std::string m_method;
    std::vector<std::string> m_headers;  // complete lines without the line end
    std::string m_requestHead;
    std::string m_pending;  // body bytes read together with the headers
    std::size_t m_pendingOffset = 0;
};
