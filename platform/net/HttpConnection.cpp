/*
 * Carries one HTTP/1.0 request over a socket, directly or through a proxy, and gives out the
 * response. The calls build on each other: open chooses the route and starts the deadline, connect
 * makes the socket, openRequest and addHeader collect the header lines, and send writes the
 * request and reads until the response head is complete. After that, statusCode and header search
 * the stored head, while readBody first returns the body bytes that arrived along with it. Failing
 * steps return false and record an error code with the name of the step. A call to abort can come
 * from another thread at any point; its flag turns later errors into ECANCELED.
 */
#include "platform/net/HttpConnection.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/core/Base64.h"
#include "platform/core/Utf8.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpInputStream.h"
#include "platform/net/NetworkError.h"
#include "platform/os/NetworkStatus.h"
#include "platform/os/Socket.h"

#ifndef TOLVANE_HTTP_IDLE_TIMEOUT_MS
// Defaults of 30 seconds for the idle limit and two minutes for the whole exchange. The build can
// replace them, and an environment variable of the same name overrides both at run time.
#define TOLVANE_HTTP_IDLE_TIMEOUT_MS 30000
#endif
#ifndef TOLVANE_HTTP_EXCHANGE_TIMEOUT_MS
#define TOLVANE_HTTP_EXCHANGE_TIMEOUT_MS 120000
#endif

