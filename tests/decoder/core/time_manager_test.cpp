// The clock: conversions, leap seconds, text getters and the update rules.
#include <cstring>
#include <gtest/gtest.h>

#include "decoder/include/sarnel.h"

namespace {

// Exercises TimeManager, which holds a GPS week and time of week, a UTC calendar time, a
// time-of-day text and the leap seconds between the two scales. The tests set one of these and
// check what is derived for the others, with unknown fields given as all-ones values such as 0xFF
// or 0xFFFF. Most expected numbers rest on GPS being 18 s ahead of UTC, so UTC midnight lies at
// 18000 ms of the GPS day. Each test starts with its own object, because the updates build on the
// time already known.
UTCTIME utc(uint16_t y, uint8_t mo, uint8_t d, uint8_t h, uint8_t mi, uint8_t s, uint16_t ms) {
    UTCTIME t{};
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.millisecond = ms;
    return t;
}

std::string hms(TimeManager& c) {
    // The getter receives no size, so the buffer must have at least SARNEL_MIN_TIME_TEXT_BYTES.
    char text[SARNEL_MIN_TIME_TEXT_BYTES];
    c.getHMSStr(text);
    return text;
}

std::string gpstStr(TimeManager& c) {
    char text[SARNEL_MIN_TIME_TEXT_BYTES];
    c.getGPSTStr(text);
    return text;
}

// Unknown values are all ones in the fields and empty in the texts, which is why the GPS text is
// just its two commas. The leap seconds start at 18 and not as unknown, so conversions work before
// any input.
TEST(TimeManager, NewObjectKnowsOnlyTheLeapSeconds) {
    TimeManager c;
    EXPECT_EQ(c.getTOW(), 0xFFFFFFFFu);
    EXPECT_EQ(c.getWeek(), 0xFFFF);
    EXPECT_EQ(gpstStr(c), ",,");
    EXPECT_EQ(hms(c), "");
    EXPECT_EQ(c.leapSeconds, 18);
    EXPECT_EQ(c.leapMilliseconds, 18000u);
    EXPECT_EQ(c.utcTime.year, 0xFFFF);
    EXPECT_EQ(c.utcTime.millisecond, 0xFFFF);
}

// The time of week is the weekday, counted from Sunday as 0, times 86400000, plus the time of day
// and 18000. Saturday 2020-02-29 at 12:00 gives 6 * 86400000 + 43200000 + 18000. The 18 s apply to
// 1984 as well: the object's current value is used, whatever the date.
TEST(TimeManager, Utc2GpsTimeAndDate2Week) {
    TimeManager c;
    struct Case {
        UTCTIME t;
        uint16_t week;
        uint32_t tow;
    };
    const Case cases[] = {
        {utc(2020, 1, 5, 0, 0, 0, 0), 2087, 18000},
        {utc(2020, 2, 29, 12, 0, 0, 0), 2094, 6 * 86400000u + 43218000u},
        {utc(2020, 3, 1, 12, 0, 0, 0), 2095, 43218000u},
        {utc(1984, 1, 1, 0, 0, 0, 0), 208, 0 * 86400000u + 18000u},
        {utc(2099, 12, 31, 12, 0, 0, 0), 6260, 4 * 86400000u + 43218000u},
    };
    for (const auto& k : cases) {
        UTCTIME t = k.t;
        GPSTIME g{};
        c.UTC2GPSTime(t, g);
        EXPECT_EQ(g.week, k.week) << t.year << "-" << int(t.month) << "-" << int(t.day);
        EXPECT_EQ(g.tow, k.tow) << t.year;
    }
    // The time of day is unknown here; the week follows from the date alone.
    UTCTIME sunday = utc(2020, 1, 5, 0xFF, 0xFF, 0xFF, 0xFFFF);
    unsigned short week = 0;
    c.date2Week(sunday, week, 18);
    EXPECT_EQ(week, 2087);
    UTCTIME unknown = utc(0xFFFF, 1, 1, 0, 0, 0, 0);
    // Recognizable values: with an unknown year the conversion has to leave the result as it was.
    GPSTIME g{123, 4, {}};
    c.UTC2GPSTime(unknown, g);
    EXPECT_EQ(g.tow, 123u);
    EXPECT_EQ(g.week, 4);
}

// Second 60 just marks the leap second as pending. The count goes from 18 to 19 at the next
// conversion, so the leap second itself is still converted with the old offset. Seconds and
// milliseconds have to change together.
TEST(TimeManager, LeapSecondCountsAtTheConversionAfterSecond60) {
    TimeManager c;
    GPSTIME g{};
    UTCTIME leap = utc(2016, 12, 31, 23, 59, 60, 0);
    c.UTC2GPSTime(leap, g);
    EXPECT_EQ(c.leapPending, 1u);
    EXPECT_EQ(c.leapSeconds, 18);
    UTCTIME next = utc(2017, 1, 1, 0, 0, 0, 0);
    c.UTC2GPSTime(next, g);
    EXPECT_EQ(c.leapSeconds, 19);
    EXPECT_EQ(c.leapMilliseconds, 19000u);
    EXPECT_EQ(c.leapPending, 0u);
}

TEST(TimeManager, UpdateTowWritesTheUtcTimeOfDay) {
    TimeManager c;
    unsigned tow = 18000;
    c.updateTOW(tow);
    EXPECT_EQ(hms(c), "000000.000");
    // GPS time 0 is 18 s before UTC midnight, so the time of day wraps back to 23:59:42.
    tow = 0;
    c.updateTOW(tow);
    EXPECT_EQ(hms(c), "235942.000");
    // All ones means unknown and is ignored; the time of week stays at the 0 set before.
    tow = 0xFFFFFFFFu;
    c.updateTOW(tow);
    EXPECT_EQ(c.getTOW(), 0u);
    // One millisecond more than a week of 604800000 ms; no time of day is derived and the text
    // becomes empty.
    tow = 604800001u;
    c.updateTOW(tow);
    EXPECT_EQ(hms(c), "");
}

TEST(TimeManager, UpdateGpstDerivesTheUtcCalendar) {
    TimeManager c;
    GPSTIME g{};
    g.week = 2087;
    g.tow = 18000 + 3600000 + 250;  // 2020-01-05 01:00:00.250 UTC
    c.updateGPST(g);
    EXPECT_EQ(c.utcTime.year, 2020);
    EXPECT_EQ(c.utcTime.month, 1);
    EXPECT_EQ(c.utcTime.day, 5);
    EXPECT_EQ(c.utcTime.hour, 1);
    EXPECT_EQ(c.utcTime.minute, 0);
    EXPECT_EQ(c.utcTime.second, 0);
    EXPECT_EQ(c.utcTime.millisecond, 250);
    EXPECT_EQ(hms(c), "010000.250");
    // The third field stays empty because no time text has been given with this time.
    EXPECT_EQ(gpstStr(c), "3618250,2087,");
}

// The input has no date, so the weekday and the week come from the GPS time already set. The text
// is kept as received, with its two decimals, and is not written again from the numbers.
TEST(TimeManager, UpdateTimeFollowsTheTimeOfDayWithinTheDay) {
    TimeManager c;
    GPSTIME g{};
    g.week = 2087;
    g.tow = 2 * 86400000u + 36000000u + 18000u;  // Tuesday 10:00:00 UTC
    c.setGPST(g);
    UTCTIME t = utc(0xFFFF, 0xFF, 0xFF, 10, 0, 1, 500);
    c.updateTime(t, "100001.50");
    EXPECT_EQ(c.getTOW(), 2 * 86400000u + 36001500u + 18000u);
    EXPECT_EQ(c.getWeek(), 2087);
    EXPECT_EQ(hms(c), "100001.50");
}

TEST(TimeManager, UpdateTimeDoesNotJumpADayAroundUtcMidnight) {
    // GPS is 18 s ahead of UTC: from GPS midnight to UTC midnight the GPS day is
    // already the next one while the UTC time of day is still the old day's.
    TimeManager c;
    GPSTIME g{};
    g.week = 2087;
    g.tow = 3 * 86400000u + 1000u;  // GPS 00:00:01 of day 3 = UTC 23:59:43 of day 2
    c.setGPST(g);
    UTCTIME t = utc(0xFFFF, 0xFF, 0xFF, 23, 59, 44, 0);
    c.updateTime(t, "235944.00");
    // 23:59:44 plus 18 s is 00:00:02 GPS, so the result stays in day 3. Adding the UTC time of day
    // to the start of the current GPS day would give a time almost a day too late.
    EXPECT_EQ(c.getTOW(), 3 * 86400000u + 2000u);
    // And across UTC midnight.
    t = utc(0xFFFF, 0xFF, 0xFF, 0, 0, 1, 0);
    c.updateTime(t, "000001.00");
    EXPECT_EQ(c.getTOW(), 3 * 86400000u + 19000u);
    // Across the end of the week the week moves on.
    g.tow = 6 * 86400000u + 86399000u;  // GPS Saturday 23:59:59
    c.setGPST(g);
    t = utc(0xFFFF, 0xFF, 0xFF, 23, 59, 43, 0);  // = GPS 00:00:01 of the next week
    c.updateTime(t, "235943.00");
    // 23:59:43 plus 18 s is one second past the end of the week, so the time of week starts again
    // at 1000 and the week goes from 2087 to 2088.
    EXPECT_EQ(c.getTOW(), 1000u);
    EXPECT_EQ(c.getWeek(), 2088);
}

// As in the direct conversion, the pending leap second is counted when the next time arrives.
TEST(TimeManager, UpdateTimeWithSecond60SetsLeapPending) {
    TimeManager c;
    GPSTIME g{};
    g.week = 2000;
    g.tow = 86400000u + 86390000u;
    c.setGPST(g);
    UTCTIME t = utc(0xFFFF, 0xFF, 0xFF, 23, 59, 60, 0);
    c.updateTime(t, "235960.00");
    EXPECT_EQ(c.leapPending, 1u);
    EXPECT_EQ(c.getTOW() % 86400000u, 18000u);  // treated as 00:00:00.000 UTC
    t = utc(0xFFFF, 0xFF, 0xFF, 0, 0, 1, 0);
    c.updateTime(t, "000001.00");
    EXPECT_EQ(c.leapSeconds, 19);
}

// With false, the text and the time of day go, while the date and the GPS time stay. With true,
// those become unknown too, as in a new object.
TEST(TimeManager, ClearTimeKeepsOrRestores) {
    TimeManager c;
    GPSTIME g{};
    g.week = 2087;
    g.tow = 5000;
    UTCTIME t = utc(2020, 1, 5, 1, 2, 3, 4);
    c.setGPST(g);
    c.setDateTime(t, "010203.004");
    c.clearTime(false);
    EXPECT_EQ(hms(c), "");
    EXPECT_EQ(c.utcTime.year, 2020);
    EXPECT_EQ(c.utcTime.hour, 0xFF);
    EXPECT_EQ(c.utcTime.millisecond, 255);
    EXPECT_EQ(c.getTOW(), 5000u);
    c.clearTime(true);
    EXPECT_EQ(c.getTOW(), 0xFFFFFFFFu);
    EXPECT_EQ(c.utcTime.year, 0xFFFF);
    EXPECT_EQ(c.leapSeconds, 18);
}

// A move takes the text and leaves the source with an empty one, but the plain calendar fields
// remain readable there. A copy leaves its source whole, as the move from the same object
// afterwards shows.
TEST(TimeManager, CopyAndMoveSemantics) {
    TimeManager a;
    UTCTIME t = utc(2020, 1, 5, 1, 2, 3, 4);
    a.setDateTime(t, "010203.004");
    TimeManager b(a);
    EXPECT_EQ(hms(b), "010203.004");
    TimeManager m(std::move(a));
    EXPECT_EQ(hms(m), "010203.004");
    EXPECT_EQ(hms(a), "");  // NOLINT: moved-from text is empty
    EXPECT_EQ(a.utcTime.year, 2020);
    TimeManager n;
    n = std::move(m);
    EXPECT_EQ(hms(n), "010203.004");
    EXPECT_EQ(hms(m), "");
}

TEST(TimeManager, LongTextsAreKeptWithinTheTextBuffer) {
    TimeManager c;
    const std::string longText(100, '7');
    UTCTIME t = utc(2020, 1, 5, 1, 2, 3, 4);
    c.setDateTime(t, longText.c_str());
    // The eight extra bytes show whether the getter writes past the size it promises; the 100
    // characters are cut to that size less the NUL.
    char out[SARNEL_MIN_TIME_TEXT_BYTES + 8];
    std::memset(out, 'z', sizeof out);
    c.getHMSStr(out);
    EXPECT_EQ(std::strlen(out), SARNEL_MIN_TIME_TEXT_BYTES - 1u);
    EXPECT_EQ(out[SARNEL_MIN_TIME_TEXT_BYTES], 'z');
}

TEST(TimeManager, UpdateDateAndUpdateHms) {
    TimeManager c;
    UTCTIME d = utc(2020, 1, 5, 0xFF, 0xFF, 0xFF, 0xFFFF);
    c.updateDate(d);
    EXPECT_EQ(c.getWeek(), 2087);  // no time of day known: week from the date
    EXPECT_EQ(c.getTOW(), 0xFFFFFFFFu);
    GPSTIME g{};
    g.week = 2087;
    g.tow = 86400000u;
    c.setGPST(g);
    HMSTimeType h{1, 0, 0, 0, 0};
    // Hour 1 is combined with the known day 1 of the week, so the time moves within that day.
    c.updateHMS(h, "010000.000");
    EXPECT_EQ(c.getTOW(), 86400000u + 3600000u + 18000u);
    // With week 2087 already set, an update with 9 does not change it.
    unsigned short w = 9;
    c.updateWeek(w);
    EXPECT_EQ(c.getWeek(), 2087);
}

}  // namespace
