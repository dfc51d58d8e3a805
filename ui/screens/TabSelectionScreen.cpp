/*
 * Merges the stored tab selection with the categories that exist now into a check list, and writes
 * the whole list back on confirmation. Items are keyed by the category's raw name, which is also
 * what the setting stores, while the user sees a plain-text label. The menu commands tick and move
 * the selected item, and the resulting order is what gets saved.
 */
#include "ui/screens/TabSelectionScreen.h"

#include <vector>

#include "data/store/FolderEntryList.h"
#include "platform/core/StringBuffer.h"
#include "platform/services/SettingsStore.h"
#include "ui/screens/ConfigureTab.h"
#include "ui/screens/ServerText.h"
#include "ui/screens/TabSelectionSetting.h"

namespace {

constexpr double CategoriesFolder = 0;

// For display only: the raw name has to stay the key, or it would no longer match the setting.
String plainLabel(const String& name) {
    StringBuffer label;
    ServerText::appendPlain(label, name);
    return label.toString();
}

}  // namespace

TabSelectionScreen::TabSelectionScreen(ConfigureTab* tab, Callback* done)
    : CheckListScreen(String(TitleLabel, true), tab, done) {}

void TabSelectionScreen::load() {
    CheckListScreen::load();

    StringVector names(8);
    FolderEntryList categories(CategoriesFolder);
    while (categories.next()) {
        FolderEntry entry;
        categories.current(entry);
        // Entries without a positive id or without a name are not offered, as the name is the only
        // key an item has.
        if (entry.id() > CategoriesFolder && !entry.name().isEmpty()) names.add(entry.name());
    }

    // Saved entries first, in their order; a category the setting does not know yet follows,
    // shown.
    for (const TabSelectionSetting::Item& item : TabSelectionSetting::parse(settings().getString(SettingTabSelection))) {
        const int at = names.indexOf(item.name);
        // Drops a saved category that no longer exists, and also a repeated saved name, because
        // its first use has taken it out of names.
        if (at < 0) continue;
        addItemCopy(item.name, plainLabel(item.name), item.shown, 0);
        names.removeAt(at);
    }
    // What remains was never saved. With categories A, B, C and the setting
    // "B:false,X:true,A:true" the list becomes B unticked, A ticked, C ticked.
    for (int i = 0; i < names.count(); ++i) addItemCopy(names.get(i), plainLabel(names.get(i)), true, 0);
    render();
}

void TabSelectionScreen::apply(const StringIdMap&, const StringIdMap&) {
    // The whole list, so that the order is kept as well as the ticks.
    std::vector<TabSelectionSetting::Item> list;
    for (int i = 0; i < order().count(); ++i) {
        const String key = order().get(i);
        // The order list supplies the sequence and the item map the tick, both under the same raw
        // name.
        list.push_back(TabSelectionSetting::Item{key, items().get(key).ticked});
    }
    settings().setString(SettingTabSelection, TabSelectionSetting::write(list), u"userTabs", 0);
    settings().save();
}

void TabSelectionScreen::setupMenu() { setMenuBar(MenuBarSelection); }

void TabSelectionScreen::updateMenu() {
    CheckListScreen::updateMenu();
    setMenuItem(MenuPopup, CommandMoveUp, nullptr, true, false);
    setMenuItem(MenuPopup, CommandMoveDown, nullptr, true, false);
    setMenuItem(MenuPopup, CommandSelect, nullptr, true, false);
}

void TabSelectionScreen::handleCommand(int32_t command) {
    switch (command) {
    case CommandSelect:
        toggleSelected();
        break;
    case CommandMoveUp:
        moveSelected(-1);
        break;
    case CommandMoveDown:
        moveSelected(1);
        break;
    default:
        CheckListScreen::handleCommand(command);
        break;
    }
}
