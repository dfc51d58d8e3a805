/*
 * Decides whether a newly posted event is dropped in favour of one that is still pending.
 */
#include "data/engine/EngineEvent.h"

bool EngineEvent::equals(const EngineEvent& other) const {
    double otherCode = static_cast<double>(other.code);
    return kind == other.kind && code == other.code && id1 == otherCode && id2 == otherCode &&
           text1.equals(other.text1) && text2.equals(other.text2) && value == other.value;
}
