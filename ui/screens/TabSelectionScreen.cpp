#include "ui/screens/TabSelectionScreen.h"

#include "data/store/FolderEntryList.h"
#include "platform/core/StringBuffer.h"
#include "platform/services/SettingsStore.h"
#include "ui/screens/ConfigureTab.h"
#include "ui/screens/ServerText.h"

namespace {

constexpr double CategoriesFolder = 0;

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
        if (entry.id() > CategoriesFolder && !entry.name().isEmpty()) names.add(entry.name());
    }

    // Saved entries first, in their order; a category the setting does not know yet follows,
    // shown. As the main screen reads it, the flag follows the last ":" (a name may hold one)
    // and an entry without a flag names nothing.
    const StringVector saved = settings().getString(SettingTabSelection).split(u',');
    for (int i = 0; i < saved.count(); ++i) {
        const String item = saved.get(i);
        const int colon = item.lastIndexOf(u':');
        if (colon < 0) continue;
        const String name = item.substring(0, colon);
        const int at = names.indexOf(name);
        if (at < 0) continue;
        addItemCopy(name, plainLabel(name), item.substringFrom(colon + 1).equals(u"true"), 0);
        names.removeAt(at);
    }
    for (int i = 0; i < names.count(); ++i) addItemCopy(names.get(i), plainLabel(names.get(i)), true, 0);
    render();
}

void TabSelectionScreen::apply(const StringIdMap&, const StringIdMap&) {
    // The whole list, so that the order is kept as well as the ticks.
    StringBuffer text;
    for (int i = 0; i < order().count(); ++i) {
        const String key = order().get(i);
        if (i > 0) text.append(u',');
        text.append(key);
        text.append(items().get(key).ticked ? u":true" : u":false");
    }
    settings().setString(SettingTabSelection, text.toString(), u"userTabs", 0);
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
