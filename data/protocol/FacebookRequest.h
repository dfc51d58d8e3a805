#pragma once
// The Facebook service ("/facebook?" straight behind the host, tasks 18-20): the permission
// page address, the session key, and posts.
#include "data/protocol/ServerRequest.h"

class FacebookRequest : public ServerRequest {
public:
    FacebookRequest(ProtocolEngine* engine, int kind) : ServerRequest(engine, kind) {}
    const char16_t* servicePath() const override { return u"/facebook?"; }
    const char16_t* contextPath() const override { return u""; }
    void onStatus(const String& text) override;

    const String& resultText() const { return m_resultText; }

private:
    String m_resultText;
};
