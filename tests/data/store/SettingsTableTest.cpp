// The server-state row: a new database, bit-exact tokens, time zone texts, and a save that
// neither loses the old row nor trips over an open cursor.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <vector>

#include "data/store/Query.h"
#include "data/store/SettingsTable.h"
#include "tests/data/store/StoreFixture.h"

using namespace storetest;

namespace {

using SettingsTableTest = StoreTest;

TEST_F(SettingsTableTest, NewDatabaseLoadsAZeroRow) {
    SettingsTable settings(m_database);
    EXPECT_TRUE(settings.load());
    EXPECT_EQ(settings.dataVersion(), 0);
    EXPECT_EQ(settings.token(), 0);
    EXPECT_EQ(settings.browseToken(), 0);
    EXPECT_TRUE(settings.deviceText().isEmpty());
}

TEST_F(SettingsTableTest, RowSurvivesSaveAndLoadWithTokensBitExact) {
    // Several of these would not survive a detour through a floating-point number: 2^53 + 1 is the
    // first whole number a double cannot hold, and SQLite stores a bound NaN as NULL. The loop
    // saves the complement of each value too, so 0 brings -1 with it.
    const int64_t tokens[] = {
        1,
        (int64_t{1} << 53) + 1,
        0x4340000000000001,         // reads as a whole-numbered double
        0x7FEFFFFFFFFFFFFF,         // the largest finite double
        -((int64_t{1} << 53) + 1),  // a negative double
        std::numeric_limits<int64_t>::min() + 1,
        -1,                                   // a NaN when read as a double
        std::numeric_limits<int64_t>::max(),  // a NaN too
        std::numeric_limits<int64_t>::min(),  // negative zero
        0,
    };
    for (int64_t token : tokens) {
        {
            // The inner scope ends the saving object before another one loads, so the checks read
            // what the database holds, not what memory kept.
            SettingsTable settings(m_database);
            settings.setDataVersion(SettingsTable::CurrentDataVersion);
            settings.setToken(token);
            settings.setBrowseToken(~token);
            settings.setTimeZone(-330);
            settings.setDeviceText(String(u"dev \u00e9"));
            settings.setLatestVersion(261);
            ASSERT_EQ(settings.save(), 0) << toUtf8(m_database.lastError());
        }
        SettingsTable loaded(m_database);
        ASSERT_TRUE(loaded.load());
        EXPECT_EQ(loaded.token(), token) << std::hex << token;
        EXPECT_EQ(loaded.browseToken(), ~token) << std::hex << token;
        // The plain 12 pins CurrentDataVersion, so changing that constant fails here until this
        // number is changed too.
        EXPECT_EQ(loaded.dataVersion(), 12);
        EXPECT_EQ(loaded.timeZone(), -330);
        EXPECT_TRUE(loaded.deviceText().equals(u"dev \u00e9"));
        EXPECT_EQ(loaded.latestVersion(), 261);
        // Ten rounds of saving still leave one row, because a save replaces the former one.
        EXPECT_EQ(scalar("select count(*) from Settings;"), 1);
    }
}

TEST_F(SettingsTableTest, TimeZoneTexts) {
    // The last two digits are minutes and those before them hours, with the sign over both:
    // "-0530" is -(5 * 60 + 30) = -330, and "-30" has no hours at all. An empty text counts as 0.
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"-500", -300}, {u"-0530", -330}, {u"0", 0}, {u"530", 330}, {u"-30", -30}, {u"", 0},
    };
    for (const auto& [text, minutes] : cases) {
        EXPECT_EQ(SettingsTable::timeZoneMinutes(String(text)), minutes) << toUtf8(String(text));
    }
}

TEST_F(SettingsTableTest, ReplyAttributesGoToTheirColumnsAndAreStored) {
    SettingsTable settings(m_database);
    // The attribute "other" matches none of the fields checked below, and its presence must not
    // make the call fail.
    const std::vector<String> names{String(u"token"), String(u"tz"), String(u"v"), String(u"dev"), String(u"other")};
    const std::vector<String> values{String(u"9007199254740993"), String(u"-0530"), String(u"262"), String(u"x"),
                                     String(u"1")};
    ASSERT_EQ(settings.applyReplyAttributes(names, values, false), 0);
    // With true, the same name "token" goes to the browse token and the first token keeps its
    // value. The fields this reply does not mention keep theirs as well.
    ASSERT_EQ(settings.applyReplyAttributes({String(u"token")}, {String(u"77")}, true), 0);
    SettingsTable loaded(m_database);
    ASSERT_TRUE(loaded.load());
    for (const SettingsTable* row : {&settings, &loaded}) {
        EXPECT_EQ(row->token(), 9007199254740993);
        EXPECT_EQ(row->browseToken(), 77);
        EXPECT_EQ(row->timeZone(), -330);
        EXPECT_EQ(row->latestVersion(), 262);
        EXPECT_TRUE(row->deviceText().equals(u"x"));
    }
}

TEST_F(SettingsTableTest, ReplyAttributesThatCannotBeStoredLeaveTheRowInMemory) {
    SettingsTable settings(m_database);
    settings.setToken(5);
    ASSERT_EQ(settings.save(), 0);
    // The trigger makes every insert into Settings fail while the table stays readable, so the
    // later load can show what was kept.
    exec("create trigger refuse before insert on Settings begin select raise(abort, 'refused'); end;");

    EXPECT_NE(settings.applyReplyAttributes({String(u"token"), String(u"v")}, {String(u"6"), String(u"300")}, false),
              0);
    // The new values must not stay in memory when storing fails: the token is still 5, and
    // latestVersion, never set before, is 0.
    EXPECT_EQ(settings.token(), 5);
    EXPECT_EQ(settings.latestVersion(), 0);
    SettingsTable loaded(m_database);
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(loaded.token(), 5);
}

TEST_F(SettingsTableTest, SaveSucceedsWhileAQueryIsOpen) {
    SettingsTable settings(m_database);
    settings.setToken(1);
    ASSERT_EQ(settings.save(), 0);
    Query query(m_database);
    const int columns[] = {0};
    // SettingsTable serves as the table definition of the query too, so this cursor stands on the
    // very table that save rewrites.
    ASSERT_TRUE(query.open(settings, columns, 1));

    settings.setToken(2);
    EXPECT_EQ(settings.save(), 0) << toUtf8(m_database.lastError());
    SettingsTable loaded(m_database);
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(loaded.token(), 2);
}

TEST_F(SettingsTableTest, FailedInsertKeepsTheOldRow) {
    SettingsTable settings(m_database);
    settings.setToken(5);
    ASSERT_EQ(settings.save(), 0);
    exec("create trigger refuse before insert on Settings begin select raise(abort, 'refused'); end;");

    settings.setToken(6);
    // The abort raised by the trigger surfaces as SQLITE_CONSTRAINT, and the store adds the table
    // name to the trigger's text.
    EXPECT_EQ(settings.save(), SQLITE_CONSTRAINT);
    EXPECT_EQ(toUtf8(m_database.lastError()), "refused (Settings)");
    SettingsTable loaded(m_database);
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(loaded.token(), 5);
    EXPECT_EQ(scalar("select count(*) from Settings;"), 1);
}

TEST_F(SettingsTableTest, LoadReportsAnSqlError) {
    SettingsTable settings(m_database);
    exec("drop table Settings;");
    EXPECT_FALSE(settings.load());
    EXPECT_EQ(settings.dataVersion(), 0);
}

}  // namespace
