#pragma once
// The Twitter form's own pop-up menu, without a title, on the bar with only "Back".
#include <cstdint>

#include "ui/toolkit/PopupMenu.h"

class TwitterMenu final : public PopupMenu {
public:
    static constexpr int32_t CommandClose = 48;

    explicit TwitterMenu(Controller* owner);
    ~TwitterMenu() override = default;

    void handleCommand(int32_t command) override;
};
