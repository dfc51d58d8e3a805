#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpInputStream.h"
#include "platform/net/NetworkError.h"
#include "tests/platform/net/LoopbackPeer.h"
#include "tests/platform/net/NetworkTestState.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

bool runExchange(HttpConnection& connection, const std::string& url) {
    FormData form;
    return connection.open(fromUtf8(url)) && connection.connect() &&
           connection.openRequest(u"POST") && connection.send(form);
}

std::string readAll(InputStream& stream) {
    std::string out;
    std::uint8_t chunk[3000];
    int n;
    while ((n = stream.readBytes(chunk, sizeof chunk)) > 0) {
        out.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(n));
    }
    EXPECT_EQ(n, -1);
    return out;
}

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// Serves one reply (head and body) per connection, then closes.
LoopbackPeer::Script reply(std::string bytes) {
    return [bytes](PeerConnection& peer) {
        testsupport::saveFuzzSeed("http", bytes);
        peer.send(bytes);
    };
}

}  // namespace

class HttpTransportTest : public NetworkTestState {};

TEST_F(HttpTransportTest, ReadsTheStatusCode) {
    struct Case {
        const char* head;
        int status;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", 200},
        {"HTTP/1.0 404\r\n\r\n", 404},
        {"http/1.0 500 Internal Server Error\r\nX: y\r\n\r\n", 500},
        {"HTTP/1.0 301 Moved\n\n", 301},
        {"ICY 200 OK\r\n\r\n", 0},
        {"HTTP/1.1\r\n\r\n", 0},
        {"HTTP/1.1 abc\r\n\r\n", 0},
        {"HTTP/1.1 20x OK\r\n\r\n", 0},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer(reply(c.head));
        HttpConnection connection;
        ASSERT_TRUE(runExchange(connection, peer.url("/"))) << c.head;
        EXPECT_EQ(connection.statusCode(), c.status) << c.head;
    }
}

TEST_F(HttpTransportTest, FindsHeadersByNameAtALineStart) {
    LoopbackPeer peer(reply(
        "HTTP/1.0 200 OK\r\n"
        "X-Content-Length: 5\r\n"
        "content-length: 12\r\n"
        "X-Tight:value\r\n"
        "HostIP:   10.0.0.2  \r\n"
        "X-Number: 12abc\r\n"
        "X-Huge: 99999999999\r\n"
        "\r\n"
        "hello world!"));
    HttpConnection connection;
    ASSERT_TRUE(runExchange(connection, peer.url("/")));
    EXPECT_EQ(toUtf8(connection.header(u"Content-Length")), "12");
    EXPECT_EQ(connection.headerInt(u"Content-Length"), 12);
    EXPECT_EQ(toUtf8(connection.header(u"x-tight")), "value") << "the first character is kept";
    EXPECT_EQ(toUtf8(connection.header(u"HostIP")), "10.0.0.2");
    EXPECT_EQ(toUtf8(connection.header(u"Length")), "") << "a name inside another one is no match";
    EXPECT_EQ(toUtf8(connection.header(u"HTTP/1.0 200 OK")), "");
    EXPECT_EQ(toUtf8(connection.header(u"Missing")), "");
    EXPECT_EQ(connection.headerInt(u"Missing"), 0);
    EXPECT_EQ(connection.headerInt(u"X-Number"), 0);
    EXPECT_EQ(connection.headerInt(u"X-Huge"), 2147483647);
    auto body = connection.openResponse();
    EXPECT_EQ(readAll(*body), "hello world!");
    body->close();
}

TEST_F(HttpTransportTest, BodiesArriveByteExact) {
    struct Case {
        std::size_t size;
        bool declared;
        bool readerThread;
    } cases[] = {
        {0, true, false},          {100, true, false},      {8192, true, false},
        {8193, true, true},        {1 << 20, true, true},   {20000, false, false},
        {300000, true, true},
    };
    for (const Case& c : cases) {
        std::string body = pattern(c.size);
        std::string headers = c.declared ? "Content-Length: " + std::to_string(c.size) + "\r\n" : "";
        LoopbackPeer peer([&](PeerConnection& p) { p.send(replyHead(200, headers) + body); });
        HttpConnection connection;
        ASSERT_TRUE(runExchange(connection, peer.url("/"))) << c.size;
        auto stream = connection.openResponse();
        EXPECT_EQ(stream->usesReaderThread(), c.readerThread) << c.size;
        EXPECT_TRUE(readAll(*stream) == body) << c.size;
        EXPECT_EQ(stream->read(), -1);
        std::uint8_t byte;
        EXPECT_EQ(stream->readBytes(&byte, 1), -1);
        stream->close();
    }
}

