/*
 * Fills the frame's configuration, using defaults for an empty title or null clock, then runs the
 * frame and destroys it before returning.
 */
#include "platform/app/ReaderMain.h"

#include "platform/app/AppClock.h"
#include "platform/services/BrandProfile.h"

#include <memory>
#include <new>

int32_t readerMain(const ReaderStart& start, WindowBackend& backend, AppRootFactory& factory) {
    AppConfig config;
    config.title = start.title.isEmpty() ? String(appTitle()) : start.title;
    config.displayMode = 1;
    config.width = 640;
    config.height = 480;
    config.iconId = 1002;
    config.windowScale = start.windowScale;
    const AppClock& clock = start.clock != nullptr ? *start.clock : AppClock::system();
    // With nothrow, a failed allocation of the frame gives null and the -1 result instead of an
    // exception.
    std::unique_ptr<ReaderApp> app(new (std::nothrow) ReaderApp(config, backend, factory, clock));
    if (!app) {
        return -1;
    }
    int32_t result = app->run();
    app.reset();
    return result;
}
