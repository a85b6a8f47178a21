// How the sentences move the decoder's clock and stamp their records.
#include <cstring>
#include <gtest/gtest.h>

#include "decoder/core/nmea_dispatch.h"
#include "decoder/core/stream_decoder.h"
#include "tests/decoder/core/nmea_fixture.h"

namespace sarnel {
namespace {

using testing::drain;
using testing::feed;
using testing::nmeaLine;

// Feeds checksummed sentences to a fresh decoder and looks at two results: the clock it keeps and
// the times stamped on the records it queues. Sentences that carry a date give the clock its GPS
// week, those with a time move it, and records without a time of their own take the clock's. Order
// within a test matters, since each sentence meets the state left by those before it. The last
// test calls the clock helper directly, without a decoder.
TEST(NmeaClock, RmcWithDateSetsTheGpsTimeAndLaterRecordsAreStamped) {
    StreamDecoder d;
    feed(d, nmeaLine("GPRMC,123519.00,A,4807.038,N,01131.000,E,0.1,1.0,010524,,,A") +
                nmeaLine("GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                nmeaLine("GPGSA,A,3,01,02,,,,,,,,,,,1.0,1.0,1.0") +
                nmeaLine("GPRMC,123520.00,A,4807.038,N,01131.000,E,0.1,1.0,010524,,,A") +
                nmeaLine("GPGGA,123520.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    const auto recs = drain(d);
    ASSERT_EQ(recs.size(), 5u);
    const auto rmc = recs[0].as<RmcRecord>();
    EXPECT_EQ(rmc.gpsTime.week, 2312);
    // 1 May 2024 is day 3 of GPS week 2312: 3 * 86400 + 45319 seconds for 12:35:19 gives 304519,
    // and the 18 leap seconds between UTC and GPS make it 304537, in milliseconds here.
    EXPECT_EQ(rmc.gpsTime.tow, 304537000u);
    const auto gga = recs[1].as<GgaRecord>();
    EXPECT_EQ(gga.gpsTime.week, 2312);
    EXPECT_EQ(gga.gpsTime.tow, 304537000u);
    const auto gsa = recs[2].as<GsaRecord>();
    // GSA has no time field, so this text can only come from the clock that the sentences before
    // it set.
    EXPECT_STREQ(gsa.timeText, "123519.00");
    EXPECT_EQ(gsa.gpsTime.tow, 304537000u);
    const auto gga2 = recs[4].as<GgaRecord>();
    EXPECT_EQ(gga2.gpsTime.tow, 304538000u);
    EXPECT_STREQ(d.clock.timeText, "123520.00");
}

TEST(NmeaClock, RmcWithDateButNoTimeSetsOnlyDateAndWeek) {
    StreamDecoder d;
    feed(d, nmeaLine("GPRMC,,V,,,,,,,010524,,,N"));
    EXPECT_EQ(d.clock.utcTime.year, 2024);
    EXPECT_EQ(d.clock.utcTime.month, 5);
    EXPECT_EQ(d.clock.utcTime.day, 1);
    EXPECT_EQ(d.clock.gpsTime.week, 2312);
    // The week follows from the date alone. The time of week stays at its unset value, all bits
    // one, just as the hour stays 0xFF.
    EXPECT_EQ(d.clock.gpsTime.tow, 0xFFFFFFFFu);
    EXPECT_EQ(d.clock.utcTime.hour, 0xFF);
}

TEST(NmeaClock, GstAtTheSameMillisecondLeavesTheClock) {
    StreamDecoder d;
    feed(d, nmeaLine("GPGST,100000.00,0.006,0.023,0.020,273.6,0.023,0.020,0.031"));
    EXPECT_STREQ(d.clock.timeText, "100000.00");
    // One second later but with the same millisecond part, 0, so the clock keeps 100000.00. The
    // next sentence has 500 ms, which differs, and is taken.
    feed(d, nmeaLine("GPGST,100001.00,0.006,0.023,0.020,273.6,0.023,0.020,0.031"));
    EXPECT_STREQ(d.clock.timeText, "100000.00");
    EXPECT_EQ(d.clock.utcTime.second, 0);
    feed(d, nmeaLine("GPGST,100002.50,0.006,0.023,0.020,273.6,0.023,0.020,0.031"));
    EXPECT_STREQ(d.clock.timeText, "100002.50");
}

TEST(NmeaClock, NewGgaEpochClearsTheTimeOfDayBeforeTakingItsOwn) {
    StreamDecoder d;
    feed(d, nmeaLine("GPGGA,100000.00,,,,,,,,,,,,,") + nmeaLine("GPGGA,100001.00,,,,,,,,,,,,,"));
    EXPECT_STREQ(d.clock.timeText, "100001.00");
    EXPECT_EQ(d.clock.utcTime.second, 1);
    // Two GGA sentences leave a count of 1: the change from 100000.00 to 100001.00 is what counts,
    // and it also ends the first epoch.
    EXPECT_EQ(d.ggaCount, 1u);
    EXPECT_EQ(d.firstEpoch, 0);
}

TEST(NmeaClock, FirstGgaWithoutNewEpochDropsSatellitesGatheredBefore) {
    StreamDecoder d;
    feed(d, nmeaLine("GPGSA,A,3,01,02,,,,,,,,,,,1.0,1.0,1.0"));
    // The two satellites of the GSA sentence land in the GSV image, which the first GGA then
    // empties.
    EXPECT_EQ(d.nmeaPlain.gsvImage.entryCount, 2);
    feed(d, nmeaLine("GPGGA,100000.00,,,,,,,,,,,,,"));
    EXPECT_EQ(d.nmeaPlain.gsvImage.entryCount, 0);
    feed(d, nmeaLine("GPGSA,A,3,01,02,,,,,,,,,,,1.0,1.0,1.0") + nmeaLine("GPGGA,100000.00,,,,,,,,,,,,,"));
    EXPECT_EQ(d.nmeaPlain.gsvImage.entryCount, 2);  // only once per decoder
}

TEST(NmeaClock, ZdaTakesDateAndTimeUnlessTheTextIsTheClocks) {
    StreamDecoder d;
    feed(d, nmeaLine("GPZDA,123519.00,01,05,2024,00,00"));
    EXPECT_EQ(d.clock.gpsTime.week, 2312);
    EXPECT_EQ(d.clock.gpsTime.tow, 304537000u);
    const auto recs = drain(d);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].as<ZdaRecord>().gpsTime.tow, 304537000u);
    // A date without a time is taken only when the day changes.
    feed(d, nmeaLine("GPZDA,,02,05,2024,00,00"));
    EXPECT_EQ(d.clock.utcTime.day, 2);
}

TEST(NmeaClock, RuleDHelpersForMakerSentences) {
    TimeManager c;
    struct {
        UTCTIME utc;
        uint8_t extra;
    } rec{};
    // Date unset, time 10:11:12 with 345 ms. The text has two decimals and the third digit is cut,
    // giving "101112.34".
    rec.utc = UTCTIME{0xFFFF, 0xFF, 0xFF, 10, 11, 12, 0, 345};
    char text[17] = {};
    clockRuleD(c, reinterpret_cast<const uint8_t*>(&rec.utc), text, sizeof text, true, false);
    EXPECT_STREQ(text, "101112.34");
    EXPECT_STREQ(c.timeText, "101112.34");
    // With every time part unset the helper clears the clock's text and hour rather than keeping
    // the earlier 10:11:12.
    rec.utc = UTCTIME{0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFFFF};
    clockRuleD(c, reinterpret_cast<const uint8_t*>(&rec.utc), text, sizeof text, true, false);
    EXPECT_STREQ(c.timeText, "");
    EXPECT_EQ(c.utcTime.hour, 0xFF);
}

}  // namespace
}  // namespace sarnel
