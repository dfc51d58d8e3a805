// A writer killed at any moment leaves a database that opens, passes SQLite's integrity check
// and holds every row whose commit had returned.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "data/store/DatabaseTable.h"
#include "data/store/Transaction.h"
#include "tests/data/store/StoreFixture.h"

using namespace storetest;

namespace {

PlainTable rowsTable() {
    return PlainTable(u"rows", {ColumnInt64, ColumnText}, {{{0}, true}}, true);
}

// The child: writes batches of rows for ever and reports the last id of each batch whose
// commit returned 0.
[[noreturn]] void writeUntilKilled(const String& folder, int64_t firstId, int reportFd, unsigned seed) {
    Database database;
    if (!database.openInFolder(folder, String(u"PLGN"))) {
        _exit(2);
    }
    PlainTable table = rowsTable();
    if (!DatabaseTable(database).createTable(table)) {
        _exit(3);
    }
    std::minstd_rand random(seed);
    std::u16string payload(300, u'x');
    int64_t id = firstId;
    for (;;) {
        int batch = 1 + static_cast<int>(random() % 20);
        Transaction transaction(database);
        for (int i = 0; i < batch; ++i, ++id) {
            PlainRecord row(table);
            row.at(0).integer = id;
            row.at(1).text = payload;
            if (DatabaseTable(database).addRecord(table, row, false) != 0) {
                _exit(4);
            }
        }
        if (transaction.commit() == 0) {
            int64_t last = id - 1;
            if (write(reportFd, &last, sizeof last) != sizeof last) {
                _exit(5);
            }
        }
    }
}

// Reads one report; false at the end of the pipe or when none came within five seconds.
bool readReport(int fd, int64_t& value) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 5000) <= 0) {
            return false;
        }
        ssize_t n = read(fd, bytes + got, sizeof value - got);
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST(CrashSafetyTest, KilledWriterLeavesEveryCommittedRow) {
    std::filesystem::path folder = freshFolder();
    String folderName = folderText(folder);
    unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int64_t committed = 0;  // every id up to this one was reported committed

    for (int round = 0; round < 6; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            writeUntilKilled(folderName, committed + 1, pipeFds[1], static_cast<unsigned>(random()));
        }
        close(pipeFds[1]);

        int reports = 1 + static_cast<int>(random() % 60);
        int64_t last = committed;
        for (int i = 0; i < reports; ++i) {
            ASSERT_TRUE(readReport(pipeFds[0], last)) << "the writer stopped reporting";
        }
        // Lands the kill somewhere inside a later batch.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended with " << status;
        // Reports written before the kill are commits that returned, too.
        int64_t more = 0;
        while (readReport(pipeFds[0], more)) {
            last = more;
        }
        close(pipeFds[0]);

        Database database;
        ASSERT_TRUE(database.openInFolder(folderName, String(u"PLGN"))) << toUtf8(database.lastError());
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(database.handle(), "pragma integrity_check;", -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok");
        sqlite3_finalize(statement);

        ASSERT_EQ(sqlite3_prepare_v2(database.handle(),
                                     "select count(*) from rows where col1 <= ?;",
                                     -1, &statement, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int64(statement, 1, last);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(statement, 0), last) << "round " << round;
        sqlite3_finalize(statement);

        // The row counter moved with the rows it counts; the next writer goes on after the
        // highest row present, committed and reported or not.
        PlainTable table = rowsTable();
        int counted = -1;
        ASSERT_EQ(DatabaseTable(database).count(&counted, table, nullptr, nullptr, 0, nullptr, nullptr), 0);
        int64_t present = 0;
        ASSERT_EQ(sqlite3_prepare_v2(database.handle(), "select count(*), max(col1) from rows;", -1, &statement,
                                     nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        present = sqlite3_column_int64(statement, 0);
        committed = sqlite3_column_int64(statement, 1);
        sqlite3_finalize(statement);
        EXPECT_EQ(counted, present);
        EXPECT_EQ(present, committed);
        ASSERT_GE(committed, last);
    }
}

}  // namespace
