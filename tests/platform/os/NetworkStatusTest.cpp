#include "platform/os/NetworkStatus.h"

#include <gtest/gtest.h>

TEST(NetworkStatusTest, FindsAnUpDefaultRouteOffLoopback) {
    const char* title =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        const char* rows;
        bool expected;
    } cases[] = {
        {"eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", true},
        {"eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", false},
        {"eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", false},  // not up
        {"lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkStatus::ipv4TableHasDefault(std::string(title) + c.rows), c.expected)
            << c.rows;
    }

    const std::string zero(32, '0');
    std::string v6Default = zero + " 00 " + zero + " 00 fd000000000000000000000000000001 " +
                            "00000400 00000002 00000000 00000003     eth0\n";
    std::string v6Unreachable = zero + " 00 " + zero + " 00 " + zero +
                                " ffffffff 00000001 00000000 00200200       lo\n";
    std::string v6Subnet = "fd000000000000000000000000000000 40 " + zero + " 00 " + zero +
                           " 00000100 00000001 00000000 00000001     eth0\n";
    EXPECT_TRUE(NetworkStatus::ipv6TableHasDefault(v6Subnet + v6Default));
    EXPECT_FALSE(NetworkStatus::ipv6TableHasDefault(v6Subnet + v6Unreachable));
}

TEST(NetworkStatusTest, RecognisesLoopbackHosts) {
    for (const char* host : {"localhost", "LocalHost.", "api.localhost", "127.0.0.1", "127.1.2.3",
                             "::1", "[::1]"}) {
        EXPECT_TRUE(NetworkStatus::isLoopbackHost(host)) << host;
    }
    for (const char* host : {"", "example.org", "128.0.0.1", "10.0.0.1", "::2", "localhost.org",
                             "notlocalhost"}) {
        EXPECT_FALSE(NetworkStatus::isLoopbackHost(host)) << host;
    }
}
