#pragma once
// The account creation ("/newUser?", task 58). "hash" carries the request's unique text
// encrypted for the server; the reply's "username" and "password" become the account settings.
#include "data/protocol/ServerRequest.h"

class NewUserRequest : public ServerRequest {
public:
    NewUserRequest(ProtocolEngine* engine, const String& secret);
    const char16_t* servicePath() const override { return u"/newUser?"; }
    // The reply names the new account.
    bool takesCredentials() const override { return true; }
};