namespace {

const char s_userAgent[] = "Tolvane/2.0";
const char s_acceptedTypes[] = "application/octet-stream, text/plain, text/xml, text/html";

// Folds ASCII letters only, so comparing header names does not depend on the locale.
char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Controls would let a value end the line and start a header or request of its own.
bool hasControls(const String& text) {
    for (int i = 0; i < text.length(); ++i) {
        char16_t c = text.text()[i];
        // A tab counts as a control too, so a value holding one is refused. Characters from 0x80
        // up pass and are sent as UTF-8.
        if (c < 0x20 || c == 0x7f) {
            return true;
        }
    }
    return false;
}

std::string headerName(std::string line) {
    return line.substr(0, line.find(':'));
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Without the unsigned cast, a byte above 0x7F could turn negative and widen to a
        // character such as 0xFFE9.
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A decimal number with an optional sign and nothing else; none when the text is not one.
std::optional<long long> parseDecimal(const String& text) {
    int i = 0;
    int length = text.length();
    const char16_t* chars = text.text();
    bool negative = false;
    if (i < length && (chars[i] == u'-' || chars[i] == u'+')) {
        negative = chars[i] == u'-';
        ++i;
    }
    // Empty text and a lone sign are not numbers.
    if (i == length) {
        return std::nullopt;
    }
    long long value = 0;
    for (; i < length; ++i) {
        if (chars[i] < u'0' || chars[i] > u'9') {
            return std::nullopt;
        }
        // Stops growing at 2^40, so a long run of digits cannot overflow, while the remaining
        // characters are still checked. The result is then far beyond INT_MAX, and the callers
        // clamp it.
        if (value < (1LL << 40)) {
            value = value * 10 + (chars[i] - u'0');
        }
    }
    return negative ? -value : value;
}

// The user name and password of the address as the server's basic authentication takes them:
// "name:password" in base64, on one line.
std::string basicCredentials(const std::string& userName, const std::string& password) {
    std::string pair = userName + ":" + password;
    std::string encoded(static_cast<std::size_t>(base64EncodedLength(static_cast<int>(pair.size()))), '\0');
    base64Encode(reinterpret_cast<const std::uint8_t*>(pair.data()), static_cast<int>(pair.size()), encoded.data());
    std::string line;
    for (char c : encoded) {
        // A line break left in the encoded text would end the Authorization line early, and a zero
        // byte from the buffer's tail would end up in the header.
        if (c != '\n' && c != '\0') {
            line += c;
        }
    }
    return line;
}

}  // namespace

HttpConnection::HttpConnection() = default;

HttpConnection::~HttpConnection() = default;

namespace {

// A positive number of milliseconds from the environment, else the build's value.
int millisSetting(const char* name, int buildValue) {
    const char* text = std::getenv(name);
    if (text != nullptr && *text != '\0') {
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        // The whole text must be a number: "5000" is taken, while "5s", "0" and "-1" fall back to
        // the build's value.
        if (*end == '\0' && value > 0 && value <= INT_MAX) {
            return static_cast<int>(value);
        }
    }
    return buildValue;
}

}  // namespace

int HttpConnection::idleTimeoutMs() {
    return millisSetting("TOLVANE_HTTP_IDLE_TIMEOUT_MS", TOLVANE_HTTP_IDLE_TIMEOUT_MS);
}

int HttpConnection::exchangeTimeoutMs() {
    return millisSetting("TOLVANE_HTTP_EXCHANGE_TIMEOUT_MS", TOLVANE_HTTP_EXCHANGE_TIMEOUT_MS);
}

// The deadline starts here rather than in connect, so time spent between the two calls counts
// against the exchange.
bool HttpConnection::open(const String& url) {
    m_url = url;
    m_deadlineMs = Socket::steadyMillis() + exchangeTimeoutMs();
    return connectNetwork(url, m_proxy, m_access);
}

// Fills proxy and access only on success. A loopback host needs no default route; an address that
// does not parse is reported the same way as a missing route.
bool HttpConnection::connectNetwork(const String& url, std::optional<HttpProxy::Server>& proxy,
                                    AccessKind& access) {
    std::optional<HttpUrl> target = HttpUrl::parse(url);
    bool reachable = target.has_value() && (NetworkStatus::isLoopbackHost(target->host()) ||
                                            NetworkStatus::hasDefaultRoute());
    if (!reachable) {
        // Reported once per change from working to failing.
        if (isNetworkOnline()) {
            showConnectionErrorReport(StatusNoPath);
        }
        recordNetworkError(StatusNoPath, String(u"ConnMgr_status"));
        // Cleared only after the test above, which needs the old state to tell a new failure from
        // a repeated one.
        setNetworkOnline(false);
        return false;
    }
    proxy = HttpProxy::forHost(target->host());
    access = proxy.has_value() ? Proxy : Direct;
    setNetworkOnline(true);
    return true;
}

bool HttpConnection::connect() {
    m_target = HttpUrl::parse(m_url);
    if (!m_target.has_value()) {
        recordNetworkError(EINVAL, String(u"InternetConnect"));
        return false;
    }
    Socket* socket;
    {
        // The flag is tested and the socket published under the lock that abort takes. Either
        // abort has set the flag first and connect stops here, or the socket is already in place
        // for abort to shut down.
        std::lock_guard<std::mutex> hold(m_socketLock);
        if (m_aborted.load(std::memory_order_acquire)) {
            recordNetworkError(ECANCELED, String(u"InternetConnect"));
            return false;
        }
        m_socket = std::make_unique<Socket>();
        // The plain pointer lets the slow connect below run without the lock; holding it would
        // make abort wait for the connect to finish.
        socket = m_socket.get();
    }
    int idle = idleTimeoutMs();
    socket->setIdleTimeouts(idle, idle);
    // Zero means that open has not set a deadline, so the exchange starts now.
    if (m_deadlineMs == 0) {
        m_deadlineMs = Socket::steadyMillis() + exchangeTimeoutMs();
    }
    socket->setDeadline(m_deadlineMs);
    // With a proxy the socket goes to the proxy, and the real host appears only in the request
    // that send builds.
    const std::string& host = m_proxy.has_value() ? m_proxy->host : m_target->host();
    int port = m_proxy.has_value() ? m_proxy->port : m_target->port();
    // The socket stays until the connection goes: abort() may be shutting it down right now.
    if (!socket->connect(host, port, ConnectTimeoutMs)) {
        recordNetworkError(socket->lastError(), String(u"InternetConnect"));
        return false;
    }
    m_path = m_target->path();
    return true;
}

// Needs an open socket, so connect comes first. The method must be capital letters only, and a
// path with control characters is refused here because send encodes only blanks and bytes from
// 0x80 up.
bool HttpConnection::openRequest(const char16_t* method) {
    String name(method);
    bool validMethod = !name.isEmpty();
    for (int i = 0; i < name.length(); ++i) {
        char16_t c = name.text()[i];
        validMethod = validMethod && c >= u'A' && c <= u'Z';
    }
    if (!m_socket || !m_socket->isOpen() || !validMethod || hasControls(m_path)) {
        recordNetworkError(EINVAL, String(u"HttpOpenRequest"));
        return false;
    }
    // A method that is not empty marks the request as open; addHeader and send test for it.
    m_method = toUtf8(name);
    m_headers.clear();
    m_headers.push_back(std::string("Accept: ") + s_acceptedTypes);
    return true;
}

// Keeps one line per header name: setting Accept replaces the default line from openRequest
// instead of adding a second. An unknown kind or a value with controls is refused.
bool HttpConnection::addHeader(HeaderKind kind, const String& value) {
    const char* prefix = kind == Accept ? "Accept" : kind == Connection ? "Connection"
                         : kind == ContentType                       ? "Content-Type"
                                                                     : nullptr;
    if (prefix == nullptr || m_method.empty() || hasControls(value)) {
        recordNetworkError(EINVAL, String(u"HttpAddRequestHeaders"));
        return false;
    }
    std::string line = std::string(prefix) + ": " + toUtf8(value);
    for (std::string& existing : m_headers) {
        if (sameName(headerName(existing), prefix)) {
            existing = line;
            return true;
        }
    }
    m_headers.push_back(line);
    return true;
}

bool HttpConnection::send(const FormData& form) {
    static const String context(u"HttpSendRequest:post");
    if (!m_socket || m_method.empty()) {
        recordNetworkError(ENOTCONN, context);
        return false;
    }
    // Shutting down the socket makes a blocked call fail with some network error; after an abort
    // the cause is recorded as ECANCELED instead.
    auto failure = [this](int code) { return wasAborted() ? ECANCELED : code; };
    std::unique_ptr<std::uint8_t[]> body;
    int bodyLength = form.getBytes(body);

    // Blanks and bytes beyond ASCII in the path are sent percent-encoded so the request line
    // keeps its three parts.
    std::string target;
    if (m_proxy.has_value()) {
        target = "http://" + m_target->hostHeader();
    }
    static const char hex[] = "0123456789ABCDEF";
    // Works on UTF-8 bytes, so U+00E9 becomes %C3%A9. A percent sign is copied as it is, which
    // keeps a path that is already encoded from being encoded twice.
    for (unsigned char c : toUtf8(m_path)) {
        if (c == ' ' || c >= 0x80) {
            target += '%';
            target += hex[c >> 4];
            target += hex[c & 15];
        } else {
            target += static_cast<char>(c);
        }
    }

    // Version 1.0 keeps a server from answering in chunks, which readBody has no code to take
    // apart.
    std::string head = m_method + " " + target + " HTTP/1.0\r\n";
    head += "Host: " + m_target->hostHeader() + "\r\n";
    head += std::string("User-Agent: ") + s_userAgent + "\r\n";
    if (m_target->hasCredentials()) {
        head += "Authorization: Basic " + basicCredentials(m_target->userName(), m_target->password()) + "\r\n";
    }
    for (const std::string& line : m_headers) {
        head += line + "\r\n";
    }
    // Sent even when the form is empty, as 0. The second line break is the blank line that ends
    // the head.
    head += "Content-Length: " + std::to_string(bodyLength) + "\r\n\r\n";
    m_requestHead = head;

    std::string request = head;
    request.append(reinterpret_cast<const char*>(body.get()), static_cast<std::size_t>(bodyLength));
    if (!m_socket->sendAll(request.data(), request.size())) {
        recordNetworkError(failure(m_socket->lastError()), context);
        return false;
    }

    // The status line and headers; whatever follows them is the start of the body.
    m_pending.clear();
    m_pendingOffset = 0;
    std::size_t headEnd = std::string::npos;
    std::size_t separator = 0;
    char chunk[4096];
    while (headEnd == std::string::npos) {
        long got = m_socket->receive(chunk, sizeof chunk);
        if (got <= 0) {
            // A close before the head is complete counts as a failure, even if part of it has
            // arrived.
            recordNetworkError(failure(got == 0 ? ECONNABORTED : m_socket->lastError()), context);
            return false;
        }
        // Goes back three bytes because the end mark may be split between two reads, for instance
        // "\n\r" at the end of one and "\n" at the start of the next.
        std::size_t from = m_pending.size() >= 3 ? m_pending.size() - 3 : 0;
        m_pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t i = from; i < m_pending.size(); ++i) {
            if (m_pending[i] != '\n') {
                continue;
            }
            // Lines ending in a bare LF are accepted as well. headEnd includes the last header's
            // line feed, and separator is the length of the blank line after it: "HTTP/1.0 200
            // OK\r\n\r\nabc" gives 17 and 2, so the body starts at 19.
            if (i + 1 < m_pending.size() && m_pending[i + 1] == '\n') {
                headEnd = i + 1;
                separator = 1;
                break;
            }
            if (i + 2 < m_pending.size() && m_pending[i + 1] == '\r' && m_pending[i + 2] == '\n') {
                headEnd = i + 1;
                separator = 2;
                break;
            }
        }
        // Tested only while the end is missing, since a complete head may be followed by body
        // bytes that do not count towards the limit.
        if (headEnd == std::string::npos && m_pending.size() > MaxHeadBytes) {
            recordNetworkError(EMSGSIZE, context);
            return false;
        }
    }
    // The last read can bring the end of the head but place it beyond the limit, which the test in
    // the loop does not see.
    if (headEnd > MaxHeadBytes) {
        recordNetworkError(EMSGSIZE, context);
        return false;
    }

