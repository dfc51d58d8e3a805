#include "platform/os/AddressChangeMonitor.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

AddressChangeMonitor::AddressChangeMonitor() {
    m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

AddressChangeMonitor::~AddressChangeMonitor() {
    if (m_socket >= 0) {
        close(m_socket);
    }
    if (m_stopFd >= 0) {
        close(m_stopFd);
    }
}

bool AddressChangeMonitor::open(int& error) {
    if (m_stopFd < 0) {
        error = EMFILE;
        return false;
    }
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        error = errno;
        return false;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        error = errno;
        close(fd);
        return false;
    }
    m_socket = fd;
    error = 0;
    return true;
}

bool AddressChangeMonitor::drainMessages(bool& failed) {
    bool changed = false;
    failed = false;
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        sockaddr_nl sender{};
        iovec part{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        ssize_t received = recvmsg(m_socket, &message, 0);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == ENOBUFS) {
                // Messages were lost: the addresses may well have changed.
                changed = true;
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                failed = true;
            }
            return changed;
        }
        // Only the kernel speaks for the addresses; anything a local process sends is ignored.
        if (message.msg_namelen != sizeof sender || sender.nl_pid != 0 || (message.msg_flags & MSG_TRUNC) != 0) {
            continue;
        }
        // The walk of NLMSG_OK and NLMSG_NEXT, kept in unsigned sizes.
        size_t remaining = static_cast<size_t>(received);
        const char* at = reinterpret_cast<const char*>(buffer);
        while (remaining >= sizeof(nlmsghdr)) {
            const auto* header = reinterpret_cast<const nlmsghdr*>(at);
            if (header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > remaining) {
                break;
            }
            if (header->nlmsg_type == RTM_NEWADDR || header->nlmsg_type == RTM_DELADDR) {
                changed = true;
            }
            size_t step = NLMSG_ALIGN(header->nlmsg_len);
            if (step >= remaining) {
                break;
            }
            remaining -= step;
            at += step;
        }
    }
}

AddressChangeMonitor::WaitResult AddressChangeMonitor::wait() {
    if (m_socket < 0 || m_stopFd < 0) {
        return Failed;
    }
    for (;;) {
        pollfd watched[2] = {{m_stopFd, POLLIN, 0}, {m_socket, POLLIN, 0}};
        int ready = poll(watched, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failed;
        }
        // The stop count is never read off, so every later wait sees it too.
        if ((watched[0].revents & POLLIN) != 0) {
            return Stopped;
        }
        if ((watched[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return Failed;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            bool failed = false;
            bool changed = drainMessages(failed);
            if (changed) {
                return Changed;
            }
            if (failed) {
                return Failed;
            }
        }
    }
}

void AddressChangeMonitor::stop() {
    if (m_stopFd >= 0) {
        std::uint64_t one = 1;
        ssize_t written = write(m_stopFd, &one, sizeof one);
        (void)written;
    }
}
