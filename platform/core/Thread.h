#pragma once
// Base of the program's own threads (the UI timer, the engine's workers and writer, the address
// watcher, HTTP body readers). The thread is not kept: the owner stops run through its own
// signal (an Event or a flag run watches) and waits for run to end before deleting the object.
#include "platform/core/String.h"

// Priorities as nice values relative to the process: normal +0, below normal +5, lowest +10.
enum class ThreadPriority { Normal, BelowNormal, Lowest };

class Thread {
public:
    // Receives one line when an exception escapes run; by default it goes to standard error.
    using FailureReporter = void (*)(const char* line);

    Thread() = default;
    virtual ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs run on a new detached thread carrying the name (the system keeps its first 15
    // bytes) at the given priority. False when no thread could be made; run then never runs.
    bool start(const String& name, ThreadPriority priority = ThreadPriority::Normal);

    // The nice value a thread of this priority gets.
    static int niceValueFor(ThreadPriority priority);

    // For tests: where the report of an escaped exception goes (null restores standard error).
    static void setFailureReporter(FailureReporter reporter);

protected:
    virtual void run() = 0;

private:
    static void* entry(void* start);
};
