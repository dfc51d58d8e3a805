#pragma once
// Posting to and listing the user's bookmarks at delicious through the server ("/delicious?",
// tasks 15 and 16), with the delicious account of the settings.
#include "data/protocol/ServerRequest.h"

class DeliciousRequest : public ServerRequest {
public:
    DeliciousRequest(ProtocolEngine* engine, int kind);
    const char16_t* servicePath() const override { return u"/delicious?"; }
};
