#pragma once
// The pop-up of settings pages. Besides the pages it switches the engine between online and
// offline (its label follows the engine's flag each time it is drawn), deletes every article and
// restores the default settings, each of the last two after a yes-or-no question. The page
// commands and About go on to the settings screen and its owner.
#include <cstdint>

#include "ui/toolkit/PopupMenu.h"

class ButtonWidget;
class SettingsScreen;

class SettingsMenu : public PopupMenu {
public:
    static constexpr int32_t CommandResetData = 35;
    static constexpr int32_t CommandDefaults = 57;
    static constexpr int32_t CommandAbout = 58;
    static constexpr int32_t StringGoOffline = 2272;
    static constexpr int32_t StringGoOnline = 2273;

    explicit SettingsMenu(SettingsScreen& screen);
    ~SettingsMenu() override = default;

    // Adds the twelve entries, then shows the menu.
    void show() override;
    void render(Graphics& g) override;
    void handleCommand(int32_t command) override;
    // Asks first; on Yes every article of every feed is deleted.
    void confirmReset();
    // Asks first; on Yes the engine restores every setting but the account's.
    void confirmDefaults();

    ButtonWidget* offlineButton() const { return m_offline; }

private:
    void relabelOffline();

    SettingsScreen& m_screen;
    ButtonWidget* m_offline = nullptr;  // owned by the list while shown
};
