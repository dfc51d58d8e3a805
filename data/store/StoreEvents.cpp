/*
 * Keeps the installed object in one atomic pointer, readable from any thread without locking.
 */
#include "data/store/StoreEvents.h"

#include <atomic>

namespace {

std::atomic<StoreEvents*> installedEvents{nullptr};

}  // namespace

void StoreEvents::install(StoreEvents* events) {
    installedEvents.store(events);
}

StoreEvents* StoreEvents::installed() {
    return installedEvents.load();
}
