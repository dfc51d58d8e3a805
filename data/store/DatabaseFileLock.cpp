/*
 * Takes an exclusive flock without waiting and keeps the open descriptor as the sign of holding
 * it.
 */
#include "data/store/DatabaseFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DatabaseFileLock::~DatabaseFileLock() {
    release();
}

int DatabaseFileLock::acquire(const std::string& path) {
    release();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return errno;
    }
    int rc;
    // A signal can interrupt the call; only then is it tried again.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved before the close, which may overwrite errno.
        int error = errno == EAGAIN ? EWOULDBLOCK : errno;
        ::close(fd);
        return error;
    }
    m_fd = fd;
    return 0;
}

void DatabaseFileLock::release() {
    if (m_fd >= 0) {
        // Closing the last descriptor of the open file drops the flock.
        ::close(m_fd);
        m_fd = -1;
    }
}
