// The decoder's clock: GPS time, UTC date and time, time text, leap seconds.
#include <cstdio>
#include <cstring>

#include "decoder/core/gps_calendar.h"
#include "decoder/core/no_value.h"
#include "decoder/include/sarnel.h"

using namespace sarnel;

namespace {

constexpr int64_t kDayMs = 86400000;
constexpr int64_t kWeekMs = 604800000;

void setText(char (&dst)[SARNEL_MIN_TIME_TEXT_BYTES], const char* text) {
    if (text == nullptr) {
        dst[0] = '\0';
        return;
    }
    size_t n = 0;
    while (n < sizeof dst - 1 && text[n] != '\0') ++n;
    // memmove, since text may point into dst itself.
    std::memmove(dst, text, n);
    dst[n] = '\0';
}

UTCTIME unknownUtc() {
    UTCTIME t;
    t.year = kNoU16;
    t.month = t.day = t.hour = t.minute = t.second = kNoU8;
    t.reserved = 0;
    t.millisecond = kNoU16;
    return t;
}

GPSTIME unknownGpst() {
    GPSTIME t{};
    t.tow = kNoU32;
    t.week = kNoU16;
    return t;
}

}  // namespace

TimeManager::TimeManager()
    : timeText{},
      gpsTime(unknownGpst()),
      utcTime(unknownUtc()),
      utcExtra(0),
      leapSeconds(18),
      leapMilliseconds(18000),
      leapPending(0),
      resetGpsTime(unknownGpst()),
      resetUtcTime(unknownUtc()) {}

TimeManager::TimeManager(const TimeManager& other) = default;

TimeManager::TimeManager(TimeManager&& other) noexcept : TimeManager(static_cast<const TimeManager&>(other)) {
    other.timeText[0] = '\0';
}

TimeManager& TimeManager::operator=(const TimeManager& other) = default;

TimeManager& TimeManager::operator=(TimeManager&& other) noexcept {
    // The guard keeps a self-move from emptying its own text.
    if (this != &other) {
        *this = static_cast<const TimeManager&>(other);
        other.timeText[0] = '\0';
    }
    return *this;
}

TimeManager::~TimeManager() = default;

// Turns a UTC date and time into GPS week and time of week by adding leapSeconds. At 23:59:50 with
// 18 leap seconds the sum is 86408000 ms, which becomes 8000 ms of the next day. An unknown year
// leaves gpst as it was.
void TimeManager::UTC2GPSTime(UTCTIME& utc, GPSTIME& gpst) {
    if (utc.year == kNoU16) return;
    // Second 60 only marks the leap second; the first later time below 60 raises the count. GPS
    // time thus runs on evenly: with 18 leap seconds 23:59:60 gives 18 s into the next GPS day,
    // and 00:00:00 then gives 19 s.
    if (utc.second >= 60) {
        leapPending = 1;
    } else if (leapPending) {
        leapSeconds += 1;
        leapMilliseconds += 1000;
        leapPending = 0;
    }
    int64_t ms = ((int64_t{utc.hour} * 60 + utc.minute) * 60 + int64_t{leapSeconds} + utc.second) * 1000 +
                 utc.millisecond;
    int64_t days = daysSinceGpsEpoch(utc.year, utc.month, utc.day);
    if (ms >= kDayMs) {
        ms -= kDayMs;
        days += 1;
    }
    // Day 3 of a week with ms = 5000 gives tow 259205000.
    gpst.week = static_cast<uint16_t>(floorDiv(days, 7));
    gpst.tow = static_cast<uint32_t>(floorMod(days, 7) * kDayMs + ms);
}

// Works from the date alone, as if the time were midnight, so the day moves on only when the leap
// seconds themselves fill a day.
void TimeManager::date2Week(UTCTIME& utc, unsigned short& week, int leap) {
    if (utc.year == kNoU16) return;
    int64_t days = daysSinceGpsEpoch(utc.year, utc.month, utc.day);
    if (int64_t{leap} * 1000 >= kDayMs) days += 1;
    week = static_cast<unsigned short>(floorDiv(days, 7));
}

