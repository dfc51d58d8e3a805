#pragma once
// The common part of every request to the content and ad servers: the URL layout, the query
// keys and form fields that name the device, version, brand and user, the paging of long
// replies ("maxsize", "remain") and the reading of the XML reply. One subclass per service; a
// server operation makes one, sends it once (which may post several pages) and destroys it.
#include "data/protocol/ProtocolEngine.h"
#include "platform/core/String.h"
#include "platform/net/HttpRequest.h"

class FeedReplyParser;

class ServerRequest : public HttpRequest {
public:
    // A paging server that never stops answering "remain" is cut off after this many pages.
    static constexpr int MaxPages = 500;

    ServerRequest(ProtocolEngine* engine, int kind);
    ~ServerRequest() override;

    // The paging loop: 0 on failure, else the result of the last page.
    virtual int send();

    int handleResponse(InputStream& body, int contentLength, int uncompressed) override;

    // The service path, ending with "?".
    virtual const char16_t* servicePath() const = 0;
    virtual const char16_t* contextPath() const;
    // True when the pending ad events went with this request (a successful reply empties them).
    virtual bool adEventsAttached() const;
    // Hooks of the reply elements "image", "defaults" and "auth".
    virtual void onImage(const uint8_t* bytes, int length);
    virtual void onDefaults(const String& text);
    virtual void onAuth();
    // True for the replies that create or authenticate the account: only they may set the
    // user name and password ("username", "password"). Any other reply's are ignored.
    virtual bool takesCredentials() const;

    // A reply's "HostIP" moves the later pages only to the configured server's own host or to
    // a host the build lists (TOLVANE_HOSTIP_HOSTS): the pages carry the user, the encrypted
    // password and the tokens, so an outside host named by a reply is refused.
    void setHost(const String& host) override;
    static bool isTrustedHost(const String& host);

    ProtocolEngine* protocolEngine() const { return m_engine; }
    const String& remain() const { return m_remain; }
    void setRemain(const String& remain) { m_remain = remain; }

protected:
    // Reads an XML reply from stream with the reply parser.
    int readReply(InputStream& stream);

private:
    ProtocolEngine* m_engine;
    String m_remain;
};
