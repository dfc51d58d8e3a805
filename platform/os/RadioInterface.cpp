#include "platform/os/RadioInterface.h"

uintptr_t RadioInterface::initialize(uint32_t, ResultCallback, NotifyCallback, uint32_t, uint32_t) { return 0; }

int32_t RadioInterface::vendorRequest(uintptr_t, const void*, uint32_t) { return NotAvailable; }

int32_t RadioInterface::deinitialize(uintptr_t) { return NotAvailable; }
