// The accounted file caches: no accounting without a limit, eviction of the oldest batch with
// one listener call per entry, the totals row across a restart, replacing an entry, clearing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "data/store/FileCache.h"
#include "data/store/FileCacheListener.h"
#include "platform/core/Exception.h"
#include "platform/services/CacheFiles.h"
#include "platform/services/SettingsStore.h"
#include "tests/data/store/StoreFixture.h"

using namespace storetest;

namespace {

// Runs FileCache on real files and on the cachef table that accounts for them. Once a limit is
// set, each entry has a row with its id in col1, its time in col3 and its size in col4, and the
// row with id 0 holds the total. A store that would pass the limit first evicts the oldest entries
// and tells the listener about each. Tests move time by setting g_now, which the cache reads
// through testClock.
int32_t g_now = 1000;
int32_t testClock() {
    return g_now;
}

class RecordingListener : public FileCacheListener {
public:
    void onCacheEntryRemoved(double id) override { removed.push_back(id); }
    std::vector<double> removed;
};

class FileCacheTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        g_now = 1000;
    }

    // The limit is in units of 1024 bytes, and 0 leaves accounting off. It is set last, when the
    // clock and listener are already in place.
    std::unique_ptr<FileCache> makeCache(int32_t kilobytes) {
        auto cache = std::make_unique<FileCache>(m_database, String(u"full"), String(u"txt"));
        cache->setClock(testClock);
        cache->setListener(&m_listener);
        cache->setLimit(kilobytes);
        return cache;
    }

    void put(FileCache& cache, double id, int32_t size, int32_t part = 0) {
        std::vector<uint8_t> bytes(size, 'a');
        // A separate variable, so that a change made to it by store() would show against size.
        int32_t length = size;
        cache.store(false, id, part, bytes.data(), length);
        ASSERT_EQ(length, size);
    }

    bool exists(FileCache& cache, double id, int32_t part = 0) {
        bool found = false;
        // The returned text is ignored; only the flag tells whether the entry is there.
        cache.lookup(id, part, &found);
        return found;
    }

    int64_t storedTotal() { return scalar("select col4 from cachef where col1 = 0;"); }

    RecordingListener m_listener;
};

TEST_F(FileCacheTest, WithoutALimitOnlyTheFileIsWritten) {
    auto cache = makeCache(0);
    put(*cache, 7, 10);
    EXPECT_TRUE(exists(*cache, 7));
    std::unique_ptr<StringBuffer> text = cache->lookup(7, 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->length(), 10);
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name = 'cachef';"), 0);
    EXPECT_EQ(cache->total(), 0);
}

TEST_F(FileCacheTest, StoreThatFitsEvictsNothing) {
    auto cache = makeCache(1);
    put(*cache, 1, 500);
    // 500 + 524 is exactly 1024, so a store that just reaches the limit still fits.
    put(*cache, 2, 524);
    EXPECT_TRUE(m_listener.removed.empty());
    EXPECT_EQ(cache->total(), 1024);
    EXPECT_EQ(storedTotal(), 1024);
    // Two entries and the totals row.
    EXPECT_EQ(scalar("select count(*) from cachef;"), 3);
}

