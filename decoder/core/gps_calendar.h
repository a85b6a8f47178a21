// Calendar arithmetic of the clock: days from the GPS epoch (6 January 1980)
// in the Gregorian calendar, and the UTC time-of-day text of a time of week.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sarnel {

inline int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
inline int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Days from 1980-01-06 to the date (any integers; month and day outside their
// ranges are carried arithmetically, nothing is looked up by them).
int64_t daysSinceGpsEpoch(int64_t year, int64_t month, int64_t day);
// The date of a day number counted from 1980-01-06.
void civilFromGpsDays(int64_t days, int& year, unsigned& month, unsigned& day);

// GPS - UTC in seconds in force at a GPS time (week, time of week in
// milliseconds), from the leap seconds inserted since 1999: 13 from 1999-01-01,
// 14 from 2006-01-01, 15 from 2009-01-01, 16 from 2012-07-01, 17 from
// 2015-07-01, 18 from 2017-01-01 (12 before 1999).
int32_t gpsLeapSecondsAt(uint32_t week, uint32_t towMs);

// GPS week of the present date by the system clock (UTC taken as GPS time: the
// seconds between them never matter to a week count used for dating).
uint32_t presentGpsWeekBySystemClock();

// A week sent modulo 1024 (GPS and QZSS ephemerides) placed in its era: the
// latest week congruent to it that does not begin after the present week; the
// sent value itself when even that lies after the present week.
uint32_t weekInEraOf1024(uint32_t sentWeek, uint32_t presentWeek);

// "hhmmss.sss" of the UTC time of day of a GPS time of week; empty when the time
// of week is above 604,800,000.
void towToHmsString(uint32_t tow, int32_t leapSeconds, char* text, size_t size);

}  // namespace sarnel
