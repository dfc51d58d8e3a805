#pragma once
// What an HTTP exchange needs from the engine that runs it: whether it is stopping (then a
// reply body is not worth reading) and the way texts reach the listeners on the UI thread.
// The engine implements it; the exchange holds it without owning it.
#include "platform/core/String.h"

class HttpEngineHooks {
public:
    // True when the engine's stop record is gone or its stop flag is set.
    virtual bool isStopping() const = 0;
    // Error and information texts for the listeners (any thread).
    virtual void broadcastError(const String& text) = 0;
    virtual void broadcastInfo(const String& text) = 0;

protected:
    HttpEngineHooks() = default;
    ~HttpEngineHooks() = default;
};
