/*
 * Tests time kept as a GPS week and seconds of week: comparing, subtracting and adding such times,
 * and converting them to and from calendar dates. Most expected values can be worked out by hand
 * from a week of 604800 seconds that starts on Sunday. The class and the free conversion functions
 * are tested with some of the same dates, but not to the same precision.
 */
#include "app/extraction/gps_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(GPSTime, ComparesAtWholeMilliseconds) {
    // In milliseconds a rounds to 604800000 and so equals b. The seconds are not carried into the
    // week when comparing, so c, though the same instant as b, counts as later.
    GPSTime a(2200, 604799.9996), b(2200, 604800.0), c(2201, 0.0);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(c > a);
    EXPECT_TRUE(c > b);  // the same instant, but a later week
    EXPECT_FALSE(c == b);
    // 1.0004 s rounds to 1000 ms and is equal; 1.0006 s rounds to 1001 ms and is later.
    EXPECT_TRUE(GPSTime(100, 1.0) == GPSTime(100, 1.0004));
    EXPECT_TRUE(GPSTime(100, 1.0) < GPSTime(100, 1.0006));
    EXPECT_TRUE(GPSTime(99, 600000.0) < GPSTime(100, 0.0));
    EXPECT_TRUE(GPSTime(100, 5.0) <= GPSTime(100, 5.0));
    EXPECT_TRUE(GPSTime(100, 5.0) >= GPSTime(100, 5.0));
}

TEST(GPSTime, DifferenceAndAddition) {
    // One week plus the difference in seconds: 604800 + 100 - 604700 = 200.
    EXPECT_DOUBLE_EQ(GPSTime(101, 100.0) - GPSTime(100, 604700.0), 200.0);
    EXPECT_DOUBLE_EQ(GPSTime(100, 604700.0) - GPSTime(101, 100.0), -200.0);
    struct Case {
        int week;
        double sow, add;
        int expectedWeek;
        double expectedSow;
    };
    // 604700 + 200 passes the end of the week by 100, so the week rises to 101. The week number
    // wraps at 16 bits: 20 seconds back from week 0, second 10, gives week 65535 and 604790, and
    // the last case wraps forward to 0.
    for (Case c : {Case{100, 604700.0, 200.0, 101, 100.0}, Case{100, 50.0, -100.0, 99, 604750.0},
                   Case{100, 0.0, 3 * 604800.0 + 1.5, 103, 1.5}, Case{100, 0.0, -604800.0, 99, 0.0},
                   Case{0, 10.0, -20.0, 65535, 604790.0}, Case{65535, 604799.0, 2.0, 0, 1.0}}) {
        GPSTime t(c.week, c.sow);
        t += c.add;
        EXPECT_EQ(t.week, c.expectedWeek) << c.week << " " << c.sow << " + " << c.add;
        EXPECT_DOUBLE_EQ(t.sow, c.expectedSow);
        // Going back exactly one week ends at zero, which must not be -0.0; the comparison above
        // treats both zeros as equal and would not notice.
        EXPECT_FALSE(std::signbit(t.sow));
    }
    GPSTime base(10, 5.0);
    GPSTime later = base + 604800.0;
    EXPECT_EQ(base.week, 10);
    EXPECT_EQ(later.week, 11);
}

TEST(GPSTime, HugeAndNonFiniteAdditionsEndAtOnce) {
    GPSTime t(100, 0.0);
    t += 1e300;  // week by week this would never end
    // Only the range of the seconds is fixed for such sums; the resulting week is left open.
    EXPECT_GE(t.sow, 0.0);
    EXPECT_LT(t.sow, 604800.0);
    GPSTime u(100, 0.0);
    u += -1e200;
    EXPECT_GE(u.sow, 0.0);
    EXPECT_LT(u.sow, 604800.0);
    GPSTime v(100, 0.0);
    v += std::numeric_limits<double>::infinity();
    // An infinite or NaN addend leaves the week alone, and infinity shows up in the seconds.
    EXPECT_EQ(v.week, 100);
    EXPECT_TRUE(std::isinf(v.sow));
    GPSTime w(100, 0.0);
    w += std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(w.week, 100);
}