TEST_F(FileCacheTest, StoreThatDoesNotFitEvictsTheTenOldest) {
    auto cache = makeCache(1);
    // Twelve entries whose times run opposite to their ids.
    for (int id = 1; id <= 12; ++id) {
        // Id 1 gets time 1999 and id 12 gets 1988, so the oldest entry has the highest id.
        // Evicting by id or by order of insertion would remove a different set.
        g_now = 2000 - id;
        put(*cache, id, 80);
    }
    g_now = 3000;
    StatementTrace trace;
    trace.attach(connection());
    // The total is 12 * 80 = 960, and 100 more makes 1060, over 1024. A whole batch of ten goes
    // although two entries would have been enough, which leaves 960 - 800 + 100 = 260.
    put(*cache, 100, 100);
    trace.detach(connection());
    std::vector<std::string> statements = trace.take();
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "select col1,col2,col4 from cachef where col1>? order by col3 limit 10;"),
              statements.end());
    EXPECT_EQ(m_listener.removed, (std::vector<double>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
    for (int id = 3; id <= 12; ++id) {
        EXPECT_FALSE(exists(*cache, id)) << id;
    }
    EXPECT_TRUE(exists(*cache, 1));
    EXPECT_TRUE(exists(*cache, 100));
    EXPECT_EQ(cache->total(), 260);
    EXPECT_EQ(storedTotal(), 260);
    // The totals row shares the table with the entries, so eviction must neither remove it nor add
    // another.
    EXPECT_EQ(scalar("select count(*) from cachef where col1 = 0;"), 1);
}

TEST_F(FileCacheTest, TotalsRowSurvivesARestart) {
    {
        StatementTrace trace;
        trace.attach(connection());
        auto cache = makeCache(4);
        trace.detach(connection());
        std::vector<std::string> statements = trace.take();
        EXPECT_NE(std::find(statements.begin(), statements.end(), "select col4,rowid from cachef where col1=?;"),
                  statements.end());
        put(*cache, 1, 300);
        put(*cache, 2, 200, 1);
        // Takes 300 off the total of 500 and leaves the 200 bytes stored under id 2, part 1.
        cache->removeEntry(1, 0, 0);
        cache->removeEntry(99, 0, 0);  // unknown: nothing changes
        EXPECT_EQ(cache->total(), 200);
    }
    ASSERT_TRUE(m_database.close());
    Database reopened;
    ASSERT_TRUE(reopened.openInFolder(folderText(m_folder), String(u"PLGN")));
    FileCache cache(reopened, String(u"full"), String(u"txt"));
    // This cache has stored nothing itself, so the 200 below can only come from the totals row.
    cache.setLimit(4);
    EXPECT_EQ(cache.total(), 200);
}

TEST_F(FileCacheTest, StoringTwiceReplacesAndClearResetsTheTotal) {
    auto cache = makeCache(1);
    put(*cache, 5, 100);
    put(*cache, 5, 150);
    // The old 100 is taken off before the new 150 counts; adding both would give 250.
    EXPECT_EQ(cache->total(), 150);
    EXPECT_EQ(scalar("select count(*) from cachef where col1 = 5;"), 1);
    // Evicting the entry later must not take the fresh file with an old row.
    put(*cache, 6, 900);
    EXPECT_EQ(m_listener.removed, (std::vector<double>{5}));
    EXPECT_EQ(cache->total(), 900);

    cache->clear();
    EXPECT_EQ(cache->total(), 0);
    EXPECT_EQ(storedTotal(), 0);
    EXPECT_EQ(scalar("select count(*) from cachef;"), 1);
    EXPECT_FALSE(exists(*cache, 6));
    // This fits only because clear() brought the total back to 0. The list still has its one
    // earlier removal, so clear() did not report entry 6 to the listener.
    put(*cache, 7, 1000);
    EXPECT_EQ(m_listener.removed.size(), 1u);
    EXPECT_EQ(cache->total(), 1000);
}

TEST_F(FileCacheTest, AWriteThatFailsKeepsTheOldEntryAndItsRow) {
    auto cache = makeCache(1);
    put(*cache, 5, 100);
    String folder = settings().storageExtraFolder(u"full");
    // The next write has nowhere to go: not even root can make a folder below a device file.
    settings().setStorageExtraFolder(u"full", String(u"/dev/null/tolvane-cache"));
    std::vector<uint8_t> bytes(150, 'b');
    int32_t length = 150;
    EXPECT_THROW(cache->store(false, 5, 0, bytes.data(), length), Exception);
    // Restored before the checks, because lookups need the real folder to find the old file.
    settings().setStorageExtraFolder(u"full", folder);
    EXPECT_TRUE(exists(*cache, 5));
    EXPECT_EQ(scalar("select col4 from cachef where col1 = 5;"), 100);
    EXPECT_EQ(cache->total(), 100);
    // The old entry can still be evicted, file and all.
    put(*cache, 6, 1000);
    EXPECT_EQ(m_listener.removed, (std::vector<double>{5}));
    EXPECT_FALSE(exists(*cache, 5));
}

TEST_F(FileCacheTest, ACacheFolderThatIsALinkIsRefused) {
    auto cache = makeCache(1);
    put(*cache, 7, 10);
    std::filesystem::path kind(toUtf8(cacheFolderPath(u"full")));
    // The cache path ends with a separator, and parent_path() strips it to give the folder itself,
    // which can then be renamed and replaced by a link.
    kind = kind.parent_path();
    std::filesystem::path elsewhere = freshFolder() / "elsewhere";
    // The link's target really exists, so a store that followed the link would succeed and leave
    // something in it. The empty folder checked below shows that nothing was written there.
    std::filesystem::create_directories(elsewhere / "8");
    std::filesystem::path item = kind / "8";
    std::filesystem::remove_all(item);
    std::filesystem::create_directory_symlink(elsewhere / "8", item);
    std::vector<uint8_t> bytes(10, 'c');
    int32_t length = 10;
    EXPECT_THROW(cache->store(false, 8, 0, bytes.data(), length), Exception);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere / "8"));

    // The kind's own folder as a link is refused the same way.
    std::filesystem::remove(item);
    std::filesystem::path moved = elsewhere / "full";
    std::filesystem::rename(kind, moved);
    std::filesystem::create_directory_symlink(moved, kind);
    length = 10;
    EXPECT_THROW(cache->store(false, 9, 0, bytes.data(), length), Exception);
    EXPECT_FALSE(std::filesystem::exists(moved / "9"));
    // Puts the real folder back in place of the link, so later use of this cache finds an ordinary
    // folder.
    std::filesystem::remove(kind);
    std::filesystem::rename(moved, kind);
}

TEST_F(FileCacheTest, LimitsAreComputedWithoutOverflow) {
    // 4096 KB gives 4194304 bytes. The largest int32_t times 1024 would overflow 32 bits, so the
    // limit is capped at that largest value, and a negative limit becomes 0.
    const std::pair<int32_t, int64_t> cases[] = {
        {4096, 4096 * 1024},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
        {-5, 0},
    };
    for (const auto& [kilobytes, bytes] : cases) {
        FileCache cache(m_database, String(u"thumb"), String(u"jpg"));
        cache.setLimit(kilobytes);
        EXPECT_EQ(cache.limit(), bytes) << kilobytes;
    }
}

}  // namespace
