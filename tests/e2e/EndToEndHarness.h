#pragma once
// The reader's engine, built as the program builds it (the content server's operations plugged
// in), on a database in the test's own folders, talking over loopback HTTP to a stand-in server
// that this test started; the UI channel is pumped by the test's thread.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StandInProcess.h"
#include "data/engine/Engine.h"
#include "data/engine/EngineListener.h"
#include "data/engine/PresenceSource.h"
#include "data/engine/ServerApi.h"
#include "data/protocol/ReaderEngineFactory.h"
#include "data/store/Database.h"
#include "platform/core/UiThreadPump.h"
#include "platform/core/Utf8.h"
#include "platform/net/NetworkError.h"
#include "platform/services/SettingsStore.h"
#include "tests/support/TestFolders.h"

namespace e2e {

// The server is on this machine: the reader is online without any interface address.
class LoopbackPresence : public PresenceSource {
public:
    bool addresses(std::vector<HostAddress>& out, int& error) override {
        out.clear();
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
    bool serverIsLocal() override { return true; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stopped = false;
};

// Runs on the test's thread, which pumps the UI channel.
class RecordingListener : public EngineListener {
public:
    void onEngineEvent(const EngineEvent& event) override { events.push_back(event); }
    void onEngineMessage(int32_t kind, const String& text) override { messages.emplace_back(kind, toUtf8(text)); }

    int count(int kind, int code) const {
        int n = 0;
        for (const EngineEvent& event : events) {
            n += event.kind == kind && event.code == code ? 1 : 0;
        }
        return n;
    }
    // The latest ending (done or failed) of the task type, or null.
    const EngineEvent* lastEnd(int type) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if ((it->kind == EventDone || it->kind == EventFailed) && it->code == type) {
                return &*it;
            }
        }
        return nullptr;
    }
    std::string allMessages() const {
        std::string out;
        for (const auto& message : messages) {
            out += message.second + "\n";
        }
        return out;
    }

