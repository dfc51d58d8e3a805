#pragma once
// Sending an article or a link by e-mail through the server ("/mailitem?", task 53).
#include "data/protocol/ServerRequest.h"

class MailItemRequest : public ServerRequest {
public:
    MailItemRequest(ProtocolEngine* engine, int kind) : ServerRequest(engine, kind) {}
    const char16_t* servicePath() const override { return u"/mailitem?"; }
    // Adds the recipient, the message and the tagline, then sends. flag 0 asks for no reply text.
    int send(int flag, const String& address, const String& message);
    using ServerRequest::send;
};
