/*
 * Runs the content server script as a python3 child process and talks to it over loopback, with a
 * fresh socket for each exchange. The constructor sets up two pipes, one that brings the child's
 * output back and one that keeps its standard input open, and returns only once a valid port has
 * been read, so requests can follow at once. Control calls build an HTTP/1.0 request as text, pass
 * it through the raw exchange and parse the body of a 200 reply as JSON. The process id and the
 * write end of the input pipe are held until the destructor, with -1 meaning there is none.
 */
#include "StandInProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Generous enough for a loaded sanitizer run: Python loads and draws the sample data first.
constexpr int StartMillis = 20000;
// Limits each single socket call of an exchange, not the exchange as a whole.
constexpr int ExchangeMillis = 10000;
// Used up to twice in a shutdown, once after SIGTERM and once after SIGKILL, so stopping can take
// about 10 seconds.
constexpr int StopMillis = 5000;

std::string sourcePath(const char* relative) {
    return std::string(TOLVANE_SOURCE_DIR) + "/" + relative;
}

// Returns true once the child is reaped, or when there is no such child left to wait for (ECHILD).
// After true the pid may be reused by the system, so it must not be signalled again. The child is
// checked before the clock, so even a limit of 0 gets one check.
bool waitForExit(pid_t pid, int millis) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (true) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        // Polling a child's exit: nothing else says when it is gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

StandInProcess::StandInProcess() {
    int pipeFds[2];
    int lifeline[2];
    // Close-on-exec keeps the original descriptors out of the child; only the copies made by dup2
    // survive there. If the child inherited the lifeline's write end, it would hold its own input
    // open and never see it end.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (pipe2(lifeline, O_CLOEXEC) != 0) {
        // A constructor that throws gets no destructor call, so each failure path here releases by
        // hand what has been opened so far.
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, lifeline[0], STDIN_FILENO);
    const std::string server = sourcePath("tools/content-server/server.py");
    const std::string data = sourcePath("tools/sample-data");
    const std::string key = sourcePath("tools/content-server/keys/dev-server-key.pem");
    // The server's standard input is a pipe only this process writes to: when the test dies
    // without its destructor (a crash, a kill), the pipe closes and the server ends with it.
    const std::string watchdog =
        "import os, runpy, sys, threading\n"
        "threading.Thread(target=lambda: (sys.stdin.buffer.read(), os._exit(0)), daemon=True).start()\n"
        "sys.argv = sys.argv[1:]\n"
        "runpy.run_path(sys.argv[0], run_name='__main__')\n";
    // Under -c, Python's sys.argv starts with "-c"; the watchdog drops that entry, so the script
    // sees its own path first, as in a direct run. Port 0 lets the system choose a free port.
    std::vector<std::string> args = {"python3", "-c", watchdog, server, "--data", data, "--port", "0",
                                     "--key", key, "--quiet"};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int spawned = posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its copies of the child's ends. With the write end still open here, a
    // child that died before printing would cause no end of file, and the loop below would wait
    // its full 20 seconds.
    close(pipeFds[1]);
    close(lifeline[0]);
    m_lifeline = lifeline[1];
    // posix_spawnp returns the error number itself, which is why strerror gets the result and not
    // errno.
    if (spawned != 0) {
        close(pipeFds[0]);
        m_pid = -1;
        close(m_lifeline);
        m_lifeline = -1;
        throw std::runtime_error(std::string("cannot start python3: ") + std::strerror(spawned));
    }
    std::string line;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartMillis);
    while (line.find('\n') == std::string::npos) {
        // Each poll gets only the time left until the one deadline, so output that arrives in
        // pieces does not restart the clock. Timeout, end of file and a read error all leave the
        // loop with what has arrived, and the port check below decides.
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        pollfd waiting{pipeFds[0], POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, left) <= 0) {
            break;
        }
        char buffer[64];
        ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        line.append(buffer, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    try {
        // stoi stops at the newline, so "8123\n" gives 8123; an empty line or plain text throws
        // and becomes 0, which the range check rejects.
        m_port = std::stoi(line);
    } catch (const std::exception&) {
        m_port = 0;
    }
    if (m_port <= 0 || m_port > 65535) {
        kill(m_pid, SIGKILL);
        waitForExit(m_pid, StopMillis);
        m_pid = -1;
        close(m_lifeline);
        m_lifeline = -1;
        throw std::runtime_error("the stand-in server did not print its port (got \"" + line + "\")");
    }
}

StandInProcess::~StandInProcess() {
    // Closing the lifeline first ends the server's input, which by itself makes the watchdog
    // thread exit the process; SIGTERM then follows.
    if (m_lifeline >= 0) {
        close(m_lifeline);
    }
    // This also guards kill, for which 0 or -1 would address a whole group of processes instead of
    // one child.
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    if (!waitForExit(m_pid, StopMillis)) {
        kill(m_pid, SIGKILL);
        waitForExit(m_pid, StopMillis);
    }
}

std::string StandInProcess::url() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string StandInProcess::exchange(const std::string& request) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The limit holds for each send or receive, so a reply that keeps trickling in may take longer
    // than 10 seconds in total.
    timeval limit{ExchangeMillis / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        throw std::runtime_error("cannot connect to the stand-in server");
    }
    size_t sent = 0;
    while (sent < request.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the server into an error return, where SIGPIPE would end the test process.
        ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            close(fd);
            throw std::runtime_error("sending to the stand-in server failed");
        }
        sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buffer[16384];
    while (true) {
        // Only an orderly close by the server ends the reply; running into the receive limit gives
        // a negative result and throws, so a partial reply is not returned.
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            close(fd);
            throw std::runtime_error("reading from the stand-in server failed");
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return reply;
}

std::string StandInProcess::bodyOf(const std::string& reply) {
    size_t end = reply.find("\r\n\r\n");
    // Skips the four bytes of the blank line: "HTTP/1.0 200 OK\r\n\r\n{}" gives "{}". A reply
    // without that separator gives an empty body.
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

JsonValue StandInProcess::control(const std::string& name, const std::string& json) {
    std::string request = "POST /_control/" + name + " HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(json.size()) + "\r\n\r\n" + json;
    std::string reply = exchange(request);
    // The first 12 characters cover the version and status code. An empty or shorter reply
    // compares unequal and throws as well.
    if (reply.compare(0, 12, "HTTP/1.0 200") != 0) {
        throw std::runtime_error("control " + name + " refused: " + reply.substr(0, reply.find("\r\n")) + " " +
                                 bodyOf(reply));
    }
    return JsonValue::parse(bodyOf(reply));
}

JsonValue StandInProcess::read(const std::string& name) {
    std::string reply = exchange("GET /_control/" + name + " HTTP/1.0\r\n\r\n");
    if (reply.compare(0, 12, "HTTP/1.0 200") != 0) {
        throw std::runtime_error("control " + name + " refused: " + reply.substr(0, reply.find("\r\n")));
    }
    return JsonValue::parse(bodyOf(reply));
}
