/*
 * Keeps one process per user and lets a later start call the first one to the front. acquire
 * decides the role: the holder goes on to listen, which starts a thread running serve and handle,
 * while a process told AlreadyRunning uses requestRaise. The thread shares the descriptors and the
 * callback with the object, so they are set before it starts and closed after it has been joined.
 * An eventfd is what ends its waiting.
 */
#include "platform/os/InstanceLock.h"

#include "platform/os/XdgFolders.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// The path must be shorter than sun_path, so that the zeroed array still ends it with a null byte.
bool fillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// True when the process at the other end of the socket runs as this user.
bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
        return false;
    }
    return credentials.uid == getuid();
}

}  // namespace

// Without a runtime folder both paths stay empty, and acquire and requestRaise then fail on that.
InstanceLock::InstanceLock(std::string name) : m_name(std::move(name)) {
    std::string folder = XdgFolders::runtimeDir();
    if (!folder.empty()) {
        m_lockPath = folder + "/" + m_name + ".lock";
        m_socketPath = folder + "/" + m_name + ".sock";
    }
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::Result InstanceLock::acquire() {
    if (m_lockFd >= 0) {
        return Result::Acquired;
    }
    if (m_lockPath.empty()) {
        return Result::Failed;
    }
    // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
    // descriptor and could hold the lock after this process ends.
    int fd = open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return Result::Failed;
    }
    // The kernel drops an flock when its last descriptor closes, even after a crash, so the file
    // may stay behind without blocking the next start.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may change errno.
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::AlreadyRunning : Result::Failed;
    }
    m_lockFd = fd;
    return Result::Acquired;
}

bool InstanceLock::listen(std::function<void()> onRaise) {
    if (m_lockFd < 0 || m_listenFd >= 0) {
        return false;
    }
    sockaddr_un address;
    if (!fillAddress(m_socketPath, address)) {
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Holding the lock means any socket left there is from a process that has ended.
    unlink(m_socketPath.c_str());
    // The mask gives the socket file mode 0600 from the moment bind creates it. The umask belongs
    // to the whole process, so it is put back at once.
    mode_t previous = umask(0177);
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(previous);
    if (!bound || ::listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0) {
        close(fd);
        unlink(m_socketPath.c_str());
        return false;
    }
    // serve reads these members, so they must be in place before the thread starts.
    m_listenFd = fd;
    m_onRaise = std::move(onRaise);
    m_thread = std::thread(&InstanceLock::serve, this);
    return true;
}

void InstanceLock::serve() {
    for (;;) {
        pollfd entries[2] = {{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        int ready = poll(entries, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Tested before the listener, so waiting connections cannot delay the stop. The eventfd is
        // not read, so it stays readable and ends a wait in handle as well.
        if (entries[1].revents != 0) {
            return;
        }
        if ((entries[0].revents & POLLIN) != 0) {
            int connection = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                handle(connection);
                close(connection);
            }
        }
    }
}

void InstanceLock::handle(int connection) {
    if (!peerIsThisUser(connection)) {
        return;
    }
    // The message is 6 bytes and each read asks just for what is still lacking. A longer
    // RaiseMessage must still fit the 16-byte buffer.
    const size_t expected = std::strlen(RaiseMessage);
    char buffer[16];
    size_t got = 0;
    // A peer that says nothing is dropped after a second, so it cannot hold the listener.
    while (got < expected) {
        pollfd entries[2] = {{connection, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        if (poll(entries, 2, 1000) <= 0 || entries[1].revents != 0) {
            return;
        }
        ssize_t n = read(connection, buffer + got, expected - got);
        if (n <= 0) {
            return;
        }
        got += static_cast<size_t>(n);
    }
    if (std::memcmp(buffer, RaiseMessage, expected) == 0 && m_onRaise) {
        // Runs on the listening thread; a callback that called release here would make the thread
        // join itself.
        m_onRaise();
    }
}

bool InstanceLock::requestRaise() const {
    sockaddr_un address;
    if (m_socketPath.empty() || !fillAddress(m_socketPath, address)) {
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool sent = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && peerIsThisUser(fd)) {
        const size_t length = std::strlen(RaiseMessage);
        // MSG_NOSIGNAL turns a peer that has gone into an error instead of a SIGPIPE. True means
        // the bytes were handed over, not that the callback has run.
        sent = send(fd, RaiseMessage, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
    }
    close(fd);
    return sent;
}

// The order counts: the thread ends before its descriptors are closed, and the lock goes last,
// since a new holder could otherwise bind its socket and have it unlinked here. A second call
// finds nothing left to do.
void InstanceLock::release() {
    if (m_thread.joinable()) {
        std::uint64_t one = 1;
        // An eventfd write of 1 cannot fail short of a full counter, which still wakes poll.
        ssize_t written = write(m_stopFd, &one, sizeof one);
        (void)written;
        m_thread.join();
    }
    if (m_listenFd >= 0) {
        close(m_listenFd);
        m_listenFd = -1;
        unlink(m_socketPath.c_str());
    }
    if (m_stopFd >= 0) {
        close(m_stopFd);
        m_stopFd = -1;
    }
    if (m_lockFd >= 0) {
        close(m_lockFd);
        m_lockFd = -1;
    }
}
