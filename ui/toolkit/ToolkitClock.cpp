/*
 * Chooses the clock on every read, so a switch through use counts from the next tick on.
 */
#include "ui/toolkit/ToolkitClock.h"

#include "platform/app/AppClock.h"

namespace {

const AppClock* g_clock = nullptr;

}  // namespace

uint32_t ToolkitClock::tickCount() {
    const AppClock& clock = g_clock ? *g_clock : AppClock::system();
    return static_cast<uint32_t>(clock.now());
}

void ToolkitClock::use(const AppClock* clock) { g_clock = clock; }
