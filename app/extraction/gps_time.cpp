/*
 * Converts between GPS week and seconds of week and calendar dates, and compares and shifts GPS
 * times. GPSTime holds a 16-bit week and seconds of week; its calendar output goes through day of
 * year, while its constructor and DateToGpsTime use a floating-point Julian date.
 * GpsTimeToCalendar and CalendarToGpsTime use whole-day integer arithmetic instead, and the second
 * finds its week by trying candidates through the first. Leap seconds enter only where a caller
 * passes them.
 */
#include "app/extraction/gps_time.h"

#include <cmath>

namespace {

// Both constants are 1980-01-06 00:00, the start of GPS week 0.
constexpr double kMjdOfGpsEpoch = 44244.0;
constexpr double kJdOfGpsEpoch = 2444244.5;

constexpr int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    // C++ division cuts toward zero; one less gives the floor for mixed signs, so -1 / 86400
    // becomes -1 and remainders are not negative.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 1970-01-01 of a proleptic Gregorian date (month and day may lie
// outside their ranges; they carry over as plain arithmetic).
long long daysFromCivil(long long y, long long m, long long d) {
    // The year is counted from March, which puts the leap day at its end. January and February
    // belong to the year before.
    y -= m <= 2;
    const long long era = floorDiv(y, 400);
    const long long yoe = y - era * 400;
    const long long mp = (m + 9) % 12;
    // (153 * mp + 2) / 5 is the number of days before month mp, with March as 0: 0, 31, 61, 92 and
    // so on.
    const long long doy = (153 * mp + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1980-01-06 gives era 4, year of era 379, day of year 311 and day of era 138737, so 584388 +
    // 138737 - 719468 = 3657.
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = floorDiv(z, 146097);
    const long long doe = z - era * 146097;
    // The corrections take out the leap days of 4, 100 and 400 years, so that the division by 365
    // does not reach the next year too early.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// The calendar constructor's Julian-date computation.
void julianWeekAndSeconds(int year, int month, int day, int hour, int minute, double second, int& week,
                          double& seconds) {
    // January and February count as months 13 and 14 of the year before, so a leap day falls at
    // the end of the counted year.
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    const double h = hour + minute / 60.0 + second / 3600.0;
    // For 1980-01-06 this is 722829 + 428 + 6 + 1720981.5 = 2444244.5, week 0. The factor 30.6001
    // instead of 30.6 keeps whole products from rounding just below. There is no century rule, so
    // the formula holds from March 1900 to February 2100.
    const double jd = std::trunc(365.25 * year) + std::trunc(30.6001 * (month + 1)) + day + h / 24.0 + 1720981.5;
    week = static_cast<int>(std::trunc((jd - kJdOfGpsEpoch) / 7.0));
    // A double of this size resolves about 40 microseconds of a day count, so the seconds carry an
    // error of that order.
    seconds = (jd - 7.0 * week - kJdOfGpsEpoch) * 86400.0;
}

}  // namespace

GPSTime::GPSTime(int year, int month, int day, int hour, int minute, double second) {
    int w = 0;
    julianWeekAndSeconds(year, month, day, hour, minute, second, w, sow);
    week = static_cast<std::uint16_t>(w);
}

long long GPSTime::Milliseconds() const {
    // Rounds to the nearest millisecond for seconds that are not negative: 1.0 and 1.0004 both
    // give 1000, 1.0006 gives 1001.
    const double m = sow * 1000.0 + 0.5;
    // Keeps the cast within range. A not-a-number fails both comparisons and gives the low limit.
    if (!(m > -9.2e18 && m < 9.2e18)) return m > 0 ? (1LL << 62) : -(1LL << 62);
    return static_cast<long long>(m);
}

// Compares week and milliseconds separately, so seconds must lie within the week: week 1 with
// 604800 s does not equal week 2 with 0 s.
int GPSTime::operator==(const GPSTime& o) const { return week == o.week && Milliseconds() == o.Milliseconds(); }
int GPSTime::operator!=(const GPSTime& o) const { return !(*this == o); }
int GPSTime::operator<(const GPSTime& o) const {
    if (week != o.week) return week < o.week;
    return Milliseconds() < o.Milliseconds();
}
int GPSTime::operator>(const GPSTime& o) const { return o < *this; }
int GPSTime::operator<=(const GPSTime& o) const { return !(o < *this); }
int GPSTime::operator>=(const GPSTime& o) const { return !(*this < o); }

double GPSTime::operator-(const GPSTime& o) const {
    // Not rounded, so two times that compare equal can still differ by a fraction of a
    // millisecond. Week 2001, 10 s minus week 2000, 604790 s gives 20 s.
    return (static_cast<int>(week) - static_cast<int>(o.week)) * kSecondsPerWeek + (sow - o.sow);
}

GPSTime& GPSTime::operator+=(double seconds) {
    sow += seconds;
    if (!std::isfinite(sow)) return *this;
    // Whole weeks are taken off at once (a loop of single weeks would run
    // for ages on a huge value); fmod is exact, so the seconds left are the
    // ones that week-by-week steps would leave.
    if (sow >= kSecondsPerWeek) {
        const double rest = std::fmod(sow, kSecondsPerWeek);
        // The remainder by 65536 keeps the cast to unsigned in range and changes nothing, because
        // the 16-bit week wraps there anyway.
        const double weeks = std::fmod((sow - rest) / kSecondsPerWeek, 65536.0);
        week = static_cast<std::uint16_t>(week + static_cast<unsigned>(weeks));
        sow = rest + 0.0;
    }
    if (sow < 0) {
        const double rest = std::fmod(sow, kSecondsPerWeek);  // in (-604800, 0]
        const double weeks = std::fmod((rest - sow) / kSecondsPerWeek, 65536.0);
        week = static_cast<std::uint16_t>(week - static_cast<unsigned>(weeks));
        // Adding 0.0 turns the -0.0 that fmod gives for whole negative weeks into 0.0.
        sow = rest + 0.0;
        // A negative rest borrows one more week: -700000 s takes off 1 week, leaves -95200, then
        // becomes 509600 with a second week off.
        if (sow < 0) {
            sow += kSecondsPerWeek;
            week = static_cast<std::uint16_t>(week - 1);
        }
    }
    return *this;
}

GPSTime GPSTime::operator+(double seconds) const {
    GPSTime t = *this;
    t += seconds;
    return t;
}

DayAndFraction GPSTime::ToMjd() const {
    const double a = std::floor(sow / 86400.0);
    DayAndFraction r;
    // Week 0 with 129600 s gives day 44245 and fraction 0.5.
    r.day = static_cast<int>(7.0 * week + a + kMjdOfGpsEpoch);
    r.fraction = sow / 86400.0 - a;
    return r;
}

namespace {

// Year, day of year and seconds of day of a GPS time (years 1901-2099).
void yearAndDay(const GPSTime& t, int& year, int& dayOfYear, double& secondsOfDay) {
    const long long mjd = static_cast<long long>(std::floor(7.0 * t.week + t.sow / 86400.0 + kMjdOfGpsEpoch));
    secondsOfDay = std::fmod(t.sow, 86400.0);
    // 15385 is the Modified Julian Date of 1901-01-01, which starts a cycle of 1461 days whose
    // fourth year is the leap year.
    const long long d = mjd - 15385;
    const long long q = floorDiv(d, 1461);
    const long long r = d - 1461 * q;
    // On the last day of a cycle r is 1460 and r / 365 would give a fifth year; r / 1460 takes
    // that back, leaving day 366 of the fourth.
    const long long y = r / 365 - r / 1460;
    year = static_cast<int>(1901 + 4 * q + y);
    dayOfYear = static_cast<int>(r - 365 * y + 1);
}

}  // namespace

DayAndFraction GPSTime::ToDayOfYear() const {
    int year = 0, doy = 0;
    double s = 0;
    yearAndDay(*this, year, doy, s);
    const double v = doy + s / 86400.0;
    DayAndFraction r;
    r.day = static_cast<int>(v);
    r.fraction = v - r.day;
    return r;
}

CalendarTime GPSTime::ToCalendar() const {
    CalendarTime c;
    int doy = 0;
    double s = 0;
    yearAndDay(*this, c.year, doy, s);
    // The small addition lifts a quotient that rounding left just under a whole hour; the minute
    // below gets the same.
    c.hour = static_cast<int>(s / 3600.0 + 0.000001);
    c.minute = static_cast<int>(s / 60.0 - 60.0 * c.hour + 0.000001);
    c.second = s - 3600.0 * c.hour - 60.0 * c.minute;
    const int* cumulative = kDaysBeforeMonth[isLeapYear(c.year) ? 1 : 0];
    int m = 0;
    for (int k = 11; k >= 1; --k) {
        // Searches down from December for the last month that starts before this day. Day 60 is 29
        // February in a leap year and 1 March otherwise; January is left when none fits.
        if (cumulative[k] < doy) {
            m = k;
            break;
        }
    }
    c.month = m + 1;
    c.day = doy - cumulative[m];
    return c;
}

char GPSTime::HourLetter() const { return static_cast<char>('a' + ToCalendar().hour); }

void GpsTimeToCalendar(double seconds, int week, int& year, int& month, int& day, int& hour, int& minute,
                       double& second) {
    // A million years of seconds: anything beyond is not a time.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 3.2e13) {
        // The date becomes all zeros and the second hands the input back. The limit also keeps the
        // cast to a whole number below from overflowing.
        year = month = day = hour = minute = 0;
        second = seconds;
        return;
    }
    const long long total = static_cast<long long>(week) * 7 * 86400 + static_cast<long long>(std::trunc(seconds));
    // Floor division leaves rest between 0 and 86399 also for times before 1980-01-06.
    const long long days = floorDiv(total, 86400);
    long long rest = total - days * 86400;
    civilFromDays(daysFromCivil(1980, 1, 6) + days, year, month, day);
    hour = static_cast<int>(rest / 3600);
    rest -= hour * 3600LL;
    minute = static_cast<int>(rest / 60);
    rest -= minute * 60LL;
    second = static_cast<double>(rest) + (seconds - std::floor(seconds));
}

void CalendarToGpsTime(int year, int month, int day, int hour, int minute, double second, int& week,
                       double& seconds) {
    const long long days = daysFromCivil(year, month, day);
    // Sunday is 0, the first day of a GPS week: 1980-01-06 is day 3657, 3657 % 7 = 3, and (3 + 11)
    // % 7 = 0.
    const int weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    const double sow = ((weekday * 24.0 + hour) * 60.0 + minute) * 60.0 + second;
    // A first guess in single precision that ignores leap days.
    const float estimate = std::floor((((static_cast<float>(year) - 1980.0f) + (static_cast<float>(month) - 1.0f) / 12.0f) *
                                           365.0f +
                                       static_cast<float>(day)) /
                                      7.0f);
    const int w0 = static_cast<int>(estimate);
    auto matches = [&](int w) {
        int y, mo, d, h, mi;
        double s;
        GpsTimeToCalendar(sow, w, y, mo, d, h, mi, s);
        // The second is compared exactly. A date that does not exist, such as 30 February, comes
        // back as another date and matches no week.
        return y == year && mo == month && d == day && h == hour && mi == minute && s == second;
    };
    if (matches(w0)) {
        week = w0;
        seconds = sow;
        return;
    }
    // The guess falls behind as leap days add up: 2020-01-01 gives 2085, but week 2086 matches. In
    // early 1980 it can be one too high, as for 7 January, so the search starts below it.
    for (int w = w0 - 2; w < w0 + 200; ++w) {
        if (matches(w)) {
            week = w;
            seconds = sow;
            return;
        }
    }
    // No candidate gave the date back; callers see week -1 and seconds -1.0.
    week = -1;
    seconds = -1.0;
}

void DateToGpsTime(int year, int month, int day, int hour, int minute, double second, int leapSeconds, int& week,
                   double& seconds) {
    julianWeekAndSeconds(year, month, day, hour, minute, second, week, seconds);
    // Added without a carry into the week: Saturday 23:59:50 plus 18 leap seconds gives 604808 in
    // the same week.
    seconds += leapSeconds;
}

void CalendarToGpsTimeJd(int year, int month, int day, int hour, int minute, double second, int leapSeconds,
                         int& week, double& seconds) {
    DateToGpsTime(year, month, day, hour, minute, second, leapSeconds, week, seconds);
}