TEST_F(HttpTransportTest, SingleBytesReadAsUnsignedValues) {
    for (std::size_t size : {4u, 9000u}) {
        std::string body = std::string("\xff\x00\x7f\x80", 4) + std::string(size - 4, 'x');
        LoopbackPeer peer(reply(replyHead(200, "Content-Length: " + std::to_string(size) + "\r\n") + body));
        HttpConnection connection;
        ASSERT_TRUE(runExchange(connection, peer.url("/")));
        auto stream = connection.openResponse();
        EXPECT_EQ(stream->read(), 255);
        EXPECT_EQ(stream->read(), 0);
        EXPECT_EQ(stream->read(), 127);
        EXPECT_EQ(stream->read(), 128);
        stream->close();
    }
}

TEST_F(HttpTransportTest, BodyFramingFollowsTheDeclaredLength) {
    struct Case {
        const char* name;
        std::string declared;
        std::size_t sent;
        std::size_t expected;
    } cases[] = {
        {"longer than declared, direct", "10", 30, 10},
        {"longer than declared, read ahead", "9000", 9500, 9000},
        {"negative declared length", "-5", 700, 700},
    };
    for (const Case& c : cases) {
        std::string body = pattern(c.sent);
        LoopbackPeer peer(reply(replyHead(200, "Content-Length: " + c.declared + "\r\n") + body));
        HttpConnection connection;
        ASSERT_TRUE(runExchange(connection, peer.url("/"))) << c.name;
        auto stream = connection.openResponse();
        EXPECT_TRUE(readAll(*stream) == body.substr(0, c.expected)) << c.name;
        stream->close();
    }
}

TEST_F(HttpTransportTest, ABodyCutShortOfItsDeclaredLengthIsAnHttpError) {
    struct Case {
        std::string declared;
        std::size_t sent;
    } cases[] = {{"100", 50}, {"8192", 8191}, {"20000", 5000}, {"300000", 299999}, {"99999999999", 1000}};
    for (const Case& c : cases) {
        LoopbackPeer peer(reply(replyHead(200, "Content-Length: " + c.declared + "\r\n") + pattern(c.sent)));
        HttpConnection connection;
        ASSERT_TRUE(runExchange(connection, peer.url("/"))) << c.declared;
        auto stream = connection.openResponse();
        std::string got;
        try {
            got = readAll(*stream);
            ADD_FAILURE() << c.sent << " of " << c.declared << " bytes were handed on as a whole body";
        } catch (const Exception& error) {
            EXPECT_EQ(toUtf8(error.message()), "Http error: ") << c.declared;
        }
        stream->close();
    }
}

TEST_F(HttpTransportTest, ALongDeclaredBodyIsNotHeldWhole) {
    // Far more than the kernel's socket buffers take: the peer can send it all before anything
    // is read only when the stream pulls the whole body into memory.
    const std::size_t size = 64 << 20;
    std::promise<void> allSent;
    LoopbackPeer peer([&](PeerConnection& p) {
        p.send(replyHead(200, "Content-Length: " + std::to_string(size) + "\r\n"));
        std::string chunk(1 << 20, 'x');
        for (std::size_t sent = 0; sent < size && p.send(chunk); sent += chunk.size()) {
        }
        allSent.set_value();
    });
    HttpConnection connection;
    ASSERT_TRUE(runExchange(connection, peer.url("/")));
    auto stream = connection.openResponse();
    ASSERT_TRUE(stream->usesReaderThread());
    EXPECT_EQ(allSent.get_future().wait_for(std::chrono::seconds(2)), std::future_status::timeout)
        << "the whole body was taken in before any of it was read";
    EXPECT_EQ(readAll(*stream).size(), size);
    EXPECT_LE(stream->readAheadPeak(), 256 * 1024);
    stream->close();
}

