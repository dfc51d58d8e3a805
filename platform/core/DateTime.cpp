/*
 * Converts between second counts and calendar text. parseIsoDate builds a day number from the date
 * fields, then adds the time and takes off the zone offset. formatDate goes the other way: it
 * shifts the count to the zone, lets breakDown split it into calendar fields and appends the text
 * for the style. The relative styles also need the current day from currentUtcSeconds, which reads
 * the clock held in g_clock.
 */
#include "platform/core/DateTime.h"

#include <atomic>
#include <ctime>

#include "platform/core/StringBuffer.h"
#include "resources/Resources.h"

namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr int LatestText = 2095;
constexpr int MonthNamesText = 2099;
constexpr int WeekdayNamesText = 2100;
constexpr int AmText = 2101;
constexpr int PmText = 2102;

std::atomic<UtcClock> g_clock{nullptr};

// Year 0 is not a leap year here, which agrees with the day count in parseIsoDate, where years 0
// and 1 start 365 days apart.
bool isLeapYear(int64_t year) {
    return year > 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Division in C++ rounds towards zero; this rounds down, so times before 1970 land in the right
// day. Second -1 belongs to day -1, not to day 0.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The calendar fields of one count already shifted to its zone. The day number is kept so that
// formatDate can compare it with today.
struct CivilTime {
    int64_t day;  // days since 1970-01-01
    int64_t year;
    int month;  // 1-12
    int dayOfMonth;
    int weekday;  // 0 = Sunday
    int hour;
    int minute;
};

CivilTime breakDown(int64_t local) {
    CivilTime t{};
    t.day = floorDiv(local, SecondsPerDay);
    // From 0 to 86399 even before 1970, because the day was rounded down.
    const int64_t secondOfDay = local - t.day * SecondsPerDay;
    t.hour = int(secondOfDay / 3600);
    t.minute = int(secondOfDay % 3600 / 60);
    // The remainder is negative for early days: day -5 gives -1, raised to 6, a Saturday.
    const int64_t weekday = (t.day + 4) % 7;  // 1970-01-01 was a Thursday
    t.weekday = int(weekday < 0 ? weekday + 7 : weekday);

    // Days to a proleptic Gregorian date, counting eras of 400 years from March 1st.
    const int64_t z = t.day + 719468;
    // Starting the year in March puts the leap day last, so one formula covers the month lengths.
    // Day 14631 gives era 5, dayOfEra 3614, yearOfEra 9, dayOfYear 327 and shiftedMonth 10: the
    // 22nd of month 1. January and February belong to the next calendar year, hence 2000 + 9 + 1 =
    // 2010.
    const int64_t era = floorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    t.dayOfMonth = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    t.month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
    return t;
}

// Appends piece `index` of a comma-separated resource text.
void appendPiece(StringBuffer& buffer, int id, int index) {
    const resources::StringEntry* entry = resources::findString(id);
    if (entry == nullptr) {
        return;
    }
    int start = 0;
    // Goes one step past the last character so that the end of the text closes the last piece as a
    // comma would. An index beyond the pieces appends nothing.
    for (int i = 0; i <= entry->length; ++i) {
        if (i == entry->length || entry->text[i] == u',') {
            if (index-- == 0) {
                for (int k = start; k < i; ++k) {
                    buffer.append(entry->text[k]);
                }
                return;
            }
            start = i + 1;
        }
    }
}

void appendDate(StringBuffer& buffer, const CivilTime& t) {
    appendPiece(buffer, MonthNamesText, t.month - 1);
    buffer.append(u' ');
    buffer.append(int32_t(t.dayOfMonth));
    const int d = t.dayOfMonth;
    // The days are listed one by one because 11, 12 and 13 take "th" despite their last digit.
    buffer.append(d == 1 || d == 21 || d == 31 ? u"st" : d == 2 || d == 22 ? u"nd" : d == 3 || d == 23 ? u"rd" : u"th");
    buffer.append(u", ");
    buffer.append(int32_t(t.year));
}

void appendTime(StringBuffer& buffer, const CivilTime& t) {
    // Hours 0 and 12 both show as 12; 13 shows as 1.
    buffer.append(int32_t(t.hour % 12 == 0 ? 12 : t.hour % 12));
    buffer.append(u':');
    appendTwoDigits(buffer, t.minute);
    buffer.appendResource(t.hour < 12 ? AmText : PmText);
}

void appendIsoDay(StringBuffer& buffer, const CivilTime& t) {
    // The year goes out in two halves, 2010 as 20 and 10. This needs a year of at most four
    // digits, which formatDate checks before it calls.
    appendTwoDigits(buffer, int(t.year / 100));
    appendTwoDigits(buffer, int(t.year % 100));
    buffer.append(u'-');
    appendTwoDigits(buffer, t.month);
    buffer.append(u'-');
    appendTwoDigits(buffer, t.dayOfMonth);
    buffer.append(u'T');
}

int64_t systemUtcSeconds() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return 0;
    }
    return int64_t(now.tv_sec);
}

}  // namespace

int readDigits(const char* text, int offset, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        value = value * 10 + (text[offset + i] - '0');
    }
    return value;
}

