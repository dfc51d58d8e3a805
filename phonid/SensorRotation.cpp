/*
 * Turns one motion-sensor reading into a display rotation through a chain of early exits: payload
 * size, foreground owner, readable current angle, valid flag, then a known orientation that
 * differs from the current angle.
 */
#include "phonid/SensorRotation.h"

#include "phonid/PhonidRules.h"
#include "phonid/PhonidState.h"
#include "platform/os/DisplayOrientation.h"

#include <cstring>

void SensorRotation::onOrientationEvent(const void* data, uint32_t size, void*) {
    if (data == nullptr || size < 2 * sizeof(uint16_t)) {
        return;
    }
    // An unknown owner (0) never matches: without it any foreground window would count.
    uint32_t owner = PhonidState::instance().ownerProcessId;
    if (owner == 0 || DisplayOrientation::foregroundProcessId() != owner) {
        return;
    }
    DisplayOrientation::Angle current;
    if (!DisplayOrientation::current(&current)) {
        return;
    }
    // Copied out, because data carries no promise of alignment for 16-bit reads.
    uint16_t words[2];
    std::memcpy(words, data, sizeof words);
    if (words[1] != 1) {
        return;
    }
    std::optional<DisplayOrientation::Angle> wanted = PhonidRules::sensorAngle(words[0]);
    if (wanted && *wanted != current) {
        DisplayOrientation::change(*wanted);
    }
}
