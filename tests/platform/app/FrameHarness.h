#pragma once
// One reader frame over the headless window with a manual clock and the fake root: a test adds
// steps (each runs when the loop would wait), then runs the frame to its end.
#include "FakeRoot.h"
#include "platform/app/ManualClock.h"
#include "platform/os/HeadlessWindow.h"

#include <memory>

struct FrameHarness {
    explicit FrameHarness(int32_t width = 240, int32_t height = 320) : window(width, height) {
        AppConfig config;
        config.title = String(u"The Pellagrin");
        app = std::make_unique<ReaderApp>(config, window, factory, clock);
    }

    // The first step runs after start-up: the window is activated first, as a shown window is.
    void startActive() { window.activate(true); }

    int32_t run() { return app->run(); }

    // The screen on top once the splash is gone (the splash itself before).
    FakeScreen& top() { return *static_cast<FakeScreen*>(factory.root->activeController()); }
    FakeScreen& mainScreen() { return *factory.mainScreen; }
    FakeRoot& root() { return *factory.root; }

    // Takes the splash away (due at 2000 ms) by moving the clock and running the due timers.
    void passSplash() {
        clock.advance(ReaderApp::SplashMilliseconds);
        app->runDueTimers();
    }

    HeadlessWindow window;
    ManualClock clock{5000};
    FakeFactory factory;
    std::unique_ptr<ReaderApp> app;
};
