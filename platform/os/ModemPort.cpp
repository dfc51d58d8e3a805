/*
 * Opens a configured terminal device for one user at a time and passes raw bytes through it
 * without blocking. An open port is one descriptor, which also carries the lock, so close gives up
 * both. Reads and writes on a closed port return -1.
 */
#include "platform/os/ModemPort.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

ModemPort::~ModemPort() { close(); }

std::string ModemPort::devicePath(const char*) {
    const char* path = std::getenv("PHONID_MODEM_TTY");
    return path != nullptr ? std::string(path) : std::string();
}

bool ModemPort::open(const char* portName) {
    // An earlier port is given up first, so a failed open leaves the object closed.
    close();
    std::string path = devicePath(portName);
    if (path.empty()) {
        return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    termios settings;
    // Raw mode stops echo, line buffering and newline translation. A path that is not a terminal
    // is used as it is.
    if (isatty(fd) && tcgetattr(fd, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(fd, TCSANOW, &settings);
    }
    m_fd = fd;
    return true;
}

long ModemPort::write(const void* data, std::size_t size) {
    if (m_fd < 0) {
        return -1;
    }
    ssize_t written;
    do {
        written = ::write(m_fd, data, size);
    } while (written < 0 && errno == EINTR);
    return written < 0 ? -1 : static_cast<long>(written);
}

long ModemPort::read(void* data, std::size_t size) {
    if (m_fd < 0) {
        return -1;
    }
    ssize_t count;
    do {
        count = ::read(m_fd, data, size);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        // A non-blocking descriptor reports "nothing yet" as an error, which becomes 0 here.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
    return static_cast<long>(count);
}

void ModemPort::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
