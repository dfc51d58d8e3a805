#include "platform/os/HandsetRegistry.h"
#include "platform/os/RegistryKey.h"

#include "tests/platform/os/OsTestFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::u16string SensorKey = u"Software\\HTC\\HTCSensor\\GSensor";

// What the watch told, for the test thread to wait on.
struct Heard {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> values;

    static void record(const void* data, uint32_t size, void* context) {
        auto* heard = static_cast<Heard*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        std::lock_guard<std::mutex> hold(heard->lock);
        heard->values.emplace_back(bytes, bytes + size);
        heard->changed.notify_all();
    }

    bool waitFor(std::size_t count) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(5), [&] { return values.size() >= count; });
    }
};

class HandsetRegistryTest : public ::testing::Test {
protected:
    HandsetRegistryTest()
        : m_config(ostest::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_variable("XDG_CONFIG_HOME", m_config.c_str()) {}

    std::filesystem::path m_config;
    ostest::ScopedVariable m_variable;
};

void save(const std::u16string& keyPath, const std::u16string& name, const std::vector<uint8_t>& data) {
    RegistryKey key(keyPath);
    key.setBinary(name, data);
    key.save();
}

// Another process saves the registry (temp file and rename) when told to through a pipe: first an
// unrelated value, then the watched one twice with the same data, then once with new data.
pid_t startWriter(int* go) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return -1;
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[1]);
        char byte = 0;
        for (int round = 0; round < 2; ++round) {
            if (::read(pipeEnds[0], &byte, 1) != 1) {
                ::_exit(1);
            }
            if (round == 0) {
                save(u"Software\\Tolvane\\Other", u"Unrelated", {9});
                save(SensorKey, u"EventChanged", {2, 0, 1, 0});
                save(SensorKey, u"EventChanged", {2, 0, 1, 0});
            } else {
                save(SensorKey, u"EventChanged", {3, 0, 1, 0});
            }
        }
        ::_exit(0);
    }
    ::close(pipeEnds[0]);
    *go = pipeEnds[1];
    return child;
}

TEST_F(HandsetRegistryTest, AValueChangedByAnotherProcessReachesTheWatcherOncePerChange) {
    // The value is there before the watch starts; only later changes are told.
    save(SensorKey, u"EventChanged", {0, 0, 1, 0});
    int go = -1;
    pid_t child = startWriter(&go);
    ASSERT_GT(child, 0);

    Heard heard;
    uintptr_t watch = HandsetRegistry::watchValue(SensorKey, u"EventChanged", &Heard::record, &heard);
    ASSERT_NE(watch, 0u);

    ASSERT_EQ(::write(go, "1", 1), 1);
    ASSERT_TRUE(heard.waitFor(1));
    ASSERT_EQ(::write(go, "2", 1), 1);
    ASSERT_TRUE(heard.waitFor(2));
    ::close(go);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);

    EXPECT_TRUE(HandsetRegistry::closeWatch(watch));
    // A save after the watch ended tells nobody.
    save(SensorKey, u"EventChanged", {1, 0, 1, 0});
    std::lock_guard<std::mutex> hold(heard.lock);
    EXPECT_EQ(heard.values, (std::vector<std::vector<uint8_t>>{{2, 0, 1, 0}, {3, 0, 1, 0}}));
}

TEST_F(HandsetRegistryTest, ClosingSomethingThatIsNotAWatchFails) {
    EXPECT_FALSE(HandsetRegistry::closeWatch(0));
}

}  // namespace
