#pragma once
// A command port of the handset's modem (the phone names it like "VCB5:"), opened exclusively for
// reading and writing AT commands. On Linux the port is the serial device or pseudo-terminal that
// PHONID_MODEM_TTY names; with nothing configured every open fails, as on a phone without such a
// port. Reads never block: a read with nothing waiting returns 0 bytes.
#include <cstddef>
#include <string>

class ModemPort {
public:
    ModemPort() = default;
    ~ModemPort();
    ModemPort(const ModemPort&) = delete;
    ModemPort& operator=(const ModemPort&) = delete;

    // Opens an existing port, unshared (a port another process holds fails), in raw mode.
    bool open(const char* portName);
    bool isOpen() const { return m_fd >= 0; }
    // Bytes written, or -1.
    long write(const void* data, std::size_t size);
    // Bytes read (0 when nothing is waiting), or -1 on failure.
    long read(void* data, std::size_t size);
    void close();

    // The device that stands for the port name; empty when none is configured.
    static std::string devicePath(const char* portName);

private:
    int m_fd = -1;
};
