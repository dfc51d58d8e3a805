/*
 * Gives threads of this process auto-reset events that they find by name. One registry lists the
 * events, and one mutex guards that list, the handle counts and the signalled flags. All waiters
 * sleep on a single condition variable and recheck their own event's flag on waking.
 */
#include "platform/os/NamedEvent.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Never destroyed: a detached thread may still close a handle while the process exits.
std::mutex& registryLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::condition_variable& signalled() {
    static auto* condition = new std::condition_variable;
    return *condition;
}

std::vector<NamedEvent*>& events() {
    static auto* list = new std::vector<NamedEvent*>;
    return *list;
}

}  // namespace

NamedEvent* NamedEvent::create(const std::u16string& name) {
    std::lock_guard<std::mutex> hold(registryLock());
    // Search and insertion share one hold of the lock, so two threads cannot create the same name
    // twice.
    for (NamedEvent* event : events()) {
        if (event->m_name == name) {
            ++event->m_handles;
            return event;
        }
    }
    auto* event = new (std::nothrow) NamedEvent(name);
    if (event == nullptr) {
        return nullptr;
    }
    event->m_handles = 1;
    events().push_back(event);
    return event;
}

bool NamedEvent::close(NamedEvent* event) {
    std::lock_guard<std::mutex> hold(registryLock());
    auto& list = events();
    // The pointer is compared before it is used, so null or an unlisted one just gives false.
    auto found = std::find(list.begin(), list.end(), event);
    if (found == list.end()) {
        return false;
    }
    if (--event->m_handles == 0) {
        list.erase(found);
        delete event;
    }
    return true;
}

bool NamedEvent::set() {
    {
        std::lock_guard<std::mutex> hold(registryLock());
        m_signalled = true;
    }
    // notify_one might wake a waiter of another event and lose the signal.
    signalled().notify_all();
    return true;
}

bool NamedEvent::wait(int milliseconds) {
    std::unique_lock<std::mutex> hold(registryLock());
    auto isSet = [this] { return m_signalled; };
    if (milliseconds < 0) {
        signalled().wait(hold, isSet);
    } else if (!signalled().wait_for(hold, std::chrono::milliseconds(milliseconds), isSet)) {
        return false;
    }
    // Cleared under the lock, so one set lets one waiter through.
    m_signalled = false;
    return true;
}
