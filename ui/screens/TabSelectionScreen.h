#pragma once
// The "+" tab's check list of the news categories: which of them the main screen shows as tabs
// and in which order. The choice is kept in the tab-selection setting, which the main screen
// reads at its next layout.
#include <cstdint>

#include "ui/toolkit/CheckListScreen.h"

class ConfigureTab;

class TabSelectionScreen : public CheckListScreen {
public:
    static constexpr int32_t TitleLabel = 2420;
    static constexpr int32_t SettingTabSelection = 4;
    static constexpr int32_t MenuBarSelection = 2039;
    static constexpr int32_t CommandSelect = 2037;
    static constexpr int32_t CommandMoveUp = 2040;
    static constexpr int32_t CommandMoveDown = 2041;

    // done: owned; it closes the screen (the tab's closeSelection).
    TabSelectionScreen(ConfigureTab* tab, Callback* done);

    void load() override;
    void apply(const StringIdMap& ticked, const StringIdMap& unticked) override;

    void setupMenu() override;
    void updateMenu() override;
    void handleCommand(int32_t command) override;
};
