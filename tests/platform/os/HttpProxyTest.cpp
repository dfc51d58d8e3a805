#include "platform/os/HttpProxy.h"

#include <gtest/gtest.h>

TEST(HttpProxyTest, ParsesProxyAddresses) {
    struct Case {
        const char* text;
        const char* host;  // null: refused
        int port;
    } cases[] = {
        {"http://proxy.lan:3128/", "proxy.lan", 3128},
        {"proxy.lan:8080", "proxy.lan", 8080},
        {"HTTP://user:secret@proxy.lan:3128", "proxy.lan", 3128},
        {"http://proxy.lan", "proxy.lan", 1080},
        {"http://[fd00::1]:3128", "fd00::1", 3128},
        {"socks5://proxy.lan:1080", nullptr, 0},
        {"https://proxy.lan:443", nullptr, 0},
        {"http://proxy.lan:99999", nullptr, 0},
        {"http://proxy.lan:80x", nullptr, 0},
        {"http://:3128", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        auto server = HttpProxy::parse(c.text);
        if (c.host == nullptr) {
            EXPECT_FALSE(server.has_value()) << c.text;
        } else {
            ASSERT_TRUE(server.has_value()) << c.text;
            EXPECT_EQ(server->host, c.host) << c.text;
            EXPECT_EQ(server->port, c.port) << c.text;
        }
    }
}

TEST(HttpProxyTest, NoProxyListsHostsAndDomains) {
    const char* list = "localhost, .internal.lan,example.org:8080, [fd00::2]";
    for (const char* host : {"localhost", "a.internal.lan", "internal.lan", "example.org",
                             "www.example.org", "fd00::2", "[fd00::2]", "EXAMPLE.ORG"}) {
        EXPECT_TRUE(HttpProxy::bypassed(list, host)) << host;
    }
    for (const char* host : {"badexample.org", "example.org.evil", "lan", "fd00::3"}) {
        EXPECT_FALSE(HttpProxy::bypassed(list, host)) << host;
    }
    EXPECT_TRUE(HttpProxy::bypassed("*", "anything"));
    EXPECT_FALSE(HttpProxy::bypassed("", "anything"));
}

TEST(HttpProxyTest, SelectsTheProxyUnlessTheHostIsExempt) {
    EXPECT_FALSE(HttpProxy::select(nullptr, nullptr, "news.example").has_value());
    EXPECT_FALSE(HttpProxy::select("", nullptr, "news.example").has_value());
    EXPECT_FALSE(HttpProxy::select("proxy:3128", "news.example", "news.example").has_value());
    auto server = HttpProxy::select("proxy:3128", "other.example", "news.example");
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->host, "proxy");
}
