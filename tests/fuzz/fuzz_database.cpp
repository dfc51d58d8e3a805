// The database file is read back from disk, where a crash, a full card or a bad sector may have
// damaged it: opening any bytes as the database and reading it the way the reader starts (the
// server state, both directories, every headline list, the saved tasks) must end in results or
// SQLite errors, never in a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/engine/EngineTask.h"
#include "data/engine/TaskTable.h"
#include "data/store/ArticleListCache.h"
#include "data/store/ArticleTable.h"
#include "data/store/BookmarkTable.h"
#include "data/store/Database.h"
#include "data/store/SettingsTable.h"
#include "platform/core/Utf8.h"

namespace {

const std::string& folder() {
    static const std::string* path = [] {
        std::string made = "/tmp/fuzz-database-XXXXXX";
        if (mkdtemp(made.data()) == nullptr) {
            std::abort();
        }
        setenv("XDG_DATA_HOME", made.c_str(), 1);
        setenv("XDG_CONFIG_HOME", made.c_str(), 1);
        return new std::string(made + "/");
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string& root = folder();
    for (const char* suffix : {"PLGN.db-journal", "PLGN.db-wal", "PLGN.db-shm"}) {
        std::remove((root + suffix).c_str());
    }
    std::FILE* file = std::fopen((root + "PLGN.db").c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    {
        Database database;
        if (database.openInFolder(fromUtf8(root), String(u"PLGN"))) {
            SettingsTable state(database);
            state.load();
            ArticleTable articles(database);
            BookmarkTable directory(BookmarkTable::UserDirectory, database, &articles);
            BookmarkTable browse(BookmarkTable::BrowseDirectory, database, nullptr);
            directory.loadAll();
            browse.loadAll();
            ArticleListCache::instance().reloadAll(database);
            TaskTable tasks(database);
            std::vector<std::unique_ptr<EngineTask>> rows;
            tasks.readRows(0, rows);
            int count = 0;
            tasks.rowCount(count);
        }
        database.close();
    }
    return 0;
}
