// Dating helpers of the clock: the present GPS week by the system clock and
// the era of a week sent modulo 1024.
#include "decoder/core/gps_calendar.h"

#include <gtest/gtest.h>

#include <ctime>

namespace sarnel {
namespace {

TEST(GpsCalendar, WeekSentModulo1024TakesTheLatestEraNotAfterThePresent) {
    struct Case {
        uint32_t sent;
        uint32_t present;
        uint32_t week;
    };
    const Case cases[] = {
        {686, 2400, 1710},   // a 2012 ephemeris decoded in 2026
        {686, 1710, 1710},   // the present week itself
        {686, 1709, 686},    // one week before: the era before
        {686, 2733, 1710},   // the last week before the next era's
        {686, 2734, 2734},   // the next era's own week
        {0, 2048, 2048},     {1023, 2047, 2047}, {1023, 2046, 1023},
        {5, 3, 5},           // nothing congruent lies before the present: the sent week
        {1710, 2400, 1710},  // only the low ten bits count
    };
    for (const Case& c : cases)
        EXPECT_EQ(weekInEraOf1024(c.sent, c.present), c.week) << c.sent << " at " << c.present;
}

TEST(GpsCalendar, PresentWeekFollowsTheSystemClock) {
    // The week of the system's own date by the calendar, whole days apart.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int64_t days = daysSinceGpsEpoch(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    const uint32_t week = presentGpsWeekBySystemClock();
    // A midnight at the week's end may fall between the two readings.
    EXPECT_TRUE(week == days / 7 || week == days / 7 + 1) << week << " vs day " << days;
    EXPECT_GE(week, 2390u);  // not before November 2025, when this was written
}

}  // namespace
}  // namespace sarnel
