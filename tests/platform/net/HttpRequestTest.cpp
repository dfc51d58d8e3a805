#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"
#include "platform/net/HttpEngineHooks.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/NetworkError.h"
#include "platform/os/NetworkStatus.h"
#include "tests/platform/net/LoopbackPeer.h"
#include "tests/platform/net/NetworkTestState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <vector>

namespace {

class RecordingEngine : public HttpEngineHooks {
public:
    bool isStopping() const override { return stopping; }
    void broadcastError(const String& text) override { errors.push_back(toUtf8(text)); }
    void broadcastInfo(const String& text) override { infos.push_back(toUtf8(text)); }

    std::atomic<bool> stopping{false};
    std::vector<std::string> errors;
    std::vector<std::string> infos;
};

// Reads the whole body; optionally throws a text of its own afterwards.
class BodyRequest : public HttpRequest {
public:
    BodyRequest(HttpEngineHooks* engine, const std::string& baseUrl) : HttpRequest(engine, 22) {
        setBaseUrl(fromUtf8(baseUrl));
    }

    int handleResponse(InputStream& stream, int contentLength, int uncompressed) override {
        handled = true;
        declared = contentLength;
        this->uncompressed = uncompressed;
        std::uint8_t chunk[1024];
        int n;
        while ((n = stream.readBytes(chunk, sizeof chunk)) > 0) {
            body.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(n));
        }
        if (throwText != nullptr) {
            throw Exception(String(throwText));
        }
        return 7;
    }
    void onDone() override { done = true; }

    bool handled = false;
    bool done = false;
    int declared = -1;
    int uncompressed = -1;
    std::string body;
    const char16_t* throwText = nullptr;
};

std::string bodyOf(const std::string& request) {
    return request.substr(request.find("\r\n\r\n") + 4);
}

}  // namespace

class HttpRequestTest : public NetworkTestState {};

TEST_F(HttpRequestTest, PostsTheGoldenRequestBytes) {
    LoopbackPeer peer([](PeerConnection& p) { p.send(replyHead(200, "Content-Length: 2\r\n") + "ok"); }, 2);
    RecordingEngine engine;
    {
        BodyRequest empty(&engine, peer.url());
        empty.query().append(u"/tolvfeed/rss?v=2.6.0&br=.PLGN");
        EXPECT_EQ(empty.post(), 7);
        EXPECT_EQ(empty.body, "ok");
    }
    {
        BodyRequest mixed(&engine, peer.url());
        mixed.query().append(u"/tolvfeed/client?");
        mixed.form().add(u"name", String(u"a b&c"), true);
        mixed.form().addNumber(u"pv", 2.0);
        mixed.form().addNumber(u"id", 1234567890123.0);
        EXPECT_EQ(mixed.post(), 7);
    }
    std::vector<std::string> requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    std::string host = "Host: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n";
    EXPECT_EQ(requests[0],
              "POST /tolvfeed/rss?v=2.6.0&br=.PLGN HTTP/1.0\r\n" + host +
                  "User-Agent: Tolvane/2.0\r\n"
                  "Accept: application/octet-stream, text/plain, text/xml, text/html\r\n"
                  "Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n"
                  "Content-Length: 0\r\n"
                  "\r\n");
    EXPECT_EQ(bodyOf(requests[1]), "&name=a+b%26c&pv=2&id=1234567890123");
    EXPECT_NE(requests[1].find("Content-Length: 35\r\n"), std::string::npos);
    EXPECT_TRUE(engine.errors.empty());
}

TEST_F(HttpRequestTest, PassesTheDeclaredAndUncompressedLengths) {
    LoopbackPeer peer([](PeerConnection& p) {
        p.send(replyHead(200, "Content-Length: 5\r\nContent-Uncompressed: 12\r\n") + "gzipd");
    });
    BodyRequest request(nullptr, peer.url());
    EXPECT_EQ(request.post(), 7);
    EXPECT_EQ(request.declared, 5);
    EXPECT_EQ(request.uncompressed, 12);
    EXPECT_TRUE(request.done);
}

TEST_F(HttpRequestTest, AStatusOtherThan200LeavesTheBodyUnread) {
    for (int status : {301, 404, 500}) {
        LoopbackPeer peer([&](PeerConnection& p) { p.send(replyHead(status, "Content-Length: 4\r\n") + "oops"); });
        RecordingEngine engine;
        BodyRequest request(&engine, peer.url());
        EXPECT_EQ(request.post(), 0) << status;
        EXPECT_FALSE(request.handled) << status;
        EXPECT_FALSE(request.done) << status;
        EXPECT_TRUE(engine.errors.empty()) << status;
    }
}

TEST_F(HttpRequestTest, HostIpMovesLaterPostsEvenWhenTheBodyFails) {
    LoopbackPeer peer([](PeerConnection& p) {
        p.send(replyHead(200, "Content-Length: 100\r\nHostIP: 10.1.2.3\r\n") + "partial");
        p.reset();
    });
    RecordingEngine engine;
    BodyRequest request(&engine, peer.url());
    EXPECT_EQ(request.post(), 0);
    EXPECT_EQ(toUtf8(request.baseUrl()), "http://10.1.2.3:" + std::to_string(peer.port()))
        << "the host changes, the configured port stays";
    ASSERT_EQ(engine.errors.size(), 1u);
    EXPECT_EQ(engine.errors[0].rfind("Http error: ", 0), 0u);
    EXPECT_TRUE(request.done);
}

