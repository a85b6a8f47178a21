/*
 * Converts between calendar dates, GPS weeks and UTC time of day with integer arithmetic. Dates
 * pass through a day count in 400-year eras of 146097 days, whose years start in March so that a
 * leap day comes last. The leap-second lookup builds on that count; the week functions and the
 * time text stand alone.
 */
#include "decoder/core/gps_calendar.h"

#include <cstdio>
#include <ctime>

namespace sarnel {

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Carry a month outside 1..12 into the year first.
    y += floorDiv(m - 1, 12);
    // Must follow the year's carry, which needs the original month: month 13 becomes January of
    // the next year, month 0 December of the year before.
    m = floorMod(m - 1, 12) + 1;
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = (m + 9) % 12;
    // Days since 1 March; January is mp 10, so 6 January gives 306 + 5 = 311.
    const int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
const int64_t kGpsEpochDays = daysFromCivil(1980, 1, 6);
}  // namespace

int64_t daysSinceGpsEpoch(int64_t year, int64_t month, int64_t day) {
    return daysFromCivil(year, month, day) - kGpsEpochDays;
}

void civilFromGpsDays(int64_t days, int& year, unsigned& month, unsigned& day) {
    const int64_t z = days + kGpsEpochDays + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Removes the leap days from doe before dividing by 365, which inverts the sum in
    // daysFromCivil.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int32_t gpsLeapSecondsAt(uint32_t week, uint32_t towMs) {
    struct Step {
        int year;
        int month;
        int32_t leapSeconds;  // in force from 00:00 UTC of the first of the month
    };
    static constexpr Step kSteps[] = {{1999, 1, 13}, {2006, 1, 14}, {2009, 1, 15},
                                      {2012, 7, 16}, {2015, 7, 17}, {2017, 1, 18}};
    const int64_t gpsSeconds = int64_t{week} * 604800 + towMs / 1000;
    int32_t leap = 12;
    for (const Step& s : kSteps) {
        // The step's UTC midnight in GPS seconds: UTC plus the new difference.
        const int64_t at = daysSinceGpsEpoch(s.year, s.month, 1) * 86400 + s.leapSeconds;
        // Relies on kSteps being in ascending order. In week 1930, 17999 ms still gives 17 and
        // 18000 ms gives 18.
        if (gpsSeconds < at) break;
        leap = s.leapSeconds;
    }
    return leap;
}

uint32_t presentGpsWeekBySystemClock() {
    constexpr int64_t kGpsEpochUnixSeconds = 315964800;  // 1980-01-06 00:00:00 UTC
    const int64_t seconds = static_cast<int64_t>(std::time(nullptr)) - kGpsEpochUnixSeconds;
    return seconds < 0 ? 0u : static_cast<uint32_t>(seconds / 604800);
}

uint32_t weekInEraOf1024(uint32_t sentWeek, uint32_t presentWeek) {
    const uint32_t week = sentWeek & 1023u;
    // Also keeps the unsigned subtraction below from wrapping. Sent 200 with present week 2300
    // gives 200 + 2 * 1024 = 2248.
    if (week > presentWeek) return week;
    return week + (presentWeek - week) / 1024u * 1024u;
}

void towToHmsString(uint32_t tow, int32_t leapSeconds, char* text, size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    if (tow > 604800000u) return;
    int64_t t = int64_t{tow} - int64_t{leapSeconds} * 1000;
    // Borrows a day: 5000 ms less 18 s is -13000, which becomes "235947.000".
    if (t < 0) t += 86400000;
    std::snprintf(text, size, "%02d%02d%02d.%03d", static_cast<int>((t / 3600000) % 24),
                  static_cast<int>((t % 3600000) / 60000), static_cast<int>((t % 60000) / 1000),
                  static_cast<int>(t % 1000));
}

}  // namespace sarnel
