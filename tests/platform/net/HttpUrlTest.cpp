#include "platform/core/Utf8.h"
#include "platform/net/HttpUrl.h"

#include <gtest/gtest.h>

TEST(HttpUrlTest, SplitsHttpAddresses) {
    struct Case {
        const char* url;
        const char* host;  // null: refused
        int port;
        const char* path;
    } cases[] = {
        {"http://news.example:80/tolvfeed/rss?a=1&b=2", "news.example", 80, "/tolvfeed/rss?a=1&b=2"},
        {"HTTP://127.0.0.1:8080", "127.0.0.1", 8080, "/"},
        {"http://[::1]:9000/x#frag", "::1", 9000, "/x"},
        {"http://user:pw@news.example/x", "news.example", 80, "/x"},
        {"http://news.example?q=1", "news.example", 80, "/?q=1"},
        {"https://news.example/", nullptr, 0, nullptr},
        {"http://:80/", nullptr, 0, nullptr},
        {"http://news.example:0/", nullptr, 0, nullptr},
        {"http://news.example:65536/", nullptr, 0, nullptr},
        {"http://news example/", nullptr, 0, nullptr},
        {"http://[zz]:80/", nullptr, 0, nullptr},
        {"news.example/x", nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        auto url = HttpUrl::parse(fromUtf8(c.url));
        if (c.host == nullptr) {
            EXPECT_FALSE(url.has_value()) << c.url;
            continue;
        }
        ASSERT_TRUE(url.has_value()) << c.url;
        EXPECT_EQ(url->host(), c.host) << c.url;
        EXPECT_EQ(url->port(), c.port) << c.url;
        EXPECT_EQ(toUtf8(url->path()), c.path) << c.url;
    }
    EXPECT_EQ(HttpUrl::parse(fromUtf8("http://[::1]:9000/"))->hostHeader(), "[::1]:9000");
    EXPECT_EQ(HttpUrl::parse(fromUtf8("http://news.example:80/"))->hostHeader(), "news.example");
}
