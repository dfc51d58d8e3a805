// The reply body path: our HTTP client against curl fetching the same 8 KB, 1 MB and 10 MB
// bodies from the same loopback server. curl is the command (its development files are not
// installed here), so ours is measured both in-process and as a process started per fetch like
// curl; the counters give throughput, the fetching process's CPU time and its peak memory.
#include "platform/core/Utf8.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpInputStream.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Times the same POST fetch three ways against a loopback server running on detached threads of
// the benchmark process: by direct call, through a fresh copy of this binary, and through curl.
// The binary is also its own helper, as main picks a mode from the first argument before the
// benchmark library sees it. For the process variants, runProcess starts self() in "--measure"
// mode, that copy starts the real command and waits for it, and two numbers come back over a pipe.
// The helper modes never call server(), so they do not carry its body in memory.
extern char** environ;

namespace {

// Serves a body of the size named by the request path ("/<bytes>") to every connection.
class BodyServer {
public:
    BodyServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Zero-initialised, so the port is 0 and bind picks a free one; getsockname afterwards
        // tells which, and url() depends on it.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 64);
        socklen_t size = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // 10 << 20 is 10485760 bytes, the largest size registered below. answer() caps requests at
        // this length, so a bigger benchmark size needs a bigger body here.
        m_body.assign(10 << 20, 'x');
        for (std::size_t i = 0; i < m_body.size(); ++i) {
            m_body[i] = static_cast<char>(i * 31);
        }
        // Started last, once the port is known and the body is filled: the serving threads read
        // m_body without a lock, which holds only because nothing writes it afterwards.
        std::thread([this] { serve(); }).detach();
    }

    std::string url(std::size_t size) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + std::to_string(size);
    }

private:
    void serve() {
        for (;;) {
            int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            // One thread per connection, so a client that is slow to close does not hold up the
            // next accept.
            std::thread([this, client] { answer(client); }).detach();
        }
    }

    void answer(int client) {
        std::string request;
        char chunk[4096];
        // The header may arrive in pieces, so the search runs over all the text gathered so far
        // and not over the latest chunk.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) {
                ::close(client);
                return;
            }
            request.append(chunk, static_cast<std::size_t>(got));
        }
        // The first '/' is the one that opens the path: in "POST /8192 HTTP/1.0" strtoul starts at
        // the 8 and stops at the space, giving 8192.
        std::size_t size = std::strtoul(request.c_str() + request.find('/') + 1, nullptr, 10);
        size = std::min(size, m_body.size());
        std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        std::size_t sent = 0;
        // send may take only part of the data, so the loop goes on from the count sent so far.
        // With MSG_NOSIGNAL a client that has gone away gives an error here instead of a signal
        // that ends the process.
        while (sent < size) {
            ssize_t n = ::send(client, m_body.data() + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(client, SHUT_WR);
        // Reads until the client closes. Closing a socket with unread input, such as a late
        // request body, can reset the connection and cost the client the end of the reply.
        while (::recv(client, chunk, sizeof chunk, 0) > 0) {
        }
        ::close(client);
    }

    int m_fd = -1;
    int m_port = 0;
    std::string m_body;
};

BodyServer& server() {
    // Never deleted, because the detached threads keep using it until the process ends. The first
    // call starts the server.
    static auto* instance = new BodyServer;
    return *instance;
}

// Returns the number of body bytes read, or -1 if any step before the body fails. A body cut short
// gives a smaller total, which BM_OursInProcess compares with the size it asked for.
long long fetchOurs(const std::string& url) {
    HttpConnection connection;
    FormData form;
    if (!connection.open(fromUtf8(url)) || !connection.connect() || !connection.openRequest(u"POST") ||
        !connection.send(form) || connection.statusCode() != 200) {
        return -1;
    }
    auto body = connection.openResponse();
    std::uint8_t sink[8192];
    long long total = 0;
    int n;
    while ((n = body->readBytes(sink, sizeof sink)) > 0) {
        total += n;
    }
    body->close();
    return total;
}

// Runs a program to its end and adds its CPU time and peak memory to the counters. The program
// is started by a small copy of this binary ("--measure"), because a child's peak memory counts
// what it shared with its parent before exec and this process holds the 10 MB server body.
bool runProcess(const std::vector<std::string>& arguments, double& cpuSeconds, long& peakKb);

// In the "--measure" copy: runs the command and prints "<cpu seconds> <peak kB>".
int measure(char** command) {
    pid_t pid;
    // The command inherits this copy's stdout, which is the pipe to runProcess, so it must print
    // nothing: any text would land ahead of the two figures.
    if (posix_spawnp(&pid, command[0], nullptr, nullptr, command, environ) != 0) {
        return 1;
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so the cost of the helper copy stays out of the
    // figures. A failed command becomes exit code 1, which runProcess sees.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return 1;
    }
    double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // On Linux ru_maxrss is already in kilobytes.
    std::printf("%f %ld\n", cpu, usage.ru_maxrss);
    return 0;
}

std::string self();