    // Header lines are ASCII; each byte becomes one character and every line ends with CR LF.
    std::u16string text;
    text.reserve(headEnd + 16);
    for (std::size_t i = 0; i < headEnd; ++i) {
        char c = m_pending[i];
        // Drops the CR of a CR LF pair, because the LF adds both again; otherwise the line would
        // end in two CRs.
        if (c == '\r' && i + 1 < headEnd && m_pending[i + 1] == '\n') {
            continue;
        }
        if (c == '\n') {
            text += u"\r\n";
        } else {
            text += static_cast<char16_t>(static_cast<unsigned char>(c));
        }
    }
    m_responseHeaders = String::fromChars(text.data(), static_cast<int>(text.size()));
    m_pendingOffset = headEnd + separator;
    return true;
}

// Reads the number after the version: "HTTP/1.0 200 OK" gives 200. A missing or malformed status
// line gives 0.
int HttpConnection::statusCode() const {
    const char16_t* chars = m_responseHeaders.text();
    int length = m_responseHeaders.length();
    static const char16_t prefix[] = u"http/";
    for (int i = 0; i < 5; ++i) {
        if (i >= length || lower(chars[i]) != prefix[i]) {
            return 0;
        }
    }
    int i = 5;
    // Stopping at the CR keeps a status line without a code from taking a number out of the next
    // header line.
    while (i < length && chars[i] != u' ' && chars[i] != u'\r') {
        ++i;
    }
    if (i >= length || chars[i] != u' ') {
        return 0;
    }
    while (i < length && chars[i] == u' ') {
        ++i;
    }
    int code = 0;
    int digits = 0;
    // Nine digits fit an int; a tenth stays unread and makes the test below return 0.
    for (; i < length && chars[i] >= u'0' && chars[i] <= u'9' && digits < 9; ++i, ++digits) {
        code = code * 10 + (chars[i] - u'0');
    }
    // The code ends at a blank or the line end; a reason phrase may be missing.
    if (digits == 0 || (i < length && chars[i] != u' ' && chars[i] != u'\r')) {
        return 0;
    }
    return code;
}

