/*
 * Runs one non-blocking TCP stream whose waits all go through poll, so time limits and a
 * shutdown() from another thread can end them. connect() resolves the host and gives each address
 * to connectAddress(), which publishes the finished descriptor in m_fd. sendAll() and receive()
 * try the system call first and enter waitFor() only when it would block, then start their checks
 * again. m_fdLock covers every change of a descriptor that shutdown() might touch, while
 * m_shutdown, once set, is not cleared even by close() or a new connect().
 */
#include "platform/os/Socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The steady clock does not jump when the system time is set, so limits computed from it hold.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The clock deadlines are measured on: a limit five seconds ahead is steadyMillis() + 5000.
long long Socket::steadyMillis() {
    return nowMs();
}

// Sets ETIMEDOUT itself, so callers can return failure directly. A deadline of 0 or less is
// switched off.
bool Socket::pastDeadline() {
    if (m_deadlineMs > 0 && nowMs() >= m_deadlineMs) {
        m_lastError = ETIMEDOUT;
        return true;
    }
    return false;
}

Socket::Socket() = default;

Socket::~Socket() {
    close();
}

void Socket::setIdleTimeouts(int readMs, int writeMs) {
    m_readTimeoutMs = readMs;
    m_writeTimeoutMs = writeMs;
}

bool Socket::connect(const std::string& host, int port, int timeoutMs) {
    close();
    // Taken before the lookup, so time spent resolving is taken from what is left for connecting.
    // With timeoutMs 10000 and a lookup of 3000 ms, the addresses share the remaining 7000.
    long long deadline = nowMs() + timeoutMs;
    if (m_deadlineMs > 0 && m_deadlineMs < deadline) {
        deadline = m_deadlineMs;
    }
    if (m_shutdown.load(std::memory_order_acquire)) {
        m_lastError = ECANCELED;
        return false;
    }
    if (host.empty() || port <= 0 || port > 65535) {
        m_lastError = EINVAL;
        return false;
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (resolved == EAI_NONAME || resolved == EAI_ADDRFAMILY) {
        // AI_ADDRCONFIG hides loopback names on a machine with no other address; ask again.
        hints.ai_flags = AI_NUMERICSERV;
        resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    }
    if (resolved != 0) {
        // Resolver codes and errno values share m_lastError; EAI_SYSTEM only says that the real
        // reason is in errno.
        m_lastError = resolved == EAI_SYSTEM ? errno : resolved;
        return false;
    }

    bool connected = false;
    // Stands only if no address gets tried; otherwise each attempt overwrites it, and after a
    // failure the last one's error remains.
    m_lastError = ETIMEDOUT;
    for (addrinfo* entry = found; entry != nullptr && !connected; entry = entry->ai_next) {
        if (nowMs() >= deadline) {
            m_lastError = ETIMEDOUT;
            break;
        }
        connected = connectAddress(entry->ai_addr, entry->ai_addrlen, entry->ai_family, deadline);
    }
    freeaddrinfo(found);
    return connected;
}

bool Socket::connectAddress(const void* address, unsigned length, int family, long long deadline) {
    // Non-blocking lets the connect be timed with poll, and the socket stays that way, which is
    // why sendAll() and receive() handle EAGAIN. SOCK_CLOEXEC keeps the descriptor out of programs
    // the process starts.
    int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    {
        // Published before the wait, so a shutdown() from another thread wakes it.
        std::lock_guard<std::mutex> hold(m_fdLock);
        // A shutdown() that ran before this point found no descriptor to end, so its flag has to
        // be read under the same lock that publishes fd.
        if (m_shutdown.load(std::memory_order_acquire)) {
            ::close(fd);
            m_lastError = ECANCELED;
            return false;
        }
        m_connectingFd = fd;
    }
    // Withdraws the descriptor before closing it, so shutdown() cannot reach a reused number. The
    // error comes in as an argument because close may change errno, and a shutdown takes
    // precedence over whatever error it provoked.
    auto fail = [&](int error) {
        {
            std::lock_guard<std::mutex> hold(m_fdLock);
            m_connectingFd = -1;
        }
        ::close(fd);
        m_lastError = m_shutdown.load(std::memory_order_acquire) ? ECANCELED : error;
        return false;
    };
    int result = ::connect(fd, static_cast<const sockaddr*>(address), length);
    if (result != 0 && errno != EINPROGRESS) {
        return fail(errno);
    }
    if (result != 0) {
        pollfd entry{fd, POLLOUT, 0};
        for (;;) {
            // Recomputed each round, so interrupted polls do not lengthen the total wait.
            long long left = deadline - nowMs();
            if (left <= 0) {
                return fail(ETIMEDOUT);
            }
            int ready = ::poll(&entry, 1, static_cast<int>(left));
            if (m_shutdown.load(std::memory_order_acquire)) {
                return fail(ECANCELED);
            }
            if (ready > 0) {
                break;
            }
            if (ready < 0 && errno != EINTR) {
                return fail(errno);
            }
        }
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            error = errno;
        }
        if (error != 0) {
            return fail(error);
        }
    }
    // The move from m_connectingFd to m_fd happens under one lock, so shutdown() finds the
    // descriptor in one of the two. The flag is read again because a shutdown may have come after
    // the poll.
    std::lock_guard<std::mutex> hold(m_fdLock);
    m_connectingFd = -1;
    if (m_shutdown.load(std::memory_order_acquire)) {
        ::close(fd);
        m_lastError = ECANCELED;
        return false;
    }
    m_fd.store(fd, std::memory_order_release);
    m_lastError = 0;
    return true;
}