TEST_F(HttpRequestTest, AnInvalidHostIpIsIgnored) {
    const char* invalid[] = {"evil.example/path", "user@evil.example", "evil.example:8080",
                             "a b", "evil.example?x", "evil#x", "bad\r\nX: 1", "",
                             "..", "-"};
    for (const char* host : invalid) {
        BodyRequest request(nullptr, "http://news.example:8080");
        request.setHost(fromUtf8(host));
        EXPECT_EQ(toUtf8(request.baseUrl()), "http://news.example:8080") << host;
    }
    struct Valid {
        const char* host;
        const char* url;
    } valid[] = {
        {"10.0.0.7", "http://10.0.0.7:8080"},
        {"feeds-2.example.org", "http://feeds-2.example.org:8080"},
        {"fd00::7", "http://[fd00::7]:8080"},
        {"[fd00::7]", "http://[fd00::7]:8080"},
    };
    for (const Valid& v : valid) {
        BodyRequest request(nullptr, "http://news.example:8080");
        request.setHost(fromUtf8(v.host));
        EXPECT_EQ(toUtf8(request.baseUrl()), v.url) << v.host;
    }
    BodyRequest longName(nullptr, "http://news.example");
    longName.setHost(fromUtf8(std::string(254, 'a')));
    EXPECT_EQ(toUtf8(longName.baseUrl()), "http://news.example");
}

TEST_F(HttpRequestTest, ASilencedRequestReportsNothing) {
    LoopbackPeer peer([](PeerConnection& p) {
        p.send(replyHead(200, "Content-Length: 100\r\n") + "partial");
        p.reset();
    });
    RecordingEngine engine;
    BodyRequest request(&engine, peer.url());
    request.setSilenced(true);
    EXPECT_EQ(request.post(), 0);
    EXPECT_TRUE(engine.errors.empty());
    request.onStatus(String(u"still told"));
    EXPECT_EQ(engine.infos, std::vector<std::string>{"still told"});
}

TEST_F(HttpRequestTest, ThrownTextsGoToOnErrorUnlessEmpty) {
    LoopbackPeer peer([](PeerConnection& p) { p.send(replyHead(200, "") + "<x/>"); }, 2);
    RecordingEngine engine;
    BodyRequest failing(&engine, peer.url());
    failing.throwText = u"XmlParser error: End tag expected";
    EXPECT_EQ(failing.post(), 0);
    EXPECT_EQ(engine.errors, std::vector<std::string>{"XmlParser error: End tag expected"});
    EXPECT_TRUE(failing.done);

    BodyRequest empty(&engine, peer.url());
    empty.throwText = u"";
    EXPECT_EQ(empty.post(), 0);
    EXPECT_EQ(engine.errors.size(), 1u);
    EXPECT_TRUE(empty.done);
}

TEST_F(HttpRequestTest, AStoppingEngineReadsNoBody) {
    LoopbackPeer peer([](PeerConnection& p) { p.send(replyHead(200, "Content-Length: 4\r\n") + "body"); });
    RecordingEngine engine;
    engine.stopping = true;
    BodyRequest request(&engine, peer.url());
    EXPECT_EQ(request.post(), 0);
    EXPECT_FALSE(request.handled);
    EXPECT_FALSE(request.done);
}

TEST_F(HttpRequestTest, AFailedConnectEndsThePostQuietly) {
    RecordingEngine engine;
    BodyRequest request(&engine, "http://127.0.0.1:" + std::to_string(LoopbackPeer::unusedPort()));
    request.form().add(u"epw", String(u"c2VjcmV0"), false);
    EXPECT_EQ(request.post(), 0);
    EXPECT_TRUE(engine.errors.empty());
    EXPECT_EQ(toUtf8(lastNetworkError().context), "InternetConnect");
    EXPECT_EQ(lastNetworkError().code, ECONNREFUSED);
    EXPECT_EQ(toUtf8(request.form().body().toString()), "&epw=c2VjcmV0") << "the form is kept";
}

TEST_F(HttpRequestTest, AProxyGetsTheAbsoluteAddress) {
    if (!NetworkStatus::hasDefaultRoute()) {
        GTEST_SKIP() << "a host that is not this machine needs a default route";
    }
    LoopbackPeer proxy([](PeerConnection& p) { p.send(replyHead(200, "") + "via proxy"); });
    setenv("http_proxy", proxy.url().c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    BodyRequest request(nullptr, "http://news.example:8080");
    request.query().append(u"/tolvfeed/rss?x=1");
    EXPECT_EQ(request.post(), 7);
    EXPECT_EQ(request.body, "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].rfind("POST http://news.example:8080/tolvfeed/rss?x=1 HTTP/1.0\r\n"
                                        "Host: news.example:8080\r\n",
                                        0),
              0u);
}

