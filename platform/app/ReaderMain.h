#pragma once
// The process entry point of the reader: fills the start-up record, builds the frame over the
// given window backend and user interface, runs it and returns its result (-1 when the frame
// could not be built).
#include "platform/app/ReaderApp.h"

#include <cstdint>

class AppRootFactory;
class WindowBackend;

struct ReaderStart {
    String title;                        // the brand's application title when empty
    int32_t windowScale = 1;
    const AppClock* clock = nullptr;     // the system clock when null
};

int32_t readerMain(const ReaderStart& start, WindowBackend& backend, AppRootFactory& factory);
