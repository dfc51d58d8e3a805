/*
 * Extends StoreTest with an article table, a user directory and an event recorder that all work on
 * m_database. SetUp builds the tables, lends their pointers to m_events and installs it, so store
 * code that asks StoreEvents for a table or announces a folder reaches the current test's objects.
 * Tests then add rows and nodes with the helpers and collect the announcements.
 */
#pragma once
// A store with the articles table and the user's directory installed the way the engine installs
// them, recording every headline-list announcement, and helpers to fill both.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "data/store/ArticleTable.h"
#include "data/store/BookmarkTable.h"
#include "data/store/DatabaseTable.h"
#include "data/store/StoreEvents.h"
#include "tests/data/store/StoreFixture.h"

namespace storetest {

class RecordingStoreEvents : public StoreEvents {
public:
    BookmarkTable* userDirectory() override { return directory; }
    ArticleTable* articleTable() override { return articles; }
    void folderListReloaded(double folderId) override {
        // The lock allows announcements from another thread while the test collects them.
        std::lock_guard<std::mutex> hold(lock);
        announced.push_back(folderId);
    }
    std::vector<double> takeAnnounced() {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<double> taken;
        // Swapping empties the record, so each call returns only the folders announced since the
        // one before.
        taken.swap(announced);
        return taken;
    }

    BookmarkTable* directory = nullptr;
    ArticleTable* articles = nullptr;
    std::mutex lock;
    std::vector<double> announced;
};

class DirectoryTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        m_articles = std::make_unique<ArticleTable>(m_database);
        // The directory takes a pointer to the article table, so that table is made first.
        m_directory = std::make_unique<BookmarkTable>(BookmarkTable::UserDirectory, m_database, m_articles.get());
        m_events.articles = m_articles.get();
        m_events.directory = m_directory.get();
        StoreEvents::install(&m_events);
    }
    // The installed pointer refers to a member of this fixture, so it is withdrawn before the
    // fixture is destroyed.
    void TearDown() override { StoreEvents::install(nullptr); }

    void addArticle(double id, double feed, double folder, int32_t date, int8_t saved = 0, int8_t unread = 1,
                    int32_t position = 0) {
        ArticleRecord record;
        record.setId(id);
        record.setFeedId(feed);
        record.setFolderId(folder);
        record.setDate(date);
        record.setSaved(saved);
        record.setUnread(unread);
        record.setPosition(position);
        ASSERT_EQ(DatabaseTable(m_database).addRecord(*m_articles, record, false), 0);
    }

    // A reply's worth of nodes through addOrUpdate, as the reply handler builds a new list.
    BookmarkNodePtr node(BookmarkNodeList& list, int kind, double id, double parent, const char16_t* name,
                         int level, int order) {
        BookmarkNodePtr made = m_directory->addOrUpdate(kind, id, parent, String(name), level, order);
        list.add(made);
        return made;
    }

    RecordingStoreEvents m_events;
    // Declared before m_directory and so destroyed after it, because the directory was given a
    // pointer to this table.
    std::unique_ptr<ArticleTable> m_articles;
    std::unique_ptr<BookmarkTable> m_directory;
};

}  // namespace storetest
