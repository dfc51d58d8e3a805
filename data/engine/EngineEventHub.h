#pragma once
// The road from the engine's threads to the listeners: events wait in one pending list (an
// equal pending event is not added twice) and the first event of an empty list posts one
// delivery to the UI thread, which hands every taken event to every listener. Texts go the same
// road. Posted deliveries hold the hub by shared ownership, so a delivery that runs after the
// engine went away finds a hub without listeners instead of freed memory.
#include <memory>
#include <mutex>
#include <vector>

#include "data/engine/EngineEvent.h"
#include "data/engine/EngineListener.h"

class EngineEventHub : public std::enable_shared_from_this<EngineEventHub> {
public:
    EngineEventHub() = default;
    EngineEventHub(const EngineEventHub&) = delete;
    EngineEventHub& operator=(const EngineEventHub&) = delete;

    // UI thread. A null listener is ignored; duplicates are allowed.
    void addListener(EngineListener* listener);
    // UI thread. Removes the first occurrence; false when it was not there.
    bool removeListener(EngineListener* listener);
    int listenerCount() const;

    // Any thread.
    void postEvent(const EngineEvent& event);
    void postMessage(int32_t kind, const String& text);

    // UI thread, from the posted delivery: takes the pending list and delivers it in order.
    void deliverPendingEvents();
    // Number of events waiting for the UI thread (tests).
    int pendingCount() const;

    // Drops the listeners: the engine is going away.
    void detach();

private:
    void deliverMessage(int32_t kind, const String& text);
    // The listeners to call for one event: a copy, so that one removing itself (or another)
    // cannot shift a later listener past the loop; those removed meanwhile are skipped.
    std::vector<EngineListener*> snapshot() const;
    bool isListening(EngineListener* listener) const;

    class Delivery;
    class MessageDelivery;

    mutable std::mutex m_pendingLock;
    std::vector<EngineEvent> m_pending;
    // True while a posted delivery has not yet taken the list.
    bool m_deliveryPosted = false;
    // Changed and read on the UI thread; the lock only keeps tests on other threads honest.
    mutable std::mutex m_listenerLock;
    std::vector<EngineListener*> m_listeners;
};
