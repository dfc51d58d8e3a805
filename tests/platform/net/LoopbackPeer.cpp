#include "tests/platform/net/LoopbackPeer.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

PeerConnection::~PeerConnection() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool PeerConnection::readRequest() {
    char chunk[4096];
    std::size_t headEnd = std::string::npos;
    while ((headEnd = m_request.find("\r\n\r\n")) == std::string::npos) {
        ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        m_request.append(chunk, static_cast<std::size_t>(got));
    }
    std::size_t length = 0;
    std::size_t at = m_request.find("Content-Length: ");
    if (at != std::string::npos && at < headEnd) {
        length = std::strtoul(m_request.c_str() + at + 16, nullptr, 10);
    }
    while (m_request.size() < headEnd + 4 + length) {
        ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        m_request.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

bool PeerConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void PeerConnection::reset() {
    linger hard{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(m_fd);
    m_fd = -1;
}

void PeerConnection::stall() {
    pollfd entry{m_fd, POLLIN, 0};
    char sink[256];
    for (int i = 0; i < 50; ++i) {
        if (::poll(&entry, 1, 100) > 0 && ::recv(m_fd, sink, sizeof sink, 0) <= 0) {
            return;
        }
    }
}

LoopbackPeer::LoopbackPeer(Script script, int connections) : m_script(std::move(script)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 16);
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this, connections] { serve(connections); });
}

LoopbackPeer::~LoopbackPeer() {
    ::shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    ::close(m_listener);
}

void LoopbackPeer::serve(int connections) {
    for (int i = 0; i < connections; ++i) {
        // Bounded: a test that never connects still ends.
        pollfd entry{m_listener, POLLIN, 0};
        if (::poll(&entry, 1, 5000) <= 0 || !(entry.revents & POLLIN)) {
            return;
        }
        int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        PeerConnection connection(fd);
        bool complete = connection.readRequest();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_requests.push_back(connection.request());
        }
        if (complete) {
            m_script(connection);
        }
    }
}

std::string LoopbackPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> LoopbackPeer::requests() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

int LoopbackPeer::unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string replyHead(int status, const std::string& headers) {
    return "HTTP/1.0 " + std::to_string(status) + " Whatever\r\n" + headers + "\r\n";
}
