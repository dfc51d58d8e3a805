/*
 * Answers a control's size with a constant, asking no desktop setting.
 */
#include "platform/os/SystemMetrics.h"

int32_t SystemMetrics::verticalScrollBarWidth() { return 13; }