// Returns the first header of that name, ignoring case, without the blanks around its value. A
// missing header gives an empty string.
String HttpConnection::header(const char16_t* name) const {
    const char16_t* chars = m_responseHeaders.text();
    int length = m_responseHeaders.length();
    int nameLength = String::lengthOf(name);
    if (nameLength == 0) {
        return String();
    }
    // The status line is skipped: only header lines have names.
    int lineStart = m_responseHeaders.indexOf(u"\r\n", 0, false);
    while (lineStart >= 0 && lineStart + 2 < length) {
        lineStart += 2;
        int lineEnd = m_responseHeaders.indexOf(u"\r\n", lineStart, false);
        if (lineEnd < 0) {
            lineEnd = length;
        }
        // The colon must follow the name directly, so "Content" does not match "Content-Length".
        bool match = lineStart + nameLength < lineEnd && chars[lineStart + nameLength] == u':';
        for (int i = 0; match && i < nameLength; ++i) {
            match = lower(chars[lineStart + i]) == lower(name[i]);
        }
        if (match) {
            int begin = lineStart + nameLength + 1;
            while (begin < lineEnd && isBlank(chars[begin])) {
                ++begin;
            }
            int end = lineEnd;
            while (end > begin && isBlank(chars[end - 1])) {
                --end;
            }
            return m_responseHeaders.substring(begin, end);
        }
        // Points at the line break again, which the loop steps over. After the last line no
        // characters follow it, and the search ends.
        lineStart = lineEnd;
    }
    return String();
}

