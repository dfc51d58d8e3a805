#pragma once
// The library's one global record: the discovered network access identifier, the radio handle kept
// open until the identifier is fetched, and the rotation service's window, events and watch.
#include "platform/os/NamedEvent.h"

#include <cstdint>
#include <mutex>

class PhonidState {
public:
    static constexpr int NaiCharacters = 256;

    static PhonidState& instance();

    // The radio's answer arrives on the radio's own thread, so the identifier is read and written
    // under this lock.
    std::mutex naiLock;
    char16_t nai[NaiCharacters] = {};

    uintptr_t radioHandle = 0;
    void* moduleHandle = nullptr;

    void* ownerWindow = nullptr;
    uint32_t ownerProcessId = 0;
    uintptr_t registryWatch = 0;
    NamedEvent* stopEvent = nullptr;
    NamedEvent* startEvent = nullptr;

    // Zeroes the identifier.
    void clearNai();
    // Length of the identifier in characters (up to its first zero).
    int naiLength() const;

private:
    PhonidState();
};
