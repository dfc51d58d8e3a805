#pragma once
// The full story of one article ("/content?", tasks 45 and 46). The reply body is the story
// itself, not XML, and goes unchanged into the "full" file cache.
#include "data/protocol/ServerRequest.h"

class ContentRequest : public ServerRequest {
public:
    ContentRequest(ProtocolEngine* engine, int kind, double articleId)
        : ServerRequest(engine, kind), m_articleId(articleId) {}
    const char16_t* servicePath() const override { return u"/content?"; }
    int handleResponse(InputStream& body, int contentLength, int uncompressed) override;

    double articleId() const { return m_articleId; }

private:
    double m_articleId;
};
