// GPS time: week and seconds of week, and the conversions between GPS time,
// modified Julian day, day of year and calendar date. GPS time and calendar
// time are one scale here (no leap seconds), except the explicit leap-second
// count of DateToGpsTime. The GPS epoch is 1980-01-06 00:00 (modified Julian
// day 44244). The calendar conversions hold for the years 1901 to 2099.
#pragma once

#include <cstdint>

struct DayAndFraction {
    int day = 0;
    double fraction = 0.0;  // 0 <= fraction < 1
};

struct CalendarTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;
    double second = 0.0;
};

inline constexpr double kSecondsPerWeek = 604800.0;

class GPSTime {
public:
    GPSTime() = default;
    // Stores the week (as 16 bits) and the seconds as given.
    GPSTime(int week, double seconds) : week(static_cast<std::uint16_t>(week)), sow(seconds) {}
    // From a calendar date and time (Julian date method, March 1900 to
    // February 2100).
    GPSTime(int year, int month, int day, int hour, int minute, double second);
    virtual ~GPSTime() = default;
    GPSTime(const GPSTime&) = default;
    GPSTime& operator=(const GPSTime&) = default;

    // Compared at whole milliseconds (seconds x 1000 + 0.5, integer part),
    // week first: two times 0.4 ms apart are equal, and a time never equals
    // one of another week.
    int operator==(const GPSTime& other) const;
    int operator!=(const GPSTime& other) const;
    int operator<(const GPSTime& other) const;
    int operator>(const GPSTime& other) const;
    int operator<=(const GPSTime& other) const;
    int operator>=(const GPSTime& other) const;

    // Difference in seconds (negative when `other` is later).
    double operator-(const GPSTime& other) const;
    // Adds seconds and brings the seconds back into 0 <= sow < 604800,
    // moving the week (which wraps within 16 bits). Seconds that are not
    // finite are stored as they come, the week unchanged.
    GPSTime& operator+=(double seconds);
    GPSTime operator+(double seconds) const;

    DayAndFraction ToMjd() const;
    DayAndFraction ToDayOfYear() const;
    CalendarTime ToCalendar() const;
    // "a" for 00:00-00:59 up to "x" for 23:00-23:59.
    char HourLetter() const;

    std::uint16_t week = 0;
    double sow = 0.0;

private:
    long long Milliseconds() const;
};

// Calendar date and time of a GPS week and seconds (plain calendar
// arithmetic from the GPS epoch; second = second of the minute plus the
// fraction of `seconds`). Seconds that are not finite or beyond a million
// years give zeros and second = `seconds`.
void GpsTimeToCalendar(double seconds, int week, int& year, int& month, int& day, int& hour, int& minute,
                       double& second);

// Week and seconds of a calendar date and time, found by converting candidate
// weeks back with GpsTimeToCalendar until date and time match exactly;
// week -1 and seconds -1.0 when none matches (31 February, or a second whose
// fraction does not survive the sum).
void CalendarToGpsTime(int year, int month, int day, int hour, int minute, double second, int& week,
                       double& seconds);

// Week and seconds as the calendar constructor computes them, plus the
// leap-second count added to the seconds (not brought back into the week).
void DateToGpsTime(int year, int month, int day, int hour, int minute, double second, int leapSeconds, int& week,
                   double& seconds);
// The same function under its second name.
void CalendarToGpsTimeJd(int year, int month, int day, int hour, int minute, double second, int leapSeconds,
                         int& week, double& seconds);
