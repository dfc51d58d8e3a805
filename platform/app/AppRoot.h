#pragma once
// The root of the user interface as the frame sees it: it owns the screen stack and the engine,
// answers which controller takes input now, routes the stylus by capture, checks the automatic
// refresh at every message and fills the soft-key menu when it opens. The frame holds it for the
// whole run and never deletes it (the engine it owns lives until the process ends).
#include "platform/app/AppInputTarget.h"

#include <cstdint>

class Callback;

class AppRoot {
public:
    AppRoot() = default;
    virtual ~AppRoot() = default;
    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    // Opens the engine; true when it started (the timer thread starts only then).
    virtual bool start() = 0;
    // Stops the engine and leaves its listeners.
    virtual void shutdown() = 0;
    // The automatic-refresh check, at every message.
    virtual void onTimer() = 0;
    // Never null once a screen is pushed.
    virtual AppInputTarget* activeController() = 0;
    virtual void pushScreen(AppInputTarget* screen) = 0;
    // Enables the soft-key menu's entries while it opens.
    virtual void updateMenus() = 0;
    virtual void pointerDown(int32_t x, int32_t y) = 0;
    virtual void pointerUp(int32_t x, int32_t y) = 0;
    virtual void pointerDoubleClick(int32_t x, int32_t y) = 0;
    virtual void pointerMove(int32_t x, int32_t y) = 0;
    // A new callback that takes the splash screen away (the frame runs it 2 s after start).
    virtual Callback* popToHomeCallback() = 0;
};
