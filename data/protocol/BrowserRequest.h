#pragma once
// The feed directory browser ("/browser?"): the categories of the server's directory (task 39)
// and the feeds of one category (task 40).
#include "data/protocol/ServerRequest.h"

class BrowserRequest : public ServerRequest {
public:
    BrowserRequest(ProtocolEngine* engine, int kind, const String& root);
    const char16_t* servicePath() const override { return u"/browser?"; }
};
