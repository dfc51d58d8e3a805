#pragma once
// The feed search ("/search?", task 41): by words or by a feed's address.
#include "data/protocol/ServerRequest.h"

class SearchRequest : public ServerRequest {
public:
    SearchRequest(ProtocolEngine* engine, const String& text, bool byAddress);
    const char16_t* servicePath() const override { return u"/search?"; }
};
