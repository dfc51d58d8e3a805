/*
 * Formats debug text in a stack buffer and flushes it to stderr at once, asking the environment
 * again on each call.
 */
#include "platform/os/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool DebugOutput::enabled() {
    const char* value = std::getenv("PHONID_DEBUG");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void DebugOutput::print(const char* format, ...) {
    if (!enabled()) {
        return;
    }
    // Longer text is cut to 511 characters and the terminator.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::fputs(text, stderr);
    std::fflush(stderr);
}
