#pragma once
// Serves the UI-thread channel without a window: an eventfd becomes readable whenever callbacks
// wait, and the thread that owns the pump (the UI thread of a headless run, or a test's main
// thread) waits on it and runs them. Opens the channel for its lifetime.
#include "platform/core/UiThreadChannel.h"

#include <functional>

class UiThreadPump {
public:
    // Opens the channel; throws std::system_error when no eventfd can be made.
    UiThreadPump();
    // Closes the channel (queued callbacks are deleted unrun) and the eventfd.
    ~UiThreadPump();
    UiThreadPump(const UiThreadPump&) = delete;
    UiThreadPump& operator=(const UiThreadPump&) = delete;

    // Readable while a wake is pending, for a poll loop of its own.
    int fd() const { return m_fd; }

    // Waits up to the given milliseconds (negative: for ever) for a wake, then runs what is
    // queued. Returns the number of callbacks run.
    int pumpOnce(int milliseconds, const UiThreadChannel::Receiver& receiver = {});

    // Pumps until done() holds or the time runs out; returns done().
    bool pumpUntil(const std::function<bool()>& done, int milliseconds,
                   const UiThreadChannel::Receiver& receiver = {});

private:
    int m_fd;
};
