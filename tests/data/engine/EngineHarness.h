#pragma once
// An engine on a real database in the test's own folders, driven through a fake server, a fake
// presence source and a fake stamp clock, with the UI channel pumped by the test's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "FakeServerApi.h"
#include "data/engine/Engine.h"
#include "data/engine/EngineListener.h"
#include "data/engine/PresenceSource.h"
#include "platform/core/UiThreadPump.h"
#include "platform/net/NetworkError.h"

class IdlePresence : public PresenceSource {
public:
    bool addresses(std::vector<HostAddress>& out, int& error) override {
        out = {HostAddress::ipv4(10, 0, 0, 2)};
        error = 0;
        return true;
    }
    bool waitForChange() override {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_stopped; });
        return false;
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
    void SetUp() override { setNetworkOnline(true); }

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
        setup.presence = std::make_shared<IdlePresence>();
        setup.stampClock = [this] { return static_cast<double>(clock.load()); };
        setup.workerWaitMillis = workerWaitMillis;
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

    bool waitMessage() {
        return pump.pumpUntil([&] { return !listener.messages.empty(); }, 5000);
    }

    UiThreadPump pump;
    std::shared_ptr<FakeServerApi::State> server = std::make_shared<FakeServerApi::State>();
    std::atomic<long long> clock{1700000000000LL};
    std::unique_ptr<Engine> engine;
    RecordingListener listener;
};