void TimeManager::setLeap(int n) {
    // Both forms of the leap count must change together: UTC2GPSTime and updateHMS read the
    // seconds, updateTime the milliseconds.
    leapSeconds = n;
    leapMilliseconds = static_cast<uint32_t>(int64_t{n} * 1000);
}

void TimeManager::setHMS(HMSTimeType& t, const char* text) {
    utcTime.hour = t.hour;
    utcTime.minute = t.minute;
    utcTime.second = t.second;
    utcTime.millisecond = t.millisecond;
    setText(timeText, text);
}

// Also moves a known time of week to this time of day, within the GPS day it already lies in. With
// tow 100000000 and 18 leap seconds, 04:00:00 gives 86400000 + 14418000 = 100818000.
void TimeManager::updateHMS(HMSTimeType& t, const char* text) {
    setHMS(t, text);
    if (gpsTime.tow == kNoU32) return;
    int64_t tod = ((int64_t{t.hour} * 60 + t.minute) * 60 + int64_t{leapSeconds} + t.second) * 1000 +
                  t.millisecond;
    if (tod > kDayMs) tod -= kDayMs;
    if (int64_t{gpsTime.tow} % kDayMs != tod)
        gpsTime.tow = static_cast<uint32_t>((int64_t{gpsTime.tow} / kDayMs) * kDayMs + tod);
}

void TimeManager::setDate(UTCTIME& utc) {
    utcTime.year = utc.year;
    utcTime.month = utc.month;
    utcTime.day = utc.day;
}

void TimeManager::updateDate(UTCTIME& utc) {
    setDate(utc);
    // Without a known time of day just the week follows the date; otherwise the time fields of the
    // utc passed in, not those of utcTime, set gpsTime.
    if (utcTime.hour == kNoU8)
        date2Week(utc, gpsTime.week, leapSeconds);
    else
        UTC2GPSTime(utc, gpsTime);
}

void TimeManager::setDateTime(UTCTIME& utc, const char* text) {
    utcTime = utc;
    setText(timeText, text);
}

void TimeManager::updateDateTime(UTCTIME& utc, const char* text) {
    utcTime = utc;
    setText(timeText, text);
    UTC2GPSTime(utc, gpsTime);
}

void TimeManager::updateTime(UTCTIME& utc, const char* text) {
    utcTime.hour = utc.hour;
    utcTime.minute = utc.minute;
    utcTime.second = utc.second;
    utcTime.millisecond = utc.millisecond;
    setText(timeText, text);
    if (gpsTime.tow == kNoU32) return;
    int64_t tod = ((int64_t{utc.hour} * 60 + utc.minute) * 60 + utc.second) * 1000 + utc.millisecond;
    if (tod >= kDayMs) {
        // A leap second at the end of the day.
        leapPending = 1;
        tod -= kDayMs;
    } else if (leapPending) {
        leapSeconds += 1;
        leapMilliseconds += 1000;
        leapPending = 0;
    }
    // UTC time of day of the present tow. The added day keeps the unsigned sum from going below
    // zero: with 18 leap seconds tow 5000 gives 86387000, which is 23:59:47.
    const uint32_t current = (gpsTime.tow - leapMilliseconds + static_cast<uint32_t>(kDayMs)) %
                             static_cast<uint32_t>(kDayMs);
    if (int64_t{current} == tod) return;
    // The new time of week is the one with this UTC time of day that lies
    // nearest to the current one: around UTC midnight the UTC day and the GPS day
    // differ, and the GPS day must not be taken as the UTC day.
    const int64_t tow = gpsTime.tow;
    // With tow 5000 and UTC 23:59:48 the first candidate is 86406000, more than half a day ahead,
    // so one day comes off and 6000 remains.
    int64_t candidate = (tow / kDayMs) * kDayMs + int64_t{leapMilliseconds} + tod;
    while (candidate - tow > kDayMs / 2) candidate -= kDayMs;
    while (tow - candidate > kDayMs / 2) candidate += kDayMs;
    // Crossing the week's edge moves a known week along: from 604799000, UTC 23:59:42 leads to
    // 604800000, stored as 0 of the next week.
    if (candidate >= kWeekMs) {
        candidate -= kWeekMs;
        if (gpsTime.week != kNoU16) gpsTime.week = static_cast<uint16_t>(gpsTime.week + 1);
    } else if (candidate < 0) {
        candidate += kWeekMs;
        if (gpsTime.week != kNoU16) gpsTime.week = static_cast<uint16_t>(gpsTime.week - 1);
    }
    gpsTime.tow = static_cast<uint32_t>(candidate);
}

