#pragma once
// Asks the ad server ("/adserver/ads?", task 64) for an ad for one place (a headline list or an
// article page); the reply's values go to the screens as a result event.
#include "data/protocol/ServerRequest.h"

class AdsRequest : public ServerRequest {
public:
    AdsRequest(ProtocolEngine* engine, int kind, double placeId)
        : ServerRequest(engine, kind), m_placeId(placeId) {}
    const char16_t* servicePath() const override { return u"/ads?"; }
    const char16_t* contextPath() const override { return u"/adserver"; }
    int handleResponse(InputStream& body, int contentLength, int uncompressed) override;
    // Reads the ad reply and posts its values as a result event.
    void parseAndPost(InputStream& stream);

    double placeId() const { return m_placeId; }

private:
    double m_placeId;
};
