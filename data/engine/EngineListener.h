#pragma once
// Implemented by the screens and lists that follow the engine. Both calls come on the UI thread
// only; a listener registers with Engine::addListener and removes itself before it goes away.
#include "data/engine/EngineEvent.h"
#include "platform/core/String.h"

enum EngineMessageKind : int32_t {
    MessageError = 0,
    MessageInfo = 1,
};

class EngineListener {
public:
    virtual void onEngineEvent(const EngineEvent& event) = 0;
    virtual void onEngineMessage(int32_t kind, const String& text) = 0;

protected:
    ~EngineListener() = default;
};
