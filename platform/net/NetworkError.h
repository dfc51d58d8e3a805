#pragma once
// The process-wide memory of the last failed network step (its code, where it failed and when)
// and the online flag. Written by any worker, read by the About screen and by the body reader
// when it builds its error text.
#include <cstdint>

#include "platform/core/String.h"

struct NetworkErrorRecord {
    int code = 0;
    String context;
    std::int64_t tick = 0;  // milliseconds of the monotonic clock at the failure
};

// Stores the code, the context and the current tick.
void recordNetworkError(int code, const String& context);

// A copy of the record (code 0 before anything failed).
NetworkErrorRecord lastNetworkError();

// Empty while the code is 0; else the "could not connect" message followed by
// "(context:code)".
String lastNetworkErrorText();

// Tells the user's session that the network stopped working (once per change from working to
// failing; the caller decides when). There is no system report program here, so it is one line
// on standard error.
void showConnectionErrorReport(int status);

// Whether the last attempt to reach the network worked; true at start.
bool isNetworkOnline();
void setNetworkOnline(bool online);

// The millisecond tick of the monotonic clock the record uses.
std::int64_t networkTickCount();