// True means "try again", not "ready": it is also returned after shutdown(), and for poll's error
// and hang-up results. The caller's next check or system call then finds the actual outcome.
bool Socket::waitFor(short events, int timeoutMs) {
    int fd = m_fd.load(std::memory_order_acquire);
    long long deadline = timeoutMs > 0 ? nowMs() + timeoutMs : 0;
    pollfd entry{fd, events, 0};
    for (;;) {
        if (m_shutdown.load(std::memory_order_acquire)) {
            return true;
        }
        if (pastDeadline()) {
            return false;
        }
        int wait = -1;
        if (timeoutMs > 0) {
            long long left = deadline - nowMs();
            if (left <= 0) {
                m_lastError = ETIMEDOUT;
                return false;
            }
            wait = static_cast<int>(left);
        }
        if (m_deadlineMs > 0) {
            long long left = m_deadlineMs - nowMs();
            wait = wait < 0 ? static_cast<int>(left) : static_cast<int>(std::min<long long>(wait, left));
        }
        int ready = ::poll(&entry, 1, wait);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            m_lastError = errno;
            return false;
        }
    }
}

bool Socket::sendAll(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    // A send may take only part: of 10 bytes with 4 accepted, the pointer moves on by 4 and 6
    // remain. After a failure, an unknown part may already have gone out. Size 0 succeeds without
    // looking at the descriptor.
    while (size > 0) {
        int fd = m_fd.load(std::memory_order_acquire);
        if (fd < 0 || m_shutdown.load(std::memory_order_acquire)) {
            m_lastError = EPIPE;
            return false;
        }
        if (pastDeadline()) {
            return false;
        }
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The idle limit starts afresh with each wait, so a slow but moving transfer is
            // bounded only by the deadline.
            if (!waitFor(POLLOUT, m_writeTimeoutMs)) {
                return false;
            }
            continue;
        }
        m_lastError = sent < 0 ? errno : EPIPE;
        return false;
    }
    return true;
}

long Socket::receive(void* buffer, std::size_t size) {
    // Returned before any check, so this 0 does not mean the end of the stream.
    if (size == 0) {
        return 0;
    }
    for (;;) {
        int fd = m_fd.load(std::memory_order_acquire);
        if (fd < 0) {
            m_lastError = EBADF;
            return -1;
        }
        if (m_shutdown.load(std::memory_order_acquire)) {
            return 0;
        }
        // Checked before every read: a peer that always has a byte ready never makes us wait.
        if (pastDeadline()) {
            return -1;
        }
        ssize_t got = ::recv(fd, buffer, size, 0);
        // Zero from recv is the peer's orderly end and is passed on as such.
        if (got >= 0) {
            return static_cast<long>(got);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(POLLIN, m_readTimeoutMs)) {
                return -1;
            }
            continue;
        }
        m_lastError = errno;
        return -1;
    }
}

void Socket::shutdown() {
    std::lock_guard<std::mutex> hold(m_fdLock);
    // The flag is set before the descriptors are shut down, so a thread woken by that finds it set
    // and stops instead of retrying.
    m_shutdown.store(true, std::memory_order_release);
    int fd = m_fd.load(std::memory_order_acquire);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
    }
    // A connection still being made is ended too, which wakes the wait for it.
    if (m_connectingFd >= 0) {
        ::shutdown(m_connectingFd, SHUT_RDWR);
    }
}

void Socket::close() {
    std::lock_guard<std::mutex> hold(m_fdLock);
    // Swapping in -1 makes a repeated close harmless, which connect() and the destructor rely on.
    int fd = m_fd.exchange(-1, std::memory_order_acq_rel);
    if (fd >= 0) {
        ::close(fd);
    }
}

std::string Socket::errorText(int code) {
    // The sign tells the two kinds of code apart: resolver codes are negative, errno values
    // positive.
    if (code < 0) {
        return gai_strerror(code);
    }
    char text[128];
    // This strerror_r returns the message's address, which need not be the buffer, so its result
    // is used rather than text.
    return strerror_r(code, text, sizeof text);
}

bool Socket::isIpv4Literal(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// Brackets or a zone suffix make it false: "::1" passes, "[::1]" does not.
bool Socket::isIpv6Literal(const std::string& text) {
    in6_addr address{};
    return inet_pton(AF_INET6, text.c_str(), &address) == 1;
}
