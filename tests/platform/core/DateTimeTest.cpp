/*
 * Checks ISO date parsing, the display styles and the replaceable UTC clock. Times are seconds
 * since 1970 in UTC, and a zone is an offset in minutes that is applied only when formatting. The
 * relative styles also depend on the current time, so those tests install a fixed clock through
 * the fixture, which puts the real one back after each test. Many expected values are built with
 * the parser itself, so a parser fault can show up in the formatting tests too.
 */
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>

#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"

namespace {

// Each text is parsed from a heap block of exactly its length, so reading past it is caught.
int64_t parse(const std::string& text) {
    std::unique_ptr<char[]> exact(new char[text.size() == 0 ? 1 : text.size()]);
    // No terminating zero is copied; the parser has to stop by the length alone.
    std::memcpy(exact.get(), text.data(), text.size());
    return parseIsoDate(exact.get(), int(text.size()));
}

std::string format(int64_t seconds, int zone, int style) {
    StringBuffer buffer;
    formatDate(seconds, zone, style, buffer);
    return toUtf8(buffer.toString());
}

// The clock hook takes a plain function without arguments, so the time it reports has to sit in a
// global.
int64_t g_now = 0;
int64_t fixedNow() { return g_now; }

class DateTimeTest : public ::testing::Test {
protected:
    // The clock is shared by the whole process; without this a fixed time would leak into later
    // tests.
    void TearDown() override { setUtcClock(nullptr); }
    static void setNow(int64_t now) {
        g_now = now;
        setUtcClock(fixedNow);
    }
};

// An offset is subtracted to reach UTC: 10:00 at +05:00 is 05:00, and 10:00 at -01:30 is 11:30.
// Fractions of a second are dropped, but an offset after them still counts. Missing fields take
// their lowest value, so "2010" is January 1st at midnight. The March 1st rows cover the century
// rule: 2000 has a February 29th, 1900 does not.
TEST_F(DateTimeTest, ParsesIsoTexts) {
    const struct {
        const char* text;
        int64_t expected;
    } rows[] = {
        {"1970-01-01", 0},
        {"2010-01-01", 1262304000},
        {"2000-03-01T00:00:00", 951868800},
        {"1900-03-01", -2203891200},
        {"2010-01-22T10:00:00+05:00", 1264136400},
        {"2010-01-22T05:00:00Z", 1264136400},
        {"2010-01-22T10:00:00-01:30", 1264159800},
        {"2010-01-22T10:00:00.999", 1264154400},
        {"2010-01-22T10:00:00", 1264154400},
        {"2010-01-22T10:00:00.5+05:00", 1264136400},
        {"2010-01-22T10:00:00.123456Z", 1264154400},
        {"2010-01-22T10:05", 1264154700},
        {"2010-01-22T10:05:0", 1264154700},
        {"2010-01-22T10", 1264154400},
        {"2010-01", 1262304000},
        {"2010", 1262304000},
        {"", 0},
        {"2010-01-22T10:00:00+05", 1264136400},
        {"2010-99-01", 1291161600},  // a month past December counts as December
        // A day past its month is the month's last day, not one in the next month.
        {"2010-01-99", 1264896000},
        {"2010-02-30", 1267315200},
        {"2012-02-30", 1330473600},  // a leap year's February has 29
        {"2010-04-31", 1272585600},
        {"2010-01-00", 1262304000},  // day 0 is the first, not the last of December
    };
    for (const auto& row : rows) {
        EXPECT_EQ(parse(row.text), row.expected) << row.text;
    }
}

TEST_F(DateTimeTest, EveryPrefixOfATextStaysWithinIt) {
    const std::string full = "2010-01-22T10:05:07.25+05:30";
    const int64_t midnight = parse("2010-01-22");
    for (size_t n = 0; n <= full.size(); ++n) {
        const int64_t value = parse(full.substr(0, n));
        // Prefixes of 10 to 21 characters hold the whole date but no offset yet, so the value must
        // fall within that day. For the others it is enough that the parser stays inside its
        // block.
        if (n >= 10 && n < 22) {
            EXPECT_GE(value, midnight) << n;
            EXPECT_LT(value, midnight + 86400) << n;
        }
    }
    // 10:05:07 less 5:30 is 04:35:07, and the .25 is dropped.
    EXPECT_EQ(parse(full), parse("2010-01-22T04:35:07Z"));
}

TEST_F(DateTimeTest, FormatsTheFixedStyles) {
    const int64_t t = 1264154700;  // 2010-01-22 10:05 UTC
    EXPECT_EQ(format(t, 0, DateStyleIsoLocal), "2010-01-22T10:05:00");
    // The seconds are cut to 00, not rounded up to the next minute.
    EXPECT_EQ(format(t + 59, 0, DateStyleIsoLocal), "2010-01-22T10:05:00");
    EXPECT_EQ(format(t, 330, DateStyleIsoLocal), "2010-01-22T15:35:00");
    // 660 minutes before 10:05 is 23:05 on the 21st, so the day is taken after the zone is
    // applied.
    EXPECT_EQ(format(t, -660, DateStyleIsoDay), "2010-01-21T00:00:00Z");
    EXPECT_EQ(format(0, 0, DateStyleIsoLocal), "1970-01-01T00:00:00");
    EXPECT_EQ(format(0, 0, DateStyleIsoDay), "1970-01-01T00:00:00Z");
    EXPECT_EQ(format(t, 0, DateStyleDate), "Jan 22nd, 2010");
    EXPECT_EQ(format(t, 0, DateStyleTime), "10:05am");
    // Hour 0 is shown as 12am and hour 12 as 12pm.
    EXPECT_EQ(format(parse("2010-06-01T00:07:00"), 0, DateStyleTime), "12:07am");
    EXPECT_EQ(format(parse("2010-06-01T12:00:00"), 0, DateStyleTime), "12:00pm");
    EXPECT_EQ(format(parse("2010-06-01T21:09:00"), 0, DateStyleTime), "9:09pm");
    EXPECT_EQ(format(parse("2010-09-05"), 0, DateStyleDate), "Sept 5th, 2010");
    // A style number outside the known ones appends nothing.
    EXPECT_EQ(format(t, 0, 6), "");
    EXPECT_EQ(format(t, 0, -1), "");
    // This is one second before the start of 1601, and it gives empty text rather than a date.
    EXPECT_EQ(format(-11644473601, 0, DateStyleDate), "");
}

TEST_F(DateTimeTest, DaySuffixes) {
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21, 22, 23 and 31 go back to the
    // usual endings.
    const struct {
        int day;
        const char* text;
    } rows[] = {{1, "Mar 1st, 2011"},   {2, "Mar 2nd, 2011"},   {3, "Mar 3rd, 2011"},   {4, "Mar 4th, 2011"},
                {11, "Mar 11th, 2011"}, {12, "Mar 12th, 2011"}, {13, "Mar 13th, 2011"}, {21, "Mar 21st, 2011"},
                {22, "Mar 22nd, 2011"}, {23, "Mar 23rd, 2011"}, {31, "Mar 31st, 2011"}};
    for (const auto& row : rows) {
        const int64_t t = parse("2011-03-01") + int64_t(row.day - 1) * 86400;
        EXPECT_EQ(format(t, 0, DateStyleDate), row.text);
    }
}

TEST_F(DateTimeTest, IsoLocalTextReadsBackAsTimegm) {
    std::mt19937_64 random(41);
    for (int i = 0; i < 5000; ++i) {
        // The range runs from 1906 to 2160, so times before 1970 are covered as well. The fixed
        // seed repeats the same values in every run.
        const int64_t t = int64_t(random() % 8000000000ull) - 2000000000;
        const std::string text = format(t, 0, DateStyleIsoLocal);
        std::tm parts{};
        ASSERT_NE(strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &parts), nullptr) << text;
        // The C library reads the same text independently, so a mistake shared by the formatter
        // and the parser can't cancel out.
        EXPECT_EQ(parse(text), int64_t(timegm(&parts))) << text;
        // The text has no seconds, so it reads back as the start of its minute. The double
        // remainder rounds down for negative times too: for t = -1 it is 59, which gives -60.
        EXPECT_EQ(parse(text), t - ((t % 60) + 60) % 60) << text;
    }
}

