#pragma once
// The feed and folder request ("/rss?"): refreshes, feed and folder changes, clips. Carries the
// usage report and the reader's feed settings, and uploads the pending ad events with every send.
#include "data/protocol/ServerRequest.h"

class RssRequest : public ServerRequest {
public:
    RssRequest(ProtocolEngine* engine, int kind);

    // Attaches the pending ad events ("adr"), then pages through the reply.
    int send() override;
    bool adEventsAttached() const override { return m_adEventsAttached; }
    const char16_t* servicePath() const override { return u"/rss?"; }

    // Writes the ad-events document as "adr" and marks the events as sent with this request.
    void attachAdEvents();

private:
    bool m_adEventsAttached = false;
};