// Adds to cpuSeconds but keeps the larger peakKb, so callers start both at 0 and pass them to
// every round. On failure it returns false and leaves both as they were.
bool runProcess(const std::vector<std::string>& arguments, double& cpuSeconds, long& peakKb) {
    std::string me = self();
    // The pointers borrow the text of me and arguments, which both live until the spawn is done.
    std::vector<char*> argv = {const_cast<char*>(me.c_str()), const_cast<char*>("--measure")};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int out[2];
    // Close-on-exec keeps both pipe ends out of the new program; the dup2 copy on descriptor 1
    // does not carry the flag, so it survives as stdout.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return false;
    }
    char text[128] = {};
    std::size_t used = 0;
    ssize_t n;
    // Ends at end of file, which comes only because the parent's own write end is closed by now.
    // One byte is kept back so that the zeroed buffer stays terminated for sscanf.
    while (used < sizeof text - 1 && (n = ::read(out[0], text + used, sizeof text - 1 - used)) > 0) {
        used += static_cast<std::size_t>(n);
    }
    ::close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    double cpu = 0;
    long peak = 0;
    if (std::sscanf(text, "%lf %ld", &cpu, &peak) != 2) {
        return false;
    }
    cpuSeconds += cpu;
    peakKb = std::max(peakKb, peak);
    return true;
}

std::string self() {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminator, so the length comes from its result; a failure gives an empty
    // path.
    return std::string(path, n > 0 ? static_cast<std::size_t>(n) : 0);
}

void report(benchmark::State& state, std::size_t size, double cpuSeconds, long peakKb) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    // CPU time per fetch: 0.5 s over 100 iterations is shown as 5 ms.
    state.counters["fetch_cpu_ms"] = benchmark::Counter(cpuSeconds * 1000 / static_cast<double>(state.iterations()));
    if (peakKb > 0) {
        state.counters["peak_rss_kb"] = static_cast<double>(peakKb);
    }
}

void BM_OursInProcess(benchmark::State& state) {
    std::size_t size = static_cast<std::size_t>(state.range(0));
    std::string url = server().url(size);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        if (fetchOurs(url) != static_cast<long long>(size)) {
            state.SkipWithError("fetch failed");
            return;
        }
    }
    // Seconds and microseconds are subtracted apart, and the second difference may be negative:
    // from 1.9 s to 2.1 s gives 1 - 0.8 = 0.2 s.
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Includes the server thread's share, as both sides live in this process.
    double cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) + (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                 ((after.ru_utime.tv_usec - before.ru_utime.tv_usec) + (after.ru_stime.tv_usec - before.ru_stime.tv_usec)) / 1e6;
    report(state, size, cpu, 0);
}

void BM_OursProcess(benchmark::State& state) {
    std::size_t size = static_cast<std::size_t>(state.range(0));
    // The timed round includes starting both the helper and the fetching copy; the CPU and memory
    // counters cover the fetching copy alone.
    std::vector<std::string> command = {self(), "--fetch", server().url(size)};
    double cpu = 0;
    long peak = 0;
    for (auto _ : state) {
        if (!runProcess(command, cpu, peak)) {
            state.SkipWithError("fetch failed");
            return;
        }
    }
    report(state, size, cpu, peak);
}

void BM_CurlProcess(benchmark::State& state) {
    std::size_t size = static_cast<std::size_t>(state.range(0));
    // Matched to fetchOurs: --data makes it a POST and -0 selects HTTP/1.0. -f turns an HTTP error
    // into a failing exit code, and -o keeps the body out of the pipe that carries the figures.
    std::vector<std::string> command = {"curl", "-s", "-f", "-o", "/dev/null", "-0", "--data", "",
                                        "--noproxy", "*", server().url(size)};
    double cpu = 0;
    long peak = 0;
    for (auto _ : state) {
        if (!runProcess(command, cpu, peak)) {
            state.SkipWithError("curl failed (is it installed?)");
            return;
        }
    }
    report(state, size, cpu, peak);
}

// The memory an idle process of each kind starts with, to read the peaks against.
void BM_BaselineProcesses(benchmark::State& state) {
    double cpu = 0;
    long oursPeak = 0;
    long curlPeak = 0;
    for (auto _ : state) {
        // The results are not checked, so a command that fails to run leaves its peak at 0.
        runProcess({self(), "--idle"}, cpu, oursPeak);
        runProcess({"curl", "-s", "-o", "/dev/null", "file:///dev/null"}, cpu, curlPeak);
    }
    state.counters["ours_idle_rss_kb"] = static_cast<double>(oursPeak);
    state.counters["curl_idle_rss_kb"] = static_cast<double>(curlPeak);
}

}  // namespace

// Real time is used because the process variants do their work in children, which this thread's
// CPU time would not show.
BENCHMARK(BM_OursInProcess)->Arg(8 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OursProcess)->Arg(8 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlProcess)->Arg(8 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineProcesses)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--fetch") == 0) {
        return fetchOurs(argv[2]) >= 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--idle") == 0) {
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0) {
        // argv ends with a null pointer, so the tail from index 2 is already a complete argument
        // list for posix_spawnp.
        return measure(argv + 2);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