TEST_F(HttpRequestTest, AnyOtherFailureStillStopsTheReaderBeforeTheConnectionGoes) {
    setenv("TOLVANE_HTTP_IDLE_TIMEOUT_MS", "60000", 1);
    LoopbackPeer peer([](PeerConnection& p) {
        p.send(replyHead(200, "Content-Length: 90000\r\n") + std::string(100, 'x'));
        p.stall();
    });
    class Throwing : public BodyRequest {
    public:
        using BodyRequest::BodyRequest;
        int handleResponse(InputStream& stream, int, int) override {
            stream.read();
            throw std::runtime_error("not a wide text");
        }
    };
    Throwing request(nullptr, peer.url());
    EXPECT_THROW(request.post(), std::runtime_error);
    EXPECT_FALSE(request.done);
}

TEST_F(HttpRequestTest, CuttingTheEnginesExchangesEndsABlockedPostAtOnce) {
    setenv("TOLVANE_HTTP_IDLE_TIMEOUT_MS", "60000", 1);
    for (int declared : {500, 50000, -1}) {
        std::string length = declared < 0 ? "" : "Content-Length: " + std::to_string(declared) + "\r\n";
        std::promise<void> headSent;
        LoopbackPeer peer([&](PeerConnection& p) {
            p.send(replyHead(200, length) + "<feeds>");
            headSent.set_value();
            p.stall();
        });
        RecordingEngine engine;
        BodyRequest request(&engine, peer.url());
        auto posting = std::async(std::launch::async, [&] { return request.post(); });
        ASSERT_EQ(headSent.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // As the engine does at shutdown: the stop flag first, then the cut.
        engine.stopping = true;
        engine.cutExchanges();
        ASSERT_EQ(posting.wait_for(std::chrono::seconds(2)), std::future_status::ready) << declared;
        EXPECT_EQ(posting.get(), 0) << declared;
        EXPECT_TRUE(engine.errors.empty()) << "a cut at shutdown is not reported: " << engine.errors[0];
    }
}

TEST_F(HttpRequestTest, AnExchangeBegunAfterTheCutNeverReachesTheServer) {
    LoopbackPeer peer([](PeerConnection& p) { p.send(replyHead(200, "Content-Length: 2\r\n") + "ok"); });
    RecordingEngine engine;
    engine.cutExchanges();
    BodyRequest request(&engine, peer.url());
    EXPECT_EQ(request.post(), 0);
    EXPECT_FALSE(request.handled);
    EXPECT_TRUE(peer.requests().empty());

    BodyRequest otherEngine(nullptr, peer.url());
    EXPECT_EQ(otherEngine.post(), 7) << "only the exchanges of the engine that was cut end";
}

TEST_F(HttpRequestTest, TheAddressesUserNameAndPasswordGoToItsServerOnly) {
    LoopbackPeer peer([](PeerConnection& p) { p.send(replyHead(200, "HostIP: 127.0.0.1\r\n") + "ok"); }, 3);
    std::string port = std::to_string(peer.port());
    BodyRequest request(nullptr, "http://us%40er:p%3Ass@127.0.0.1:" + port);
    EXPECT_EQ(request.post(), 7);
    EXPECT_EQ(toUtf8(request.baseUrl()), "http://us%40er:p%3Ass@127.0.0.1:" + port)
        << "the same host keeps them for the next page";
    EXPECT_EQ(request.post(), 7);
    request.setHost(String(u"localhost"));
    EXPECT_EQ(toUtf8(request.baseUrl()), "http://localhost:" + port) << "another host never gets them";
    EXPECT_EQ(request.post(), 7);

    std::vector<std::string> requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    // "us@er:p:ss" in base64.
    const std::string authorization = "\r\nAuthorization: Basic dXNAZXI6cDpzcw==\r\n";
    EXPECT_NE(requests[0].find(authorization), std::string::npos) << requests[0];
    EXPECT_NE(requests[1].find(authorization), std::string::npos) << requests[1];
    EXPECT_EQ(requests[2].find("Authorization"), std::string::npos) << requests[2];
    EXPECT_EQ(requests[0].find("p%3Ass"), std::string::npos) << "the password is not in the request line";
}

TEST_F(HttpRequestTest, ALongPasswordStaysOnOneHeaderLine) {
    LoopbackPeer peer([](PeerConnection& p) { p.send(replyHead(200, "") + "ok"); });
    BodyRequest request(nullptr, "http://reader:" + std::string(120, 'p') + "@127.0.0.1:" + std::to_string(peer.port()));
    EXPECT_EQ(request.post(), 7);
    ASSERT_EQ(peer.requests().size(), 1u);
    const std::string sent = peer.requests()[0];
    std::size_t at = sent.find("Authorization: Basic ");
    ASSERT_NE(at, std::string::npos);
    std::size_t end = sent.find("\r\n", at);
    EXPECT_EQ(sent.substr(at, end - at).find('\n'), std::string::npos);
    EXPECT_EQ(end - at, std::string("Authorization: Basic ").size() + 172) << "127 bytes in base64";
}