int64_t parseIsoDate(const char* text, int length) {
    if (text == nullptr || length < 0) {
        // With length 0 every field is absent, so a null text gives 1970-01-01, which is 0.
        length = 0;
    }
    auto present = [&](int offset, int count) { return offset + count <= length; };
    auto field = [&](int offset, int count, int absent) {
        return present(offset, count) ? readDigits(text, offset, count) : absent;
    };
    const int64_t year = field(0, 4, 1970);
    // Out-of-range months from malformed text still count only the twelve months there are.
    int month = field(5, 2, 1);
    month = month < 1 ? 1 : month > 12 ? 12 : month;
    // A day beyond its month (or 0) would run into the next month or back into the last one.
    const int monthLength = MonthLengths[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    int day = field(8, 2, 1);
    day = day < 1 ? 1 : day > monthLength ? monthLength : day;

    // Leap days of the earlier years plus 365 days a year, less the constant that makes 1970-01-01
    // day 0: 4 - 19 + 492 + 719050 - 719527 = 0.
    int64_t days = (year - 1) / 400 - (year - 1) / 100 + (year - 1) / 4 + 365 * year - 719527;
    for (int m = 1; m < month; ++m) {
        days += MonthLengths[m - 1] + (m == 2 && isLeapYear(year) ? 1 : 0);
    }
    days += day - 1;
    int64_t seconds = days * SecondsPerDay;
    // A date alone, 10 characters, means midnight UTC.
    if (length < 11) {
        return seconds;
    }
    seconds += int64_t(field(11, 2, 0)) * 3600 + int64_t(field(14, 2, 0)) * 60;
    if (length <= 17) {
        return seconds;
    }
    seconds += field(17, 2, 0);
    // The zone follows the seconds directly or comes after a fraction, whose digits are passed
    // over without rounding.
    int zone = 19;
    if (zone < length && text[zone] == '.') {
        ++zone;
        while (zone < length && text[zone] >= '0' && text[zone] <= '9') {
            ++zone;
        }
    }
    if (zone < length && (text[zone] == '+' || text[zone] == '-')) {
        // The minutes start at zone + 4, past the sign, two digits and a colon. A time east of UTC
        // is ahead of it, so its offset is subtracted: 10:00:00+01:30 loses 5400 seconds and
        // becomes 08:30 UTC.
        const int64_t offset = (int64_t(field(zone + 1, 2, 0)) * 60 + field(zone + 4, 2, 0)) * 60;
        seconds += text[zone] == '+' ? -offset : offset;
    }
    return seconds;
}

int64_t currentUtcSeconds(bool fullTime) {
    // Loaded once, so the null test and the call use the same pointer even if setUtcClock runs in
    // between.
    const UtcClock clock = g_clock.load(std::memory_order_acquire);
    const int64_t now = clock != nullptr ? clock() : systemUtcSeconds();
    return fullTime ? now : floorDiv(now, SecondsPerDay) * SecondsPerDay;
}

void setUtcClock(UtcClock clock) {
    g_clock.store(clock, std::memory_order_release);
}

void appendTwoDigits(StringBuffer& buffer, int n) {
    buffer.append(char16_t(u'0' + n / 10));
    buffer.append(char16_t(u'0' + n % 10));
}

void formatDate(int64_t seconds, int zoneMinutes, int style, StringBuffer& buffer) {
    if (style < DateStyleDate || style > DateStyleRelativeTime) {
        return;
    }
    // From here on the shifted count is broken down as if it were UTC.
    const int64_t local = seconds + int64_t(zoneMinutes) * 60;
    const CivilTime t = breakDown(local);
    if (t.year < 1601 || t.year > 9999) {
        return;
    }
    switch (style) {
    case DateStyleIsoLocal:
        appendIsoDay(buffer, t);
        appendTwoDigits(buffer, t.hour);
        buffer.append(u':');
        appendTwoDigits(buffer, t.minute);
        // CivilTime holds no seconds, so this form ends in zero seconds for any time.
        buffer.append(u":00");
        return;
    case DateStyleIsoDay:
        appendIsoDay(buffer, t);
        buffer.append(u"00:00:00Z");
        return;
    case DateStyleTime:
        appendTime(buffer, t);
        return;
    case DateStyleDate:
        appendDate(buffer, t);
        return;
    default:
        break;
    }
    // Calendar days between the time and now, both seen at the zone: 0 is the current day.
    const int64_t today = floorDiv(currentUtcSeconds(true) + int64_t(zoneMinutes) * 60, SecondsPerDay);
    // Midnights are counted, not spans of 24 hours: 23:50 seen at 00:10 the next day gives 1 and
    // so shows the weekday name.
    const int64_t days = today - t.day;
    if (days == 0) {
        buffer.appendResource(LatestText);
    } else if (days < 7) {
        appendPiece(buffer, WeekdayNamesText, t.weekday);
    } else {
        appendDate(buffer, t);
    }
    if (style == DateStyleRelativeTime) {
        buffer.append(u", ");
        appendTime(buffer, t);
    }
}
