/*
 * Fills an engine's stores directly, so that a page test has something to show without a server
 * round trip. An article goes into the database table and a folder into the directory. The
 * headline cache is a separate step, taken for one folder at a time with reload after its articles
 * are stored. The waiting helpers search the events that the listener has gathered so far.
 */
#pragma once
// The engine harness with the stored data the reader's pages show: articles in folders, their
// cached headline lists and the folders of the user's directory.
#include <string>

#include "data/store/ArticleListCache.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/BookmarkTable.h"
#include "data/store/DatabaseTable.h"
#include "platform/core/Utf8.h"
#include "tests/data/engine/EngineHarness.h"

class PagesHarness : public EngineHarness {
protected:
    struct Article {
        double id;
        double folder = 1;
        int32_t date = 1700000000;
        const char16_t* title = u"Title";
        const char16_t* body = u"";
        const char16_t* author = u"";
        const char16_t* thumbnail = u"";
        const char16_t* logo = u"";
        int8_t unread = 1;
        int8_t seen = 0;
        int8_t saved = 0;
    };

    // The folder number doubles as the feed number. The body is stored as UTF-8 bytes with an
    // explicit length, and the engine must exist before the call.
    void store(const Article& a) {
        ArticleRecord record;
        record.setId(a.id);
        record.setFeedId(a.folder);
        record.setFolderId(a.folder);
        record.setDate(a.date);
        record.setTitle(String(a.title));
        record.setAuthor(String(a.author));
        record.setThumbnail(String(a.thumbnail));
        record.setLogo(String(a.logo));
        record.setLink(String(u"http://example.test/a"));
        record.setUnread(a.unread);
        record.setSeen(a.seen);
        record.setSaved(a.saved);
        std::string bytes = toUtf8(String(a.body));
        record.setBody(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_EQ(DatabaseTable(engine->database()).addRecord(*engine->articles(), record, false), 0);
    }

    void reload(double folder) { ArticleListCache::instance().reloadFolder(engine->database(), folder); }

    // The id doubles as the last argument: folder 21 under parent 20 passes 1 and 21, while a
    // folder with parent 0 passes 0 and its id.
    void addFolder(double id, double parent, const char16_t* name) {
        engine->directory()->addOrUpdate(0, id, parent, String(name), parent == 0 ? 0 : 1, static_cast<int>(id));
    }

    // Pumps until the listener saw a done event of the task for the id (bounded).
    bool waitDone(int task, double id) {
        // The whole list is searched on each check, so a matching event from before the call ends
        // the wait at once.
        return pump.pumpUntil(
            [&] {
                for (const EngineEvent& e : listener.events) {
                    if (e.kind == EventDone && e.code == task && e.id1 == id) return true;
                }
                return false;
            },
            5000);
    }
    int doneCount(int task, double id) const {
        int n = 0;
        for (const EngineEvent& e : listener.events) n += e.kind == EventDone && e.code == task && e.id1 == id;
        return n;
    }
};
