#pragma once
// One TCP stream to a server, the only place the HTTP client touches the socket calls.
// Connecting tries every resolved address against one overall time limit; reads and writes
// give up after an idle time limit, and all of them at an optional deadline, so neither a stalled
// nor a dribbling peer holds the calling thread for ever.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

class Socket {
public:
    // Error codes reported by lastError(): errno values, or the resolver's own (negative) codes.
    static constexpr int DefaultIdleTimeoutMs = 30000;

    Socket();
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Resolves host and connects to the first of its addresses that accepts within timeoutMs,
    // counted from the call (resolving included), and before the deadline. False with
    // lastError() set otherwise (ECANCELED after shutdown()).
    bool connect(const std::string& host, int port, int timeoutMs);

    // Writes every byte, waiting at most the write idle limit for room each time.
    bool sendAll(const void* data, std::size_t size);

    // Up to size bytes: the count, 0 at the end of the stream (or after shutdown()), -1 on an
    // error or when nothing arrived within the read idle limit (lastError() ETIMEDOUT).
    long receive(void* buffer, std::size_t size);

    // Safe from any thread while another one waits in connect(), receive() or sendAll(): wakes
    // it and makes every later call end at once, for good. The descriptor itself stays open
    // until close().
    void shutdown();

    void close();
    bool isOpen() const { return m_fd.load(std::memory_order_acquire) >= 0; }

    // Milliseconds a read or write may wait without progress; 0 or less waits without limit.
    void setIdleTimeouts(int readMs, int writeMs);

    // A point of the monotonic clock (steadyMillis()) after which every wait, read and write
    // fails with ETIMEDOUT however the peer behaves; 0 for none.
    void setDeadline(long long steadyMs) { m_deadlineMs = steadyMs; }
    static long long steadyMillis();

    int lastError() const { return m_lastError; }

    // Text of an error code from lastError(), for logs and messages.
    static std::string errorText(int code);

    // Whether text is a numeric address as the resolver reads it without a lookup.
    static bool isIpv4Literal(const std::string& text);
    static bool isIpv6Literal(const std::string& text);

private:
    bool connectAddress(const void* address, unsigned length, int family, long long deadline);
    bool waitFor(short events, int timeoutMs);
    bool pastDeadline();

    std::atomic<int> m_fd{-1};
    std::atomic<bool> m_shutdown{false};
    // Held while a descriptor is published, retired or shut down, so shutdown() from another
    // thread never touches a number that was closed meanwhile (and maybe reused).
    std::mutex m_fdLock;
    int m_connectingFd = -1;  // guarded by m_fdLock
    long long m_deadlineMs = 0;
    int m_readTimeoutMs = DefaultIdleTimeoutMs;
    int m_writeTimeoutMs = DefaultIdleTimeoutMs;
    int m_lastError = 0;
};