TEST_F(HttpTransportTest, AResetMidBodyIsAnHttpError) {
    for (int declared : {4000, 20000}) {
        LoopbackPeer peer([&](PeerConnection& p) {
            p.send(replyHead(200, "Content-Length: " + std::to_string(declared) + "\r\n") + pattern(1000));
            p.reset();
        });
        HttpConnection connection;
        ASSERT_TRUE(runExchange(connection, peer.url("/")));
        auto stream = connection.openResponse();
        try {
            readAll(*stream);
            ADD_FAILURE() << "no error for a reset at " << declared;
        } catch (const Exception& error) {
            // Nothing was recorded in this process yet, so the text names no last error.
            EXPECT_EQ(toUtf8(error.message()), "Http error: ");
        }
        stream->close();
    }
}

TEST_F(HttpTransportTest, ReadErrorsNameTheLastRecordedNetworkError) {
    recordNetworkError(111, String(u"InternetConnect"));
    LoopbackPeer peer([](PeerConnection& p) {
        p.send(replyHead(200, "Content-Length: 50\r\n") + "short");
        p.reset();
    });
    HttpConnection connection;
    ASSERT_TRUE(runExchange(connection, peer.url("/")));
    auto stream = connection.openResponse();
    try {
        readAll(*stream);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(toUtf8(error.message()),
                  "Http error: Could not connect to the network.  Check that your data service is "
                  "currently available.(InternetConnect:111)");
    }
}

TEST_F(HttpTransportTest, ClosingAStalledReadAheadReturnsPromptly) {
    setenv("TOLVANE_HTTP_IDLE_TIMEOUT_MS", "60000", 1);
    LoopbackPeer peer([](PeerConnection& p) {
        p.send(replyHead(200, "Content-Length: 50000\r\n") + pattern(100));
        p.stall();
    });
    HttpConnection connection;
    ASSERT_TRUE(runExchange(connection, peer.url("/")));
    auto stream = connection.openResponse();
    ASSERT_TRUE(stream->usesReaderThread());
    std::uint8_t chunk[100];
    int got = 0;
    while (got < 100) {
        int n = stream->readBytes(chunk, 100 - got);
        ASSERT_GT(n, 0);
        got += n;
    }
    auto closed = std::async(std::launch::async, [&] { stream->close(); });
    EXPECT_EQ(closed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST_F(HttpTransportTest, AbortingFromAnotherThreadEndsAStalledReadWithAnError) {
    setenv("TOLVANE_HTTP_IDLE_TIMEOUT_MS", "60000", 1);
    for (int declared : {500, 50000, -1}) {
        std::string length = declared < 0 ? "" : "Content-Length: " + std::to_string(declared) + "\r\n";
        LoopbackPeer peer([&](PeerConnection& p) {
            p.send(replyHead(200, length) + "abc");
            p.stall();
        });
        HttpConnection connection;
        ASSERT_TRUE(runExchange(connection, peer.url("/")));
        auto stream = connection.openResponse();
        auto reading = std::async(std::launch::async, [&] { return readAll(*stream); });
        connection.abort();
        ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready) << declared;
        // A cut body is never taken for a whole one, even when no length was declared.
        EXPECT_THROW(reading.get(), Exception) << declared;
        EXPECT_TRUE(connection.wasAborted());
        stream->close();
    }
}

TEST_F(HttpTransportTest, TheExchangeTimeLimitEndsAPeerThatNeverStops) {
    // Neither peer ever trips the idle limit: one sends a byte well within it each time, the
    // other an endless run of comments.
    setenv("TOLVANE_HTTP_IDLE_TIMEOUT_MS", "2000", 1);
    setenv("TOLVANE_HTTP_EXCHANGE_TIMEOUT_MS", "1500", 1);
    struct Case {
        const char* name;
        std::string headers;
        std::string piece;
        int pauseMs;
    } cases[] = {
        {"a byte every 700 ms, direct", "Content-Length: 500\r\n", "x", 700},
        {"a byte every 700 ms, read ahead", "Content-Length: 50000\r\n", "x", 700},
        {"endless comments", "", "<!-- more to come -->\n", 0},
        {"endless comments, declared huge", "Content-Length: 2000000000\r\n", "<!-- more -->\n", 0},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer([&](PeerConnection& p) {
            p.send(replyHead(200, c.headers));
            // Bounded: the peer ends a few seconds after the client has gone.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            while (std::chrono::steady_clock::now() < until && p.send(c.piece)) {
                if (c.pauseMs > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
                }
            }
        });
        HttpConnection connection;
        auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(runExchange(connection, peer.url("/"))) << c.name;
        auto stream = connection.openResponse();
        EXPECT_THROW(readAll(*stream), Exception) << c.name;
        stream->close();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
    }
}