// Now is 00:05 local on Friday 2010-01-22 at each zone; times around local midnights.
TEST_F(DateTimeTest, RelativeStylesCountCalendarDaysAtTheZone) {
    for (int zone : {-300, 0, 330}) {
        SCOPED_TRACE(zone);
        // Local midnight comes earlier in UTC for zones east of it: at 330 it is 18:30 UTC on the
        // 21st.
        const int64_t localMidnight = parse("2010-01-22") - int64_t(zone) * 60;
        setNow(localMidnight + 5 * 60);
        EXPECT_EQ(format(localMidnight + 60, zone, DateStyleRelative), "Latest");
        EXPECT_EQ(format(localMidnight, zone, DateStyleRelativeTime), "Latest, 12:00am");
        // Only 15 minutes have passed since then, but midnight lies between, so it is already
        // named by its weekday.
        EXPECT_EQ(format(localMidnight - 10 * 60, zone, DateStyleRelative), "Thursday");
        EXPECT_EQ(format(localMidnight - 10 * 60, zone, DateStyleRelativeTime), "Thursday, 11:50pm");
        // Six days back is the limit for weekday names. One second earlier is Friday the 15th,
        // whose name would be the same as today's, so the full date is shown instead.
        EXPECT_EQ(format(localMidnight - 6 * 86400, zone, DateStyleRelative), "Saturday");
        EXPECT_EQ(format(localMidnight - 6 * 86400 - 1, zone, DateStyleRelative), "Jan 15th, 2010");
        EXPECT_EQ(format(localMidnight - 7 * 86400 + 3600, zone, DateStyleRelativeTime), "Jan 15th, 2010, 1:00am");
        setNow(localMidnight + 86400 - 1);  // 23:59:59 local
        // Almost 24 hours old but still the same calendar day, so the elapsed time alone does not
        // decide.
        EXPECT_EQ(format(localMidnight, zone, DateStyleRelative), "Latest");
        EXPECT_EQ(format(localMidnight - 1, zone, DateStyleRelative), "Thursday");
    }
}