void TimeManager::setTOW(unsigned& tow) { gpsTime.tow = tow; }

void TimeManager::setWeek(unsigned short& week) { gpsTime.week = week; }

void TimeManager::setGPST(GPSTIME& gpst) {
    gpsTime.tow = gpst.tow;
    gpsTime.week = gpst.week;
}

// Refreshes the time text as well; utcTime and the week stay as they are.
void TimeManager::updateTOW(unsigned& tow) {
    if (tow == kNoU32) return;
    gpsTime.tow = tow;
    char text[SARNEL_MIN_TIME_TEXT_BYTES];
    towToHmsString(tow, leapSeconds, text, sizeof text);
    setText(timeText, text);
}

void TimeManager::updateGPST(GPSTIME& gpst) {
    gpsTime.tow = gpst.tow;
    gpsTime.week = gpst.week;
    if (gpsTime.tow == kNoU32) return;
    // UTC = GPS - 18 s (a fixed offset here).
    const int64_t seconds = int64_t{gpsTime.week} * 604800 + int64_t{gpsTime.tow / 1000} - 18;
    // Week 2000 with tow 5000 gives day 13999 and second 86387, so UTC is 23:59:47 on the day
    // before the GPS day.
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t secondOfDay = floorMod(seconds, 86400);
    int y = 0;
    unsigned m = 0, d = 0;
    civilFromGpsDays(days, y, m, d);
    utcTime.year = static_cast<uint16_t>(y);
    utcTime.month = static_cast<uint8_t>(m);
    utcTime.day = static_cast<uint8_t>(d);
    utcTime.hour = static_cast<uint8_t>(secondOfDay / 3600);
    utcTime.minute = static_cast<uint8_t>((secondOfDay % 3600) / 60);
    utcTime.second = static_cast<uint8_t>(secondOfDay % 60);
    // The offset is whole seconds, so the milliseconds of GPS and UTC agree.
    utcTime.millisecond = static_cast<uint16_t>(gpsTime.tow % 1000);
    char text[SARNEL_MIN_TIME_TEXT_BYTES];
    towToHmsString(gpsTime.tow, leapSeconds, text, sizeof text);
    setText(timeText, text);
}

void TimeManager::updateWeek(unsigned short&) {}

void TimeManager::getGPST(GPSTIME& gpst) { gpst = gpsTime; }

unsigned int TimeManager::getTOW() { return gpsTime.tow; }

unsigned short TimeManager::getWeek() { return gpsTime.week; }

// text must hold SARNEL_MIN_TIME_TEXT_BYTES. An unknown number leaves its place empty but keeps
// the comma, as in ",2000,".
void TimeManager::getGPSTStr(char* text) {
    if (text == nullptr) return;
    char tow[16] = ",";
    char week[16] = ",";
    if (gpsTime.tow != kNoU32) std::snprintf(tow, sizeof tow, "%u,", gpsTime.tow);
    if (gpsTime.week != kNoU16) std::snprintf(week, sizeof week, "%u,", unsigned{gpsTime.week});
    std::snprintf(text, SARNEL_MIN_TIME_TEXT_BYTES, "%s%s", tow, week);
}

void TimeManager::getHMSStr(char* const text) {
    if (text == nullptr) return;
    std::memcpy(text, timeText, std::strlen(timeText) + 1);
}

// With restore both times return to the stored reset values; without it just the UTC time of day
// is cleared, and the date and gpsTime stay. The leap count is kept either way.
void TimeManager::clearTime(bool restore) {
    timeText[0] = '\0';
    if (restore) {
        gpsTime = resetGpsTime;
        utcTime = resetUtcTime;
    } else {
        utcTime.hour = kNoU8;
        utcTime.minute = kNoU8;
        utcTime.second = kNoU8;
        utcTime.millisecond = 255;
    }
}