TEST_F(HttpTransportTest, TheIdleTimeLimitEndsAStalledExchange) {
    // Long enough that a loaded sanitizer run still sends the reply head in time.
    setenv("TOLVANE_HTTP_IDLE_TIMEOUT_MS", "1500", 1);
    {
        LoopbackPeer peer([](PeerConnection& p) { p.stall(); });
        HttpConnection connection;
        EXPECT_FALSE(runExchange(connection, peer.url("/")));
        NetworkErrorRecord last = lastNetworkError();
        EXPECT_EQ(toUtf8(last.context), "HttpSendRequest:post");
        EXPECT_EQ(last.code, ETIMEDOUT);
    }
    for (int declared : {500, 50000}) {
        LoopbackPeer peer([&](PeerConnection& p) {
            p.send(replyHead(200, "Content-Length: " + std::to_string(declared) + "\r\n") + "abc");
            p.stall();
        });
        HttpConnection connection;
        ASSERT_TRUE(runExchange(connection, peer.url("/")));
        auto stream = connection.openResponse();
        EXPECT_THROW(readAll(*stream), Exception) << declared;
        stream->close();
    }
}

TEST_F(HttpTransportTest, ConnectionStepsRecordTheirContext) {
    HttpConnection refused;
    EXPECT_TRUE(refused.open(fromUtf8("http://127.0.0.1:" + std::to_string(LoopbackPeer::unusedPort()) + "/x")));
    EXPECT_TRUE(isNetworkOnline());
    EXPECT_FALSE(refused.connect());
    EXPECT_EQ(toUtf8(lastNetworkError().context), "InternetConnect");
    EXPECT_EQ(lastNetworkError().code, ECONNREFUSED);

    HttpConnection badUrl;
    badUrl.open(String(u"ftp://127.0.0.1/"));
    EXPECT_FALSE(badUrl.connect());
    EXPECT_EQ(toUtf8(lastNetworkError().context), "InternetConnect");
}

TEST_F(HttpTransportTest, ControlsInThePathOrAHeaderValueAreNeverSent) {
    LoopbackPeer peer([](PeerConnection&) {}, 2);
    {
        HttpConnection connection;
        ASSERT_TRUE(connection.open(fromUtf8(peer.url("/rss?a=1\r\nX-Injected: 1"))));
        ASSERT_TRUE(connection.connect());
        EXPECT_FALSE(connection.openRequest(u"POST"));
        EXPECT_EQ(toUtf8(lastNetworkError().context), "HttpOpenRequest");
        EXPECT_FALSE(connection.send(FormData()));
    }
    {
        HttpConnection connection;
        ASSERT_TRUE(connection.open(fromUtf8(peer.url("/rss"))));
        ASSERT_TRUE(connection.connect());
        ASSERT_TRUE(connection.openRequest(u"POST"));
        EXPECT_FALSE(connection.addHeader(HttpConnection::ContentType, String(u"text/xml\nX-Injected: 1")));
        EXPECT_EQ(toUtf8(lastNetworkError().context), "HttpAddRequestHeaders");
    }
    for (const std::string& request : peer.requests()) {
        EXPECT_EQ(request.find("X-Injected"), std::string::npos);
    }
}

TEST_F(HttpTransportTest, LastNetworkErrorTextIsEmptyUntilAFailure) {
    EXPECT_EQ(lastNetworkError().code, 0);
    EXPECT_TRUE(lastNetworkErrorText().isEmpty());
    recordNetworkError(-2, String(u"getaddrinfo"));
    EXPECT_EQ(toUtf8(lastNetworkErrorText()),
              "Could not connect to the network.  Check that your data service is currently "
              "available.(getaddrinfo:-2)");
    EXPECT_GT(lastNetworkError().tick, 0);
}
