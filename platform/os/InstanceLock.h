#pragma once
// One running reader per user: the first process holds an flock on "<name>.lock" in the user's
// runtime folder and listens on the socket "<name>.sock" beside it; a second start finds the lock
// taken, asks the first through the socket to come to the front and ends. Only a peer of the same
// user is heard, and the only request is the fixed raise message.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class InstanceLock {
public:
    enum class Result { Acquired, AlreadyRunning, Failed };

    // The name is the window-class name of the program ("PLGN WndCls").
    explicit InstanceLock(std::string name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting. Failed when the runtime folder or the lock file cannot be
    // had (the caller then runs without the single-instance guard).
    Result acquire();

    // While the lock is held: serves raise requests on a thread of its own, calling onRaise there
    // for each one from a process of this user. False when the socket cannot be made.
    bool listen(std::function<void()> onRaise);

    // The second process: asks the holder to come to the front; false when nobody answered.
    bool requestRaise() const;

    // Stops listening, removes the socket and drops the lock.
    void release();

    const std::string& lockPath() const { return m_lockPath; }
    const std::string& socketPath() const { return m_socketPath; }

    // The whole request, so nothing else is ever read from a peer.
    static constexpr const char* RaiseMessage = "raise\n";

private:
    void serve();
    void handle(int connection);

    std::string m_name;
    std::string m_lockPath;
    std::string m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_stopFd = -1;
    std::function<void()> m_onRaise;
    std::thread m_thread;
};