    std::vector<EngineEvent> events;
    std::vector<std::pair<int32_t, std::string>> messages;
};

// Bounded waits, generous enough for a sanitizer run on a loaded machine.
constexpr int WaitMillis = 30000;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // A profile of this test's own, also when the tests of this program run in one process:
        // its own settings, registry, database and caches, nothing of the test before it.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        profile.push_back(std::make_unique<testsupport::ScopedVariable>(
            "XDG_DATA_HOME", testsupport::freshFolder(name + "-data").c_str()));
        profile.push_back(std::make_unique<testsupport::ScopedVariable>(
            "XDG_CONFIG_HOME", testsupport::freshFolder(name + "-config").c_str()));
        settings().loadDefaults(true);
        server = std::make_unique<StandInProcess>();
        setenv("TOLVANE_SERVER_URL", server->url().c_str(), 1);
        startEngine();
    }

    void TearDown() override {
        if (engine) {
            engine->stop();
            engine->removeListener(&listener);
        }
        engine.reset();
        server.reset();
    }

    void startEngine() {
        EngineSetup setup;
        setup.presence = std::make_shared<LoopbackPresence>();
        engine = ReaderEngineFactory::create(std::move(setup));
        ASSERT_TRUE(engine->isOpen());
        setNetworkOnline(true);
        engine->addListener(&listener);
        ASSERT_TRUE(engine->start());
        ASSERT_TRUE(waitEnds(TaskStartup, 1));
    }

    int ends(int type) const { return listener.count(EventDone, type) + listener.count(EventFailed, type); }

    // Pumps until the task type has ended n times in all.
    bool waitEnds(int type, int n) {
        return pump.pumpUntil([&] { return ends(type) >= n; }, WaitMillis);
    }

    // Posts a task and pumps until it ends; true when it ended done.
    bool run(int type, double id1 = 0, double id2 = 0, const char16_t* text1 = u"", const char16_t* text2 = u"",
             const char16_t* text3 = u"") {
        const int before = ends(type);
        engine->post(type, id1, id2, String(text1), String(text2), String(text3));
        if (!waitEnds(type, before + 1)) {
            ADD_FAILURE() << "task " << type << " did not end in time";
            return false;
        }
        // Whatever the task announced after its end is delivered too: let the engine go idle.
        pump.pumpUntil([&] { return !engine->isBusy(); }, WaitMillis);
        pump.pumpOnce(0);
        return listener.lastEnd(type)->kind == EventDone;
    }

    // A fresh account made the way the account set-up makes it (task 58).
    void createAccount(const char16_t* email = u"reader@mail.sample.test") {
        ASSERT_TRUE(run(TaskCreateUser, 0, 0, u"", u"", email)) << listener.allMessages();
        ASSERT_FALSE(settings().getString(0).isEmpty());
    }

    // Every row of every table but the saved tasks, as text in a stable order: what a failed
    // exchange must leave as it found it.
    std::string databaseSnapshot(const std::vector<std::string>& skipped = {}) {
        sqlite3* db = engine->database().handle();
        std::vector<std::string> tables;
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' order by name", -1, &list, nullptr);
        while (sqlite3_step(list) == SQLITE_ROW) {
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        }
        sqlite3_finalize(list);
        std::string out;
        for (const std::string& table : tables) {
            bool skip = false;
            for (const std::string& name : skipped) {
                skip = skip || name == table;
            }
            if (skip) {
                continue;
            }
            out += "[" + table + "]\n";
            sqlite3_stmt* rows = nullptr;
            const std::string sql = "select * from \"" + table + "\" order by 1, 2";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &rows, nullptr) != SQLITE_OK) {
                sqlite3_prepare_v2(db, ("select * from \"" + table + "\" order by 1").c_str(), -1, &rows, nullptr);
            }
            while (rows != nullptr && sqlite3_step(rows) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                    const unsigned char* text = sqlite3_column_text(rows, i);
                    out += text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                                         static_cast<size_t>(sqlite3_column_bytes(rows, i)))
                                           : std::string("NULL");
                    out += '|';
                }
                out += '\n';
            }
            sqlite3_finalize(rows);
        }
        return out;
    }

    // The first line where two snapshots differ, or empty when they are equal.
    static std::string firstDifference(const std::string& before, const std::string& after) {
        size_t a = 0;
        size_t b = 0;
        std::string table;
        while (a < before.size() || b < after.size()) {
            const size_t aEnd = std::min(before.find('\n', a), before.size());
            const size_t bEnd = std::min(after.find('\n', b), after.size());
            const std::string lineA = before.substr(a, aEnd - a);
            const std::string lineB = after.substr(b, bEnd - b);
            if (lineA != lineB) {
                return "in " + table + " before: " + lineA.substr(0, 160) + "\n  after: " + lineB.substr(0, 160);
            }
            if (!lineA.empty() && lineA[0] == '[') {
                table = lineA;
            }
            a = aEnd + 1;
            b = bEnd + 1;
        }
        return std::string();
    }

    // One number from a query of the database.
    double queryNumber(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(engine->database().handle(), sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sql;
        double value = -1;
        if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_double(statement, 0);
        }
        sqlite3_finalize(statement);
        return value;
    }

    // The recorded requests of one service path, in order.
    std::vector<JsonValue> requestsTo(const std::string& path) {
        std::vector<JsonValue> found;
        JsonValue all = server->requests();
        for (const JsonValue& request : all.items()) {
            if (request["path"].asString() == path) {
                found.push_back(request);
            }
        }
        return found;
    }

    static std::string formField(const JsonValue& request, const std::string& name) {
        for (const JsonValue& pair : request["form"].items()) {
            if (pair[0].asString() == name) {
                return pair[1].asString();
            }
        }
        return std::string();
    }

    std::vector<std::unique_ptr<testsupport::ScopedVariable>> profile;
    std::unique_ptr<StandInProcess> server;
    UiThreadPump pump;
    RecordingListener listener;
    std::unique_ptr<Engine> engine;
};

}  // namespace e2e
