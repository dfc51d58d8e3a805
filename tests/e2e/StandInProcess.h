#pragma once
// The stand-in content server as a child process of one test: started with python3 on a free
// loopback port (the first line it prints), scripted and read through its control endpoints,
// and stopped when the test ends.
#include <string>
#include <sys/types.h>

#include "JsonValue.h"

class StandInProcess {
public:
    // Starts the server on the sample data; throws std::runtime_error when it does not come up.
    StandInProcess();
    // Terminates the server and waits (bounded) for it; kills it when it lingers.
    ~StandInProcess();
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>", what the reader's server address override takes.
    std::string url() const;

    // A POST of a JSON object to /_control/<name>; returns the parsed reply.
    JsonValue control(const std::string& name, const std::string& json = "{}");
    // A GET of /_control/<name>.
    JsonValue read(const std::string& name);
    // Every request recorded since the last reset.
    JsonValue requests() { return read("requests")[std::string("requests")]; }
    // Faults for the coming requests, e.g. R"({"kind": "status", "status": 500})".
    void script(const std::string& faultsArray) { control("script", "{\"faults\": " + faultsArray + "}"); }

    // One raw exchange with the server: the request bytes sent whole, the reply read until the
    // server closes. Throws std::runtime_error on a socket failure.
    std::string exchange(const std::string& request);
    // The body of a reply (what follows the head).
    static std::string bodyOf(const std::string& reply);

private:
    pid_t m_pid = -1;
    int m_port = 0;
    int m_lifeline = -1;
};
