/*
 * Refills its list from one table of labels and commands each time it is shown, and remembers the
 * offline button so that its label can follow the engine. The toggle and the two confirmed actions
 * are handled here; other commands pass to the base menu.
 */
#include "ui/screens/SettingsMenu.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "platform/core/String.h"
#include "ui/screens/MainController.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/toolkit/ButtonWidget.h"
#include "ui/toolkit/VerticalListPanel.h"

namespace {

constexpr int32_t StringTitle = 2267;
constexpr int32_t BarBack = 2032;
constexpr int32_t StringResetQuestion = 2309;
constexpr int32_t StringDefaultsQuestion = 2148;

struct Entry {
    int32_t label;
    int32_t command;
};

// In menu order; the offline entry is relabelled while the engine is offline.
constexpr Entry Entries[] = {
    {2268, SettingsScreen::CommandAccount},
    {2269, SettingsScreen::CommandDisplay},
    {2712, SettingsScreen::CommandScreenFont},
    {2253, SettingsScreen::CommandImages},
    {2270, SettingsScreen::CommandDownload},
    {2271, SettingsScreen::CommandCache},
    {2356, SettingsScreen::CommandDelicious},
    {2374, SettingsScreen::CommandTwitter},
    {SettingsMenu::StringGoOffline, SettingsScreen::CommandToggleOffline},
    {2274, SettingsMenu::CommandResetData},
    {2275, SettingsMenu::CommandDefaults},
    {2276, SettingsMenu::CommandAbout},
};

}  // namespace

SettingsMenu::SettingsMenu(SettingsScreen& screen)
    : PopupMenu(&screen, StringTitle, BarBack), m_screen(screen) {}

void SettingsMenu::show() {
    // A menu shown again starts from fresh entries.
    list()->select(-1);
    list()->removeAll();
    // The old button went with the list's entries, so the pointer is dropped before the loop finds
    // the new one.
    m_offline = nullptr;
    for (const Entry& entry : Entries) {
        ButtonWidget* button = addButton(list(), entry.label, entry.command);
        if (entry.command == SettingsScreen::CommandToggleOffline) m_offline = button;
    }
    relabelOffline();
    PopupMenu::show();
}

void SettingsMenu::relabelOffline() {
    // Dismissing deleted the entries.
    if (m_offline == nullptr || list()->childCount() == 0) return;
    // The label names what a press will do, not the present state: an offline engine gives 2273,
    // an online one 2272.
    m_offline->setLabel(m_screen.root().engine().isOffline() ? StringGoOnline : StringGoOffline);
}

void SettingsMenu::render(Graphics& g) {
    // Done before drawing, so a flag changed elsewhere shows in this same frame.
    relabelOffline();
    PopupMenu::render(g);
}

void SettingsMenu::handleCommand(int32_t command) {
    switch (command) {
    case CommandResetData:
        confirmReset();
        break;
    case SettingsScreen::CommandToggleOffline: {
        Engine& engine = m_screen.root().engine();
        // This case does not dismiss the menu, so the label and the picture are brought up to date
        // here.
        engine.setOffline(!engine.isOffline());
        relabelOffline();
        repaint();
        break;
    }
    case CommandDefaults:
        confirmDefaults();
        break;
    default:
        PopupMenu::handleCommand(command);
        break;
    }
}

void SettingsMenu::confirmReset() {
    // Any answer but AnswerYes leaves the articles alone.
    if (askYesNo(String(StringResetQuestion, true)) == AnswerYes) {
        m_screen.root().engine().post(TaskDeleteAll);
    }
}

void SettingsMenu::confirmDefaults() {
    if (askYesNo(String(StringDefaultsQuestion, true)) == AnswerYes) {
        // The settings screen posts this same task when a changed account is saved.
        m_screen.root().engine().post(TaskReset);
    }
}
