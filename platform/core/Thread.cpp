#include "platform/core/Thread.h"

#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What the new thread needs before it calls run; owned by the new thread once it starts.
struct StartRecord {
    Thread* thread;
    int niceValue;
    char name[16];
};

std::atomic<Thread::FailureReporter> failureReporter{nullptr};

void reportFailure(const char* name, const char* text) {
    std::string line = std::string("Thread \"") + name + "\" ended by an exception: " + text;
    Thread::FailureReporter reporter = failureReporter.load();
    if (reporter != nullptr) {
        reporter(line.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// The process's own nice value, taken once, so that a program started under nice keeps its
// threads' order without needing the right to raise any of them.
int processNiceValue() {
    static const int base = [] {
        errno = 0;
        int value = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return errno == 0 ? value : 0;
    }();
    return base;
}

// The first bytes of the UTF-8 name that fit the system's 15, never cutting a character.
void copyName(const String& name, char (&out)[16]) {
    std::string bytes = toUtf8(name);
    std::size_t length = bytes.size();
    if (length > 15) {
        length = 15;
        while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(out, bytes.data(), length);
    out[length] = '\0';
}

}  // namespace

int Thread::niceValueFor(ThreadPriority priority) {
    int offset = priority == ThreadPriority::Lowest ? 10 : priority == ThreadPriority::BelowNormal ? 5 : 0;
    int value = processNiceValue() + offset;
    return value > 19 ? 19 : value;
}

void Thread::setFailureReporter(FailureReporter reporter) {
    failureReporter.store(reporter);
}

bool Thread::start(const String& name, ThreadPriority priority) {
    auto* record = new StartRecord{this, niceValueFor(priority), {}};
    copyName(name, record->name);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t handle;
    int result = pthread_create(&handle, &attributes, &Thread::entry, record);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        delete record;
        return false;
    }
    return true;
}

void* Thread::entry(void* start) {
    StartRecord record = *static_cast<StartRecord*>(start);
    delete static_cast<StartRecord*>(start);

    pthread_setname_np(pthread_self(), record.name);
    // Per thread on Linux: the nice value of a thread id touches that thread only. Moving up
    // from an inherited lower priority may be refused; the thread then keeps what it inherited.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), record.niceValue);

    // Nothing may touch the Thread object after run returns: its owner may delete it at once.
    try {
        record.thread->run();
    } catch (const Exception& failure) {
        reportFailure(record.name, failure.what());
    } catch (const std::exception& failure) {
        reportFailure(record.name, failure.what());
    } catch (...) {
        reportFailure(record.name, "unknown exception");
    }
    return nullptr;
}
