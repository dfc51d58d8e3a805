#pragma once
// A deferred action. The UI thread runs callbacks from its timer list and from posted messages;
// whoever receives a timed or posted callback runs it once and then deletes it. A widget that
// keeps a callback for a command owns it and may run it many times.
class Callback {
public:
    Callback() = default;
    virtual ~Callback() = default;
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;

    virtual void invoke() {}
};
