/*
 * Turns an eventfd counter into the channel's wake signal. The constructor gives the channel a
 * hook that adds one to the counter; pumpOnce sleeps in poll until the counter is nonzero, reads
 * it back to zero and runs the queue on the calling thread. pumpUntil repeats that against a
 * deadline.
 */
#include "platform/core/UiThreadPump.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

UiThreadPump::UiThreadPump() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_fd < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    int fd = m_fd;
    UiThreadChannel::instance().open([fd] {
        std::uint64_t one = 1;
        // EAGAIN means the counter is full, which still leaves the fd readable.
        return write(fd, &one, sizeof one) == static_cast<ssize_t>(sizeof one) || errno == EAGAIN;
    });
}

UiThreadPump::~UiThreadPump() {
    // The channel goes first: close drops the hook under the lock posts hold while calling it, so
    // no post can write to a closed or reused descriptor.
    UiThreadChannel::instance().close();
    ::close(m_fd);
}

int UiThreadPump::pumpOnce(int milliseconds, const UiThreadChannel::Receiver& receiver) {
    pollfd entry{m_fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&entry, 1, milliseconds < 0 ? -1 : milliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return 0;
    }
    // Clear the wake before running: a post from here on wakes the fd again.
    std::uint64_t count;
    if (read(m_fd, &count, sizeof count) < 0 && errno != EAGAIN) {
        return 0;
    }
    return UiThreadChannel::instance().runPending(receiver);
}

bool UiThreadPump::pumpUntil(const std::function<bool()>& done, int milliseconds,
                             const UiThreadChannel::Receiver& receiver) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Under a millisecond left truncates to 0, so done() gets its last say here.
        if (left.count() <= 0) {
            return done();
        }
        pumpOnce(static_cast<int>(left.count()), receiver);
    }
    return true;
}
