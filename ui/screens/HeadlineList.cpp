/*
 * Supplies the rows for one folder's list and adds a folder-wide read command. Commands that
 * neither a row nor the list handles travel on to the owner.
 */
#include "ui/screens/HeadlineList.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "ui/screens/HeadlineItem.h"

HeadlineList::HeadlineList(double folderId, bool adsEnabled, Controller* owner, ArticleOpener* opener,
                           int32_t emptyTextId)
    : ListElement(folderId, adsEnabled, owner, opener, emptyTextId) {}

ListItemElement* HeadlineList::createRow(const ArticleSummary& record, bool focusedBefore) {
    return new HeadlineItem(this, record, focusedBefore);
}

void HeadlineList::markFolderRead() {
    // The rows are not touched here; the engine gets the whole folder by its id, and without an
    // engine nothing happens.
    if (Engine* engine = Engine::instance()) engine->post(TaskSetFolderUnread, sourceId(), 0);
}

void HeadlineList::setupMenu() { setMenuBar(HeadlineItem::MenuBarHeadlines); }

void HeadlineList::updateMenu() {
    // The owner fills in its entries before the list adds its own.
    if (Controller* owner = getDelegate()) owner->updateMenu();
    setMenuItem(MenuPopup, CommandMarkTabRead, nullptr, true, false);
}

void HeadlineList::handleCommand(int32_t command) {
    if (command == CommandMarkTabRead) {
        markFolderRead();
    } else if (Controller* owner = getDelegate()) {
        owner->handleCommand(command);
    }
}
