#include "platform/core/Utf8.h"
#include "platform/net/HttpUrl.h"
#include "tests/support/FuzzSeeds.h"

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
        testsupport::saveFuzzSeed("url", c.url);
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

TEST(HttpUrlTest, KeepsTheUserNameAndPasswordOfTheAddress) {
    struct Case {
        const char* url;
        bool credentials;
        const char* user;
        const char* password;
        const char* host;
    } cases[] = {
        {"http://user:pw@news.example/x", true, "user", "pw", "news.example"},
        {"http://reader@news.example:8080/", true, "reader", "", "news.example"},
        {"http://us%40er:p%3Ass%2@word@127.0.0.1/", true, "us@er", "p:ss%2@word", "127.0.0.1"},
        {"http://:secret@news.example/", true, "", "secret", "news.example"},
        {"http://r%C3%A9a:d%0D%0Ax@[::1]:81/", true, "r\xC3\xA9" "a", "d\r\nx", "::1"},
        {"http://news.example/a@b", false, "", "", "news.example"},
    };
    for (const Case& c : cases) {
        testsupport::saveFuzzSeed("url", c.url);
        auto url = HttpUrl::parse(fromUtf8(c.url));
        ASSERT_TRUE(url.has_value()) << c.url;
        EXPECT_EQ(url->hasCredentials(), c.credentials) << c.url;
        EXPECT_EQ(url->userName(), c.user) << c.url;
        EXPECT_EQ(url->password(), c.password) << c.url;
        EXPECT_EQ(url->host(), c.host) << c.url;
    }
    EXPECT_FALSE(HttpUrl::parse(fromUtf8("http://a%3Ab:pw@news.example/")).has_value())
        << "a user name with a colon cannot be presented";
}

TEST(HttpUrlTest, AnAddressLiteralHoldingAZeroByteIsRefused) {
    const std::string url("http://[::\0\xC3\xA9" "1]:81/", 19);
    EXPECT_FALSE(HttpUrl::parse(fromUtf8(url)).has_value());
    EXPECT_FALSE(HttpUrl::isValidHost(fromUtf8(std::string("::\0\xC3\xA9" "1", 6))));
    EXPECT_TRUE(HttpUrl::parse(fromUtf8("http://[::1]:81/")).has_value());
}
