/*
 * Supplies the process-wide clock from the standard steady clock, cut to whole milliseconds; the
 * instance is built on first use.
 */
#include "platform/app/AppClock.h"

#include <chrono>

namespace {

class SteadyClock final : public AppClock {
public:
    uint64_t now() const override {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
};

}  // namespace

AppClock& AppClock::system() {
    static AppClock* clock = new SteadyClock;
    return *clock;
}
