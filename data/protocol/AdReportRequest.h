#pragma once
// Tells the ad server that an ad was viewed or clicked ("/adserver/ads?", task 65). The reply
// carries nothing the reader needs and is not read.
#include "data/protocol/ServerRequest.h"

class AdReportRequest : public ServerRequest {
public:
    explicit AdReportRequest(ProtocolEngine* engine) : ServerRequest(engine, 65) {}
    const char16_t* servicePath() const override { return u"/ads?"; }
    const char16_t* contextPath() const override { return u"/adserver"; }
    int handleResponse(InputStream&, int, int) override { return 1; }
};
