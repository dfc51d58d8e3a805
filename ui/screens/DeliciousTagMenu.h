#pragma once
// The delicious form's own pop-up menu, without a title, on the bar with only "Back".
#include <cstdint>

#include "ui/toolkit/PopupMenu.h"

class DeliciousTagMenu final : public PopupMenu {
public:
    static constexpr int32_t CommandClose = 47;

    explicit DeliciousTagMenu(Controller* owner);
    ~DeliciousTagMenu() override = default;

    void handleCommand(int32_t command) override;
};
