#pragma once
// Waits for the kernel to report that an interface address came or went (a NETLINK_ROUTE socket
// subscribed to the address groups), together with a stop signal, so the watcher thread can be
// ended at once instead of living until the process ends.
class AddressChangeMonitor {
public:
    enum WaitResult { Changed, Stopped, Failed };

    AddressChangeMonitor();
    ~AddressChangeMonitor();
    AddressChangeMonitor(const AddressChangeMonitor&) = delete;
    AddressChangeMonitor& operator=(const AddressChangeMonitor&) = delete;

    // Opens the socket (closing one opened before, after a failure); false (with errno's value in error) when it cannot.
    bool open(int& error);
    // Blocks until a kernel message about an address arrives (Changed), stop was called
    // (Stopped, also for every later wait) or the socket failed (Failed).
    WaitResult wait();
    // Any thread; makes the current and every later wait return Stopped.
    void stop();

private:
    // True when the waiting datagrams held an address message from the kernel.
    bool drainMessages(bool& failed);

    int m_socket = -1;
    int m_stopFd = -1;
};
