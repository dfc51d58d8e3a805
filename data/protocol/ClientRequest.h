#pragma once
// The client settings request ("/client?", tasks 59 and 60): its "defaults" text is announced.
#include "data/protocol/ServerRequest.h"

class ClientRequest : public ServerRequest {
public:
    ClientRequest(ProtocolEngine* engine, int kind) : ServerRequest(engine, kind) {}
    const char16_t* servicePath() const override { return u"/client?"; }
    void onDefaults(const String& text) override;
};