TEST_F(DateTimeTest, CurrentTimeAndMidnight) {
    setNow(1264154700);
    EXPECT_EQ(currentUtcSeconds(true), 1264154700);
    // With false the time of day is removed: 10:05 is 36300 seconds, and 1264154700 - 36300 =
    // 1264118400.
    EXPECT_EQ(currentUtcSeconds(false), 1264118400);
    setUtcClock(nullptr);
    const int64_t midnight = currentUtcSeconds(false);
    EXPECT_EQ(midnight % 86400, 0);
    // The fixed time is below this bound, so passing shows that the system clock is back in use.
    EXPECT_GT(currentUtcSeconds(true), 1600000000);
    // The clock is read twice, and the day may change in between; the 5 seconds allow for that.
    EXPECT_LE(currentUtcSeconds(true) - midnight, 86400 + 5);
}

TEST_F(DateTimeTest, DigitHelpers) {
    // The arguments after the text are the start position and the number of digits, so the "x" is
    // skipped.
    EXPECT_EQ(readDigits("x2010", 1, 4), 2010);
    EXPECT_EQ(readDigits("07", 0, 2), 7);
    StringBuffer buffer;
    appendTwoDigits(buffer, 7);
    appendTwoDigits(buffer, 42);
    EXPECT_EQ(toUtf8(buffer.toString()), "0742");
}

}  // namespace