// A missing or malformed header gives 0, the same as a real 0, so openResponse parses its length
// itself to tell them apart. Values outside int are clamped.
int HttpConnection::headerInt(const char16_t* name) const {
    std::optional<long long> value = parseDecimal(header(name));
    if (!value.has_value()) {
        return 0;
    }
    if (*value > INT_MAX) {
        return INT_MAX;
    }
    if (*value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(*value);
}

std::unique_ptr<HttpInputStream> HttpConnection::openResponse() {
    // Without a usable length the body runs to the end of the connection.
    std::optional<long long> declared = parseDecimal(header(u"Content-Length"));
    // -1 stands for an unknown length; a negative declared length is treated the same way.
    int length = -1;
    if (declared.has_value() && *declared >= 0) {
        length = *declared > INT_MAX ? INT_MAX : static_cast<int>(*declared);
    }
    return std::make_unique<HttpInputStream>(this, length);
}

// Returns the number of bytes, 0 at the end and -1 after an abort. Bytes left over from send go
// first and are not topped up from the socket, so a call may return fewer than asked for.
long HttpConnection::readBody(std::uint8_t* buffer, std::size_t size) {
    if (wasAborted()) {
        return -1;
    }
    if (m_pendingOffset < m_pending.size()) {
        std::size_t count = std::min(size, m_pending.size() - m_pendingOffset);
        std::copy_n(m_pending.data() + m_pendingOffset, count, buffer);
        m_pendingOffset += count;
        return static_cast<long>(count);
    }
    if (!m_socket) {
        return 0;
    }
    long got = m_socket->receive(buffer, size);
    // A cut connection reads as ended; it is not the end of the body.
    return wasAborted() ? -1 : got;
}

// An abort takes precedence over whatever error the shutdown left on the socket; without a socket
// there is no error to report.
int HttpConnection::lastReadError() const {
    if (wasAborted()) {
        return ECANCELED;
    }
    return m_socket ? m_socket->lastError() : 0;
}

void HttpConnection::abort() {
    // Set before the shutdown, so a read woken by it already finds the flag. The socket is shut
    // down but not destroyed, because another thread may still be inside one of its calls.
    m_aborted.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> hold(m_socketLock);
    if (m_socket) {
        m_socket->shutdown();
    }
}
