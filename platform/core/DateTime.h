#pragma once
// Times as seconds since 1970-01-01 00:00 UTC: the server's ISO-8601 texts read into that form,
// the current time, and a time written in the two ISO forms sent back to the servers or the four
// reader-facing forms. Local times come from pure calendar arithmetic at a zone offset the caller
// passes (minutes east of UTC); no time zone database, locale or strftime is involved.
#include <cstdint>

class StringBuffer;

// Styles of formatDate.
constexpr int DateStyleDate = 0;          // Jan 22nd, 2010
constexpr int DateStyleTime = 1;          // 9:05am
constexpr int DateStyleIsoLocal = 2;      // 2010-01-22T10:05:00
constexpr int DateStyleIsoDay = 3;        // 2010-01-22T00:00:00Z
constexpr int DateStyleRelative = 4;      // Latest, a weekday name or the date
constexpr int DateStyleRelativeTime = 5;  // the same, then ", " and the time

// YYYY-MM-DDThh:mm:ss[.fraction][Z|+hh:mm|-hh:mm], read up to length bytes; a field that does
// not lie wholly within the text counts as absent (month and day 1, the others 0).
int64_t parseIsoDate(const char* text, int length);

// The current UTC time; with fullTime false, midnight UTC of the current day. 0 when the clock
// cannot be read.
int64_t currentUtcSeconds(bool fullTime);

// Appends the text of the style (0-5) for the time at the zone; any other style, or a time
// outside the years 1601-9999, appends nothing.
void formatDate(int64_t seconds, int zoneMinutes, int style, StringBuffer& buffer);

// n (0-99) as two digits.
void appendTwoDigits(StringBuffer& buffer, int n);

// count characters from offset read as decimal digits (each character minus '0' times its power
// of ten; the characters are not tested). The caller keeps the range within the text.
int readDigits(const char* text, int offset, int count);

// Replaces the clock behind currentUtcSeconds (full UTC seconds); null restores the system clock.
using UtcClock = int64_t (*)();
void setUtcClock(UtcClock clock);
