/*
 * Builds the fixture that engine tests derive from. SetUp resets the process-wide state,
 * makeEngine or startEngine then creates the engine from the fixture's members, and the wait
 * helpers pump until the listener has recorded the expected result. The fake server state and the
 * presence source are shared with the engine, so a test can steer and inspect them while it runs.
 * Members such as the database folder, server state and exit wait are read when the engine is
 * made, so they must be changed before that.
 */
#pragma once
// An engine on a real database in the test's own folders, driven through a fake server, a fake
// presence source and a fake stamp clock, with the UI channel pumped by the test's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>
#include <memory>
#include <mutex>
#include <vector>

#include "FakeServerApi.h"
#include "data/engine/Engine.h"
#include "data/engine/EngineListener.h"
#include "data/engine/PresenceSource.h"
#include "platform/core/UiThreadPump.h"
#include "platform/core/Utf8.h"
#include "platform/net/NetworkError.h"
#include "platform/services/CacheFiles.h"
#include "platform/services/SettingsStore.h"
#include "tests/support/TestFolders.h"

// Reports one fixed address and otherwise blocks its watcher until a test calls change() or the
// source is stopped.
class IdlePresence : public PresenceSource {
public:
    bool addresses(std::vector<HostAddress>& out, int& error) override {
        out = {HostAddress::ipv4(10, 0, 0, 2)};
        error = 0;
        return true;
    }
    bool waitForChange() override {
        std::unique_lock<std::mutex> hold(m_lock);
        // Changes are counted rather than flagged, so two calls to change() before the watcher
        // waits give two reports. The predicate also covers a change or stop that came before the
        // wait began.
        m_changed.wait(hold, [&] { return m_stopped || m_changes > 0; });
        // Stop wins over changes still counted, and since the flag is never cleared, each later
        // wait returns false at once.
        if (m_stopped) {
            return false;
        }
        --m_changes;
        return true;
    }
    // One address change for the watcher to report.
    void change() {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_changes;
        m_changed.notify_all();
    }
    void stop() override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopped = true;
        m_changed.notify_all();
    }
    bool serverIsLocal() override { return false; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stopped = false;
    int m_changes = 0;
};

class RecordingListener : public EngineListener {
public:
    void onEngineEvent(const EngineEvent& event) override { events.push_back(event); }
    void onEngineMessage(int32_t kind, const String& text) override { messages.emplace_back(kind, text); }

    int count(int kind, int code) const {
        int n = 0;
        for (const EngineEvent& event : events) {
            n += event.kind == kind && event.code == code ? 1 : 0;
        }
        return n;
    }
    // Gives the first match or null. The pointer goes into the events vector, so it is good only
    // until the next event is recorded or the list is cleared.
    const EngineEvent* find(int kind, int code) const {
        for (const EngineEvent& event : events) {
            if (event.kind == kind && event.code == code) {
                return &event;
            }
        }
        return nullptr;
    }

    std::vector<EngineEvent> events;
    std::vector<std::pair<int32_t, String>> messages;
};

class EngineHarness : public ::testing::Test {
protected:
    // Each test gets a database, cache files and settings of its own, also when the whole
    // program runs in one process.
    void SetUp() override {
        setNetworkOnline(true);
        // The settings store is shared by the whole process, so account values left by an earlier
        // test have to be reset too.
        settings().loadDefaults(true);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("engine-") + test->test_suite_name() + "-" + test->name();
        for (char& c : name) {
            // Names of parameterised tests contain slashes, which would otherwise turn the one
            // folder name into nested folders.
            c = c == '/' ? '-' : c;
        }
        databaseFolder = fromUtf8(testsupport::freshFolder(name).string() + "/");
        for (const char16_t* kind : {u"thumb", u"favicon", u"full", u"ads"}) {
            clearCacheFolder(kind);
        }
    }

    // The listener is declared after the engine and would be destroyed before it, so it is taken
    // off and the engine ended here. The engine can be null when a test never made one or has
    // already reset it.
    void TearDown() override {
        server->releaseAll();
        if (engine) {
            engine->removeListener(&listener);
        }
        engine.reset();
    }

    void makeEngine(int workerWaitMillis = 1000) {
        EngineSetup setup;
        setup.server = std::make_unique<FakeServerApi>(server);
        setup.presence = presence;
        setup.databaseFolder = databaseFolder;
        // The clock is atomic because the engine may read it from its own threads while a test
        // moves it. At about 1.7e12 the value is far below 2^53, so the cast to double is exact
        // and neighbouring stamps stay distinct.
        setup.stampClock = [this] { return static_cast<double>(clock.load()); };
        setup.workerWaitMillis = workerWaitMillis;
        setup.exitWaitMillis = exitWaitMillis;
        engine = std::make_unique<Engine>(std::move(setup));
        ASSERT_TRUE(engine->isOpen());
        engine->addListener(&listener);
    }

    void startEngine() {
        makeEngine();
        ASSERT_TRUE(engine->start());
        ASSERT_TRUE(waitEvent(EventDone, TaskStartup));
    }

    // Pumps until the listener saw the event n times (bounded).
    bool waitEvent(int kind, int code, int n = 1) {
        return pump.pumpUntil([&] { return listener.count(kind, code) >= n; }, 5000);
    }

    // Polls a state another thread changes, for at most a few seconds.
    static bool eventually(const std::function<bool()>& done, int millis = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool waitMessage() {
        return pump.pumpUntil([&] { return !listener.messages.empty(); }, 5000);
    }

    String databaseFolder;
    UiThreadPump pump;
    std::shared_ptr<IdlePresence> presence = std::make_shared<IdlePresence>();
    int exitWaitMillis = 10000;
    std::shared_ptr<FakeServerApi::State> server = std::make_shared<FakeServerApi::State>();
    std::atomic<long long> clock{1700000000000LL};
    std::unique_ptr<Engine> engine;
    RecordingListener listener;
};
