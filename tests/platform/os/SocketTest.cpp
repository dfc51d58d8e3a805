/*
 * Drives Socket against real TCP peers on the loopback interface, so the results come from the
 * kernel and not from a mock. A typical test starts a Listener, connects to its port, then takes
 * the far end with accept() and uses raw socket calls on it to send, stall, close or reset. One
 * thread is enough for that, because the kernel completes the handshake into the listen backlog
 * before accept() is called. The accepted descriptors are plain ints that belong to the test,
 * while the Listener closes its own.
 */
#include "platform/os/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A listening socket on 127.0.0.1 with a kernel-chosen port.
class Listener {
public:
    // The port stays zero in the cleared address, which asks bind for any free one, so getsockname
    // has to run afterwards to learn which port was given.
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
        socklen_t size = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    int port() const { return m_port; }
    int accept() { return ::accept(m_fd, nullptr, nullptr); }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Binding first yields a number that was free a moment ago, so a refused connection is the
// expected outcome.
int unusedPort() {
    Listener probe;
    return probe.port();  // closed again when probe goes, so nothing listens there
}

}  // namespace

TEST(SocketTest, ExchangesBytesWithALoopbackPeer) {
    Listener listener;
    Socket socket;
    ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), 10000));
    int peer = listener.accept();
    ASSERT_GE(peer, 0);

    ASSERT_TRUE(socket.sendAll("ping", 4));
    char got[8] = {};
    // TCP keeps no message boundaries, so MSG_WAITALL makes recv wait for all four bytes and not
    // return with a part of them.
    ASSERT_EQ(::recv(peer, got, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(got, 4), "ping");

    ::send(peer, "pong", 4, 0);
    ::close(peer);
    std::string received;
    char buffer[16];
    long n;
    // The peer has already closed, so receive hands over the queued bytes first and then returns 0
    // for the end of the stream, which ends the loop.
    while ((n = socket.receive(buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(received, "pong");
}

TEST(SocketTest, ResolvesHostNames) {
    Listener listener;
    Socket socket;
    EXPECT_TRUE(socket.connect("localhost", listener.port(), 10000));
}

TEST(SocketTest, ConnectFailuresCarryTheirCause) {
    Socket socket;
    EXPECT_FALSE(socket.connect("127.0.0.1", unusedPort(), 10000));
    EXPECT_EQ(socket.lastError(), ECONNREFUSED);
    EXPECT_FALSE(socket.isOpen());

    // The .invalid domain is reserved and does not resolve, so this fails in the name lookup
    // before any connection is tried.
    EXPECT_FALSE(socket.connect("no-such-host.invalid", 80, 10000));
    EXPECT_LT(socket.lastError(), 0) << "a resolver failure is told apart from a socket error";
    EXPECT_FALSE(Socket::errorText(socket.lastError()).empty());

    EXPECT_FALSE(socket.connect("127.0.0.1", 0, 10000));
    EXPECT_EQ(socket.lastError(), EINVAL);
}

TEST(SocketTest, AStalledPeerTripsTheReadIdleLimit) {
    Listener listener;
    Socket socket;
    // The peer is accepted but sends nothing, so only this limit can end the read. The five-second
    // bound below leaves slack for a slow machine.
    socket.setIdleTimeouts(200, 200);
    ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), 10000));
    int peer = listener.accept();
    char buffer[4];
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(socket.lastError(), ETIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ::close(peer);
}

TEST(SocketTest, ShutdownFromAnotherThreadWakesABlockedRead) {
    Listener listener;
    Socket socket;
    socket.setIdleTimeouts(0, 0);  // without the shutdown this read would wait for ever
    ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), 10000));
    int peer = listener.accept();
    std::promise<void> reading;
    auto result = std::async(std::launch::async, [&] {
        reading.set_value();
        char buffer[4];
        return socket.receive(buffer, sizeof buffer);
    });
    // This shows that the thread has started, not that it is already blocked in receive. The
    // expected result is 0 whether the shutdown lands before the read or during it.
    reading.get_future().wait();
    socket.shutdown();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
    EXPECT_FALSE(socket.sendAll("x", 1));
    ::close(peer);
}

TEST(SocketTest, APeerResetIsAnError) {
    Listener listener;
    Socket socket;
    ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), 10000));
    int peer = listener.accept();
    // Lingering switched on with a zero timeout makes close send a reset in place of a normal end
    // of stream, so receive must give -1 and not 0.
    linger hard{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(peer);
    char buffer[4];
    EXPECT_EQ(socket.receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(socket.lastError(), ECONNRESET);
}
