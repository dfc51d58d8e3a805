#include "platform/os/DisplayOrientation.h"

uint32_t DisplayOrientation::windowProcessId(void*) { return 0; }

uint32_t DisplayOrientation::foregroundProcessId() { return 0; }

bool DisplayOrientation::current(Angle*) { return false; }

bool DisplayOrientation::change(Angle) { return false; }
