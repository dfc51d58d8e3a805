#pragma once
// What the frame needs of the controller that receives input now (the current screen, or a
// panel inside it): keys, commands, resizes, the soft-key bar choice and painting. The toolkit's
// Controller takes this as its base, so the frame reaches the screens without knowing them.
#include "platform/app/AppMessage.h"
#include "platform/app/KeyMap.h"

#include <cstdint>

class Graphics;

class AppInputTarget {
public:
    AppInputTarget() = default;
    virtual ~AppInputTarget() = default;
    AppInputTarget(const AppInputTarget&) = delete;
    AppInputTarget& operator=(const AppInputTarget&) = delete;

    virtual void onKeyDown(int32_t key, const KeyMap& keys) = 0;
    virtual void onKeyUp(int32_t key, const KeyMap& keys) = 0;
    virtual void handleCommand(int32_t command) = 0;
    virtual void onResize(int32_t width, int32_t height) = 0;
    // Chooses the soft-key bar just before each paint.
    virtual void setupMenu() = 0;
    virtual void render(Graphics& graphics) = 0;
    // True swallows the message.
    virtual bool preTranslateMessage(const AppMessageRecord& message) = 0;
};
