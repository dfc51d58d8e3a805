#pragma once
// What an HTTP exchange needs from the engine that runs it: whether it is stopping (then a
// reply body is not worth reading), the way texts reach the listeners on the UI thread, and the
// group its exchanges join so that shutting down can cut them. The engine implements it; the
// exchange holds it without owning it.
#include "platform/core/String.h"
#include "platform/net/HttpExchangeGroup.h"

class HttpEngineHooks {
public:
    // True when the engine's stop record is gone or its stop flag is set.
    virtual bool isStopping() const = 0;
    // Error and information texts for the listeners (any thread).
    virtual void broadcastError(const String& text) = 0;
    virtual void broadcastInfo(const String& text) = 0;

    // The group this engine's exchanges join; an object that stands in for an engine towards
    // the requests hands out the engine's own, so one cut reaches them all.
    virtual HttpExchangeGroup& exchanges() { return m_exchanges; }

    // Cuts the connection of every exchange running for this engine and of every later one
    // (shutdown only; any thread).
    void cutExchanges() { exchanges().cut(); }
    // Cuts only the exchanges running now (workers being replaced; any thread).
    void cutRunningExchanges() { exchanges().cutRunning(); }

protected:
    HttpEngineHooks() = default;
    ~HttpEngineHooks() = default;

private:
    HttpExchangeGroup m_exchanges;
};
