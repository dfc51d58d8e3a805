/*
 * Tests how a list of host addresses becomes the online or offline state, first through direct
 * calls to NetworkProbe::probe and then through AddressWatcher reacting to change signals. A fake
 * source supplies the addresses, the list error and the changes, so no real interface is read. A
 * probe returns its verdict, writes it to the process-wide online flag and, in the failing cases
 * checked here, leaves a code and a context in the last network error.
 */
#include "data/engine/NetworkProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "data/engine/AddressWatcher.h"
#include "data/engine/PresenceSource.h"
#include "platform/core/Event.h"
#include "platform/net/NetworkError.h"

namespace {

// One mutex guards the list, the error, the change count and the stop flag, because the watcher
// test changes them while the watcher may be reading or waiting.
class FakePresence : public PresenceSource {
public:
    bool addresses(std::vector<HostAddress>& out, int& error) override {
        std::lock_guard<std::mutex> hold(lock);
        out = current;
        error = listError;
        return listError == 0;
    }
    bool waitForChange() override {
        std::unique_lock<std::mutex> hold(lock);
        // Changes are counted, not flagged, so one posted before the watcher starts waiting is
        // still delivered. A stop wins over changes that are still pending.
        changed.wait(hold, [&] { return changes > 0 || stopped; });
        if (stopped) {
            return false;
        }
        --changes;
        return true;
    }
    void stop() override {
        std::lock_guard<std::mutex> hold(lock);
        stopped = true;
        changed.notify_all();
    }
    bool serverIsLocal() override { return local; }

    void change(std::vector<HostAddress> addresses) {
        std::lock_guard<std::mutex> hold(lock);
        current = std::move(addresses);
        ++changes;
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<HostAddress> current;
    int listError = 0;
    int changes = 0;
    bool stopped = false;
    bool local = false;
};

TEST(NetworkProbe, AddressSetsDecideOnline) {
    using A = std::vector<HostAddress>;
    struct Case {
        const char* name;
        A addresses;
        bool online;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"loopback only", {HostAddress::ipv4(127, 0, 0, 1)}, false},
        {"host name on 127.0.1.1", {HostAddress::ipv4(127, 0, 1, 1)}, false},
        {"unspecified", {HostAddress::ipv4(0, 0, 0, 0)}, false},
        {"ipv6 loopback", {HostAddress::ipv6({0, 0, 0, 0, 0, 0, 0, 1})}, false},
        {"ipv6 with a zero first group", {HostAddress::ipv6({0, 0, 0, 0, 0, 0xffff, 0x0a00, 1})}, false},
        {"a lan address", {HostAddress::ipv4(127, 0, 0, 1), HostAddress::ipv4(192, 168, 1, 20)}, true},
        {"global ipv6", {HostAddress::ipv6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 5})}, true},
    };
    for (const Case& c : cases) {
        FakePresence source;
        source.current = c.addresses;
        EXPECT_EQ(NetworkProbe::probe(source), c.online) << c.name;
        EXPECT_EQ(isNetworkOnline(), c.online) << c.name;
    }
    // The flag outlives the test, so it is set back to online for the tests that follow.
    setNetworkOnline(true);
}

TEST(NetworkProbe, LoopbackOnlyRecordsTheLastAddressAsLittleEndian) {
    FakePresence source;
    source.current = {HostAddress::ipv4(127, 0, 0, 1)};
    EXPECT_FALSE(NetworkProbe::probe(source));
    NetworkErrorRecord error = lastNetworkError();
    // The first octet sits in the lowest byte: 127 + 1 * 16777216 = 16777343.
    EXPECT_EQ(error.code, 16777343);
    EXPECT_TRUE(error.context.equals(u"localaddr"));
    setNetworkOnline(true);
}

TEST(NetworkProbe, ALocalServerCountsAsOnlineWithoutAnyAddress) {
    FakePresence source;
    source.local = true;
    EXPECT_TRUE(NetworkProbe::probe(source));
}

TEST(NetworkProbe, AnUnreadableListIsOfflineWithItsCode) {
    FakePresence source;
    source.listError = 24;
    EXPECT_FALSE(NetworkProbe::probe(source));
    EXPECT_EQ(lastNetworkError().code, 24);
    EXPECT_TRUE(lastNetworkError().context.equals(u"getifaddrs"));
    setNetworkOnline(true);
}

TEST(AddressWatcher, ProbesAfterEachChangeAndStopsAtOnce) {
    auto source = std::make_shared<FakePresence>();
    Event reported;
    std::atomic<int> calls{0};
    AddressWatcher watcher(source, [&] {
        ++calls;
        reported.set();
    });
    ASSERT_TRUE(watcher.start());
    source->change({HostAddress::ipv4(127, 0, 0, 1)});
    // The report must arrive before the next change is posted. Otherwise the fake could hand the
    // second list to both probes, and the offline state would never be seen.
    ASSERT_EQ(reported.wait(5000), Event::Signalled);
    EXPECT_FALSE(watcher.lastOnline());
    EXPECT_FALSE(isNetworkOnline());
    source->change({HostAddress::ipv4(10, 1, 2, 3)});
    ASSERT_EQ(reported.wait(5000), Event::Signalled);
    EXPECT_TRUE(watcher.lastOnline());
    watcher.stop();
    EXPECT_EQ(calls.load(), 2);
}

}  // namespace
