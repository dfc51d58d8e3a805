#pragma once
// Posting a message to Twitter through the server ("/twitter?", task 21), with the Twitter
// account of the settings.
#include "data/protocol/ServerRequest.h"

class TwitterRequest : public ServerRequest {
public:
    TwitterRequest(ProtocolEngine* engine, const String& message, const String& url);
    const char16_t* servicePath() const override { return u"/twitter?"; }
};