TEST(GPSTime, MjdDayOfYearCalendarAndHourLetter) {
    GPSTime epoch(0, 0.0);
    // GPS time starts on 6 January 1980, which is modified Julian day 44244.
    EXPECT_EQ(epoch.ToMjd().day, 44244);
    EXPECT_EQ(epoch.ToMjd().fraction, 0.0);
    CalendarTime e = epoch.ToCalendar();
    EXPECT_EQ(e.year, 1980);
    EXPECT_EQ(e.month, 1);
    EXPECT_EQ(e.day, 6);
    EXPECT_EQ(e.hour, 0);

    // 86400 seconds into the week is Monday, here 1 January 2024.
    GPSTime newYear(2295, 86400.0);
    CalendarTime c = newYear.ToCalendar();
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.hour, 0);
    EXPECT_EQ(c.minute, 0);
    EXPECT_EQ(c.second, 0.0);
    EXPECT_EQ(newYear.ToDayOfYear().day, 1);
    EXPECT_EQ(newYear.HourLetter(), 'a');
    // Letters run from a for hour 0 to x for hour 23.
    EXPECT_EQ(GPSTime(2295, 86400.0 + 23 * 3600 + 59 * 60).HourLetter(), 'x');

    GPSTime leapDay(2024, 2, 29, 10, 0, 0.0);
    CalendarTime l = leapDay.ToCalendar();
    EXPECT_EQ(l.month, 2);
    EXPECT_EQ(l.day, 29);
    // Hour and minute are compared exactly, so a rounding error that turned 10:00 into 9:59:59.999
    // would fail even though the seconds have a tolerance.
    EXPECT_EQ(l.hour, 10);
    EXPECT_EQ(l.minute, 0);
    EXPECT_NEAR(l.second, 0.0, 1e-3);
    // The end of a leap year: 31 December is day 366.
    GPSTime lastDay(2024, 12, 31, 12, 0, 0.0);
    EXPECT_EQ(lastDay.ToDayOfYear().day, 366);
    EXPECT_EQ(lastDay.ToCalendar().month, 12);
    EXPECT_EQ(lastDay.ToCalendar().day, 31);
}

TEST(GPSTime, CalendarConstructor) {
    GPSTime a(2024, 1, 1, 0, 0, 0.0);
    EXPECT_EQ(a.week, 2295);
    EXPECT_NEAR(a.sow, 86400.0, 1e-6);
    GPSTime b(2024, 3, 15, 12, 30, 0.0);
    EXPECT_EQ(b.week, 2305);
    // 15 March 2024 is a Friday: 5 * 86400 + 12.5 * 3600 = 477000. The constructor is held to a
    // tolerance, CalendarToGpsTime below to the exact value.
    EXPECT_NEAR(b.sow, 477000.0, 0.0001);
}

TEST(CalendarConversions, Cases) {
    int week = 0;
    double sow = 0;
    CalendarToGpsTime(2024, 3, 15, 12, 30, 0.0, week, sow);
    EXPECT_EQ(week, 2305);
    EXPECT_EQ(sow, 477000.0);
    // 31 February is refused with -1 in both outputs and not moved into March.
    CalendarToGpsTime(2024, 2, 31, 12, 30, 0.0, week, sow);
    EXPECT_EQ(week, -1);
    EXPECT_EQ(sow, -1.0);
    CalendarToGpsTime(1980, 1, 6, 0, 0, 0.0, week, sow);
    EXPECT_EQ(week, 0);
    EXPECT_EQ(sow, 0.0);

    int y, mo, d, h, mi;
    double s;
    // The seconds come before the week here, the reverse of the order in GPSTime.
    GpsTimeToCalendar(477000.5, 2305, y, mo, d, h, mi, s);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(mo, 3);
    EXPECT_EQ(d, 15);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(mi, 30);
    EXPECT_EQ(s, 0.5);
    GpsTimeToCalendar(std::numeric_limits<double>::infinity(), 2305, y, mo, d, h, mi, s);
    // The year still held 2024 from the call above, so the 0 must have been written for the
    // infinite input.
    EXPECT_EQ(y, 0);

    DateToGpsTime(2024, 3, 15, 12, 30, 0.0, 18, week, sow);
    EXPECT_EQ(week, 2305);
    // The argument 18 is added to the seconds: 477000 + 18.
    EXPECT_NEAR(sow, 477018.0, 0.0001);
    int week2 = 0;
    double sow2 = 0;
    CalendarToGpsTimeJd(2024, 3, 15, 12, 30, 0.0, 18, week2, sow2);
    // Both functions must agree to the last bit, hence no tolerance.
    EXPECT_EQ(week2, week);
    EXPECT_EQ(sow2, sow);
    // Not brought back into the week.
    DateToGpsTime(2024, 3, 16, 23, 59, 59.0, 18, week, sow);
    // One second before the week ends is 604799; adding 18 gives about 604817 with the week not
    // raised, so callers must handle seconds beyond 604800.
    EXPECT_GT(sow, 604800.0);
}

}  // namespace
