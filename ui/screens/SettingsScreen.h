#pragma once
// The settings pages: one form per page, filled from the settings store and written back when
// the user confirms it, and the pop-up menu of pages that also switches the engine on- and
// offline, deletes every article and restores the defaults. The root controller makes it once
// and opens its menu on "Settings"; everything here runs on the UI thread.
#include <cstdint>
#include <memory>

#include "platform/core/String.h"
#include "ui/toolkit/FormHost.h"

class Callback;
class MainController;
class SettingsMenu;
class SettingsStore;

class SettingsScreen : public FormHost {
public:
    // The page commands of the menu.
    static constexpr int32_t CommandAccount = 24;
    static constexpr int32_t CommandDisplay = 25;
    static constexpr int32_t CommandScreenFont = 26;
    static constexpr int32_t CommandImages = 27;
    static constexpr int32_t CommandDownload = 28;
    static constexpr int32_t CommandCache = 29;
    static constexpr int32_t CommandDelicious = 31;
    static constexpr int32_t CommandTwitter = 33;
    static constexpr int32_t CommandToggleOffline = 49;

    explicit SettingsScreen(MainController& root);
    ~SettingsScreen() override;

    // Makes the menu on first use and shows it.
    void showMenu();
    // Pages open here, the offline switch toggles the engine; the rest goes up to the root.
    void handleCommand(int32_t command) override;
    // Closes the page, saves the store and, when asked and the user has a folder tree, sends
    // the settings text with the customised feeds' options to the server.
    void saveAndNotify(bool withServer);

    // Minutes between automatic updates as the Download page last stored them.
    int32_t refreshMinutes() const { return m_refreshMinutes; }
    SettingsMenu* menu() const { return m_menu.get(); }
    MainController& root() const { return m_root; }

    // Refills a size choice with the face's sizes, selecting the current size where offered.
    void fillFontSizes(int32_t index, const String& face, int32_t currentSize);
    // The face choice at this index changed: its size choice (the next item) follows.
    void onFontFaceChanged(int32_t faceIndex);

private:
    void openAccount();
    void openDisplay();
    void openScreenFont();
    void openImages();
    void openDownload();
    void openCache();
    void openDelicious();
    void openTwitter();

    void saveAccount();
    void saveDisplay();
    void saveScreenFont();
    void saveImages();
    void saveDownload();
    void saveCache();
    void saveDelicious();
    void saveTwitter();

    // The selection (choices) or the typed value (numbers) of the open form's item.
    int32_t itemSelection(int32_t index) const;
    int32_t itemValue(int32_t index) const;
    Callback* doneCallback(void (SettingsScreen::*save)());

    MainController& m_root;
    SettingsStore& m_settings;
    int32_t m_refreshMinutes;
    std::unique_ptr<SettingsMenu> m_menu;
    // The face choice's change callback; items do not own theirs.
    std::unique_ptr<Callback> m_faceChanged;
};
