#pragma once
// A scripted HTTP server on 127.0.0.1 for the transport tests: it accepts connections one at
// a time, reads each request whole (head and declared body) and runs the test's script on it,
// which sends bytes, stalls, closes or resets.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PeerConnection {
public:
    explicit PeerConnection(int fd) : m_fd(fd) {}
    ~PeerConnection();

    const std::string& request() const { return m_request; }
    bool readRequest();
    // False once the client is gone.
    bool send(const std::string& bytes);
    // Ends the connection with a reset instead of an orderly close.
    void reset();
    // Sends nothing more and waits (a few seconds at most) until the client gives up.
    void stall();

private:
    int m_fd;
    std::string m_request;
};

class LoopbackPeer {
public:
    using Script = std::function<void(PeerConnection&)>;

    explicit LoopbackPeer(Script script, int connections = 1);
    ~LoopbackPeer();

    int port() const { return m_port; }
    std::string url(const std::string& path = "") const;
    // Every request received so far, in order.
    std::vector<std::string> requests() const;

    // A port on which nothing listens.
    static int unusedPort();

private:
    void serve(int connections);

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<std::string> m_requests;
};

// The common shape of a reply head.
std::string replyHead(int status, const std::string& headers);
