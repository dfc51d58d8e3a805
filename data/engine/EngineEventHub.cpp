/*
 * Carries events and messages to listeners through callbacks posted to the UI thread. postEvent
 * adds to the pending list and posts a Delivery unless one is outstanding; that Delivery swaps the
 * whole list out and calls the listeners. postMessage bypasses the list and posts a callback per
 * text, so texts are not merged. The pending list and the listeners have separate locks, and
 * neither is held while a listener runs, so a listener may post or unregister from inside its
 * call.
 */
#include "data/engine/EngineEventHub.h"

#include <algorithm>

#include "platform/core/Callback.h"
#include "platform/core/UiThreadChannel.h"

class EngineEventHub::Delivery final : public Callback {
public:
    explicit Delivery(std::shared_ptr<EngineEventHub> hub) : m_hub(std::move(hub)) {}
    void invoke() override { m_hub->deliverPendingEvents(); }

private:
    std::shared_ptr<EngineEventHub> m_hub;
};

class EngineEventHub::MessageDelivery final : public Callback {
public:
    MessageDelivery(std::shared_ptr<EngineEventHub> hub, int32_t kind, const String& text)
        : m_hub(std::move(hub)), m_kind(kind), m_text(text) {}
    void invoke() override { m_hub->deliverMessage(m_kind, m_text); }

private:
    std::shared_ptr<EngineEventHub> m_hub;
    int32_t m_kind;
    String m_text;
};

void EngineEventHub::addListener(EngineListener* listener) {
    if (listener == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> hold(m_listenerLock);
    // A listener added twice is called twice per event and needs two removals.
    m_listeners.push_back(listener);
}

bool EngineEventHub::removeListener(EngineListener* listener) {
    std::lock_guard<std::mutex> hold(m_listenerLock);
    auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found == m_listeners.end()) {
        return false;
    }
    m_listeners.erase(found);
    return true;
}

int EngineEventHub::listenerCount() const {
    std::lock_guard<std::mutex> hold(m_listenerLock);
    return static_cast<int>(m_listeners.size());
}

void EngineEventHub::detach() {
    std::lock_guard<std::mutex> hold(m_listenerLock);
    m_listeners.clear();
}

std::vector<EngineListener*> EngineEventHub::snapshot() const {
    std::lock_guard<std::mutex> hold(m_listenerLock);
    return m_listeners;
}

bool EngineEventHub::isListening(EngineListener* listener) const {
    std::lock_guard<std::mutex> hold(m_listenerLock);
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

void EngineEventHub::postEvent(const EngineEvent& event) {
    std::lock_guard<std::mutex> hold(m_pendingLock);
    for (const EngineEvent& pending : m_pending) {
        if (pending.equals(event)) {
            return;
        }
    }
    m_pending.push_back(event);
    if (m_deliveryPosted) {
        return;
    }
    // Posted under the lock, so a delivery starting at once on the UI thread waits until the flag
    // below is set and then clears it. shared_from_this needs a hub already owned by a shared_ptr.
    if (postToUiThread(new Delivery(shared_from_this()))) {
        m_deliveryPosted = true;
    } else {
        // Nobody will come for this list: drop it, so the next event tries to post again
        // instead of waiting behind a delivery that does not exist.
        m_pending.clear();
    }
}

void EngineEventHub::postMessage(int32_t kind, const String& text) {
    postToUiThread(new MessageDelivery(shared_from_this(), kind, text));
}

int EngineEventHub::pendingCount() const {
    std::lock_guard<std::mutex> hold(m_pendingLock);
    return static_cast<int>(m_pending.size());
}

void EngineEventHub::deliverPendingEvents() {
    std::vector<EngineEvent> taken;
    {
        std::lock_guard<std::mutex> hold(m_pendingLock);
        taken.swap(m_pending);
        // Cleared in the same locked step as the swap: an event posted by a listener during the
        // loop below lands in the new list and gets its own delivery.
        m_deliveryPosted = false;
    }
    for (const EngineEvent& event : taken) {
        EngineEvent copy = event;
        // The snapshot is taken anew per event, so a listener added during the first event
        // receives the second.
        for (EngineListener* listener : snapshot()) {
            if (isListening(listener)) {
                listener->onEngineEvent(copy);
            }
        }
    }
}

void EngineEventHub::deliverMessage(int32_t kind, const String& text) {
    for (EngineListener* listener : snapshot()) {
        if (isListening(listener)) {
            listener->onEngineMessage(kind, text);
        }
    }
}
