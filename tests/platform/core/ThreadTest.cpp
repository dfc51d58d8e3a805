/*
 * Starts real threads through Thread::start and checks what a new thread sees of itself: its name,
 * its nice value and its identity, and what becomes of an exception that leaves run. A probe fills
 * plain fields inside run and then sets an Event; the test reads them only after waiting on that
 * Event, which is what orders the two threads. The failure test passes its result through
 * file-level variables instead, because the reporter is a plain function pointer and can't carry
 * state.
 */
#include "platform/core/Event.h"
#include "platform/core/Exception.h"
#include "platform/core/Thread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Records, from inside run, the name and nice value the new thread was given.
class ProbeThread : public Thread {
public:
    Event done;
    std::string name;
    // Lies outside the nice range of -20 to 19, so a value that was never stored can't pass for a
    // real one.
    int niceValue = -100;
    pthread_t self{};

protected:
    void run() override {
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        errno = 0;
        // On Linux a nice value belongs to a single thread, hence the thread id and not the
        // process id.
        niceValue = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        self = pthread_self();
        // Has to stay last, since the test reads the other fields as soon as this wakes it.
        done.set();
    }
};

int processNice() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
}

}  // namespace

TEST(Thread, RunsOnANewThreadWithItsNameAndPriority) {
    struct Case {
        ThreadPriority priority;
        int offset;
    };
    for (Case c : {Case{ThreadPriority::Normal, 0}, Case{ThreadPriority::BelowNormal, 5},
                   Case{ThreadPriority::Lowest, 10}}) {
        ProbeThread thread;
        ASSERT_TRUE(thread.start(String(u"Engine1"), c.priority));
        ASSERT_EQ(thread.done.wait(5000), Event::Signalled);
        EXPECT_EQ(thread.name, "Engine1");
        int expected = processNice() + c.offset;
        // Nice values stop at 19: a process at 12 with offset 10 expects 19, not 22.
        EXPECT_EQ(thread.niceValue, expected > 19 ? 19 : expected) << "offset " << c.offset;
        EXPECT_FALSE(pthread_equal(thread.self, pthread_self()));
    }
}

TEST(Thread, DefaultPriorityIsNormal) {
    ProbeThread thread;
    ASSERT_TRUE(thread.start(String(u"UI Timer")));
    ASSERT_EQ(thread.done.wait(5000), Event::Signalled);
    EXPECT_EQ(thread.name, "UI Timer");
    EXPECT_EQ(thread.niceValue, processNice());
}

TEST(Thread, LongNameKeepsItsFirstFifteenBytesWithoutCuttingACharacter) {
    ProbeThread ascii;
    ASSERT_TRUE(ascii.start(String(u"EngineWriterThread")));
    ASSERT_EQ(ascii.done.wait(5000), Event::Signalled);
    EXPECT_EQ(ascii.name, "EngineWriterThr");

    ProbeThread wide;
    // Fourteen ASCII bytes and then a two-byte character that would not fit whole.
    ASSERT_TRUE(wide.start(String(u"Reader-Thread-\u00e9x")));
    ASSERT_EQ(wide.done.wait(5000), Event::Signalled);
    EXPECT_EQ(wide.name, "Reader-Thread-");
}

namespace {

std::string reportedLine;
Event* reported = nullptr;

void recordFailure(const char* line) {
    reportedLine = line;
    reported->set();
}

class FailingThread : public Thread {
protected:
    void run() override { throw Exception(String(u"feed list broken")); }
};

}  // namespace

TEST(Thread, ExceptionEscapingRunIsCaughtAndReported) {
    Event event;
    // Must be set before the thread starts, as recordFailure uses the pointer unchecked.
    reported = &event;
    Thread::setFailureReporter(&recordFailure);
    FailingThread thread;
    ASSERT_TRUE(thread.start(String(u"Engine2"), ThreadPriority::Lowest));
    ASSERT_EQ(event.wait(5000), Event::Signalled);
    Thread::setFailureReporter(nullptr);
    EXPECT_NE(reportedLine.find("Engine2"), std::string::npos) << reportedLine;
    EXPECT_NE(reportedLine.find("feed list broken"), std::string::npos) << reportedLine;
}
