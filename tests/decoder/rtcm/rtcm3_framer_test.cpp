// The RTCM 3 framer: CRC-24Q, reserved bits, dispatch, filter, clock and ids.

#include "decoder/rtcm/rtcm3_framer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <random>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/stream_decoder.h"
#include "tests/decoder/rtcm/rtcm_frame_builder.h"
#include "tests/decoder/rtcm/rtcm_stream_fixture.h"

namespace sarnel::rtcm {
namespace {

using rtcmtest::concat;
using rtcmtest::drain;
using rtcmtest::FrameBuilder;
using rtcmtest::put;
using rtcmtest::Taken;

std::vector<uint32_t> ids(const std::vector<Taken>& records) {
    std::vector<uint32_t> out;
    for (const Taken& t : records) out.push_back(t.id);
    return out;
}

bool seen(StreamDecoder& d, uint32_t id) { return d.seenIds.contains(id); }

std::vector<uint8_t> frame1005() {
    return FrameBuilder(1005).set(36, 12, 2315).set(58, 38, 12345).set(138, 38, 777).build();
}

// A GPS MSM4 message of one satellite and one signal.
std::vector<uint8_t> gpsMsm4(uint32_t epochMs, uint32_t number = 1074) {
    FrameBuilder b(number);
    b.set(48, 30, epochMs).set(96 + 5, 1, 1).set(160 + 2, 1, 1).set(193, 1, 1);
    b.set(194, 8, 70).set(202, 10, 0).setSigned(212, 15, 10).setSigned(227, 22, 10).set(249, 4, 5).set(253, 1, 0).set(254, 6, 44);
    return b.build();
}

std::vector<uint8_t> sub4074(uint32_t subType, std::initializer_list<std::pair<uint32_t, std::pair<uint32_t, uint64_t>>> fields,
                             int payload) {
    FrameBuilder b(4074);
    b.set(36, 12, subType);
    for (const auto& [pos, field] : fields) b.set(pos, field.first, field.second);
    return b.build(payload);
}

TEST(Rtcm3Framer, GoodFrameGivesItsRecordStampedWithTheClock) {
    StreamDecoder d;
    put(d, frame1005());
    const auto records = drain(d);
    ASSERT_EQ(ids(records), std::vector<uint32_t>{53});
    const auto r = records[0].as<StationArpRecord>();
    EXPECT_EQ(r.timeOfWeekMs, 0xFFFFFFFFu);  // the clock knows no time yet
    EXPECT_EQ(r.stationId, 2315);
    EXPECT_EQ(r.ecefX, 12345u);
    EXPECT_EQ(d.heldBytes(), 0u);
    EXPECT_EQ(d.framerState, kFramerSearch);
}

TEST(Rtcm3Framer, BrokenCrcCostsOneByteAndTheNextFrameSurvives) {
    auto bad = frame1005();
    bad[10] ^= 0x01;
    const auto good = frame1005();
    std::vector<uint8_t> lead = concat({bad, good});
    StreamDecoder d;
    put(d, lead);
    EXPECT_EQ(ids(drain(d)), std::vector<uint32_t>{53});

    // A good frame starting inside the bad one's bytes is found from the next byte.
    auto overlap = bad;
    overlap.resize(1);
    overlap.insert(overlap.end(), good.begin(), good.end());  // 0xD3 then a whole frame
    StreamDecoder e;
    put(e, overlap);
    EXPECT_EQ(ids(drain(e)), std::vector<uint32_t>{53});
    EXPECT_EQ(e.heldBytes(), 0u);
}

TEST(Rtcm3Framer, ReservedBitsCostOneByte) {
    for (uint8_t reserved : {0x04, 0x80, 0xFC}) {
        auto f = frame1005();
        f[1] |= reserved;  // would read as a length above 1023 with the reserved bits
        StreamDecoder d;
        put(d, concat({f, frame1005()}));
        EXPECT_EQ(ids(drain(d)), std::vector<uint32_t>{53}) << int{reserved};
    }
}

TEST(Rtcm3Framer, WaitsForTheWholeFrameInAnySplit) {
    const auto f = concat({frame1005(), gpsMsm4(1000), frame1005()});
    StreamDecoder d;
    for (uint8_t byte : f) {
        d.putData(&byte, 1);
    }
    EXPECT_EQ(ids(drain(d)), (std::vector<uint32_t>{53, 61, 53}));
    // Two header bytes alone: the framer waits without consuming.
    StreamDecoder e;
    put(e, {0xD3, 0x00});
    EXPECT_EQ(e.heldBytes(), 2u);
}

TEST(Rtcm3Framer, LongestFrameIsFramed) {
    FrameBuilder b(1230);
    b.set(8 * 1026 - 1, 1, 1);
    const auto f = b.build(1023);
    ASSERT_EQ(f.size(), 1029u);
    StreamDecoder d;
    put(d, concat({f, frame1005()}));
    EXPECT_EQ(ids(drain(d)), std::vector<uint32_t>{53});
    EXPECT_EQ(d.heldBytes(), 0u);
}

TEST(Rtcm3Framer, UnknownAndUnsupportedMessagesAreConsumedWithoutRecordOrId) {
    StreamDecoder d;
    put(d, concat({FrameBuilder(1230).set(40, 8, 1).build(), gpsMsm4(1000, 1084), FrameBuilder(4074).set(36, 12, 16).build(20),
                   FrameBuilder(4074).set(36, 12, 250).build(20), FrameBuilder(910).set(36, 8, 18).build(20), frame1005()}));
    EXPECT_EQ(ids(drain(d)), std::vector<uint32_t>{53});
    uint32_t all[256];
    EXPECT_EQ(d.getMsgs(all, 256), 1u);
    EXPECT_EQ(all[0], 53u);
}

TEST(Rtcm3Framer, MsmUpdatesTheClockWhateverTheFilter) {
    StreamDecoder d;
    d.setOutMsgId(53);
    put(d, gpsMsm4(18000));
    EXPECT_TRUE(drain(d).empty());
    EXPECT_TRUE(seen(d, 61));
    EXPECT_EQ(d.clock.gpsTime.tow, 18000u);
    EXPECT_STREQ(d.clock.timeText, "000000.000");
    put(d, frame1005());
    const auto records = drain(d);
    ASSERT_EQ(ids(records), std::vector<uint32_t>{53});
    EXPECT_EQ(records[0].as<StationArpRecord>().timeOfWeekMs, 18000u);
}

TEST(Rtcm3Framer, MsmRecordCarriesTheClocksWeekAndText) {
    StreamDecoder d;
    GPSTIME t{};
    t.tow = 0;
    t.week = 2007;
    d.clock.updateGPST(t);
    put(d, gpsMsm4(289790000));
    const auto records = drain(d);
    ASSERT_EQ(ids(records), std::vector<uint32_t>{61});
    const auto& r = *reinterpret_cast<const MsmObservationRecord*>(records[0].bytes.data());
    EXPECT_EQ(r.timeOfWeekMs, 289790000u);
    EXPECT_EQ(r.week, 2007);
    EXPECT_STREQ(r.timeText, "082932.000");
    EXPECT_EQ(r.cellCount, 1);
}

// An MSM7 message of one satellite on signal 2 with the given 30-bit epoch
// field; `more`: the multiple-message bit (more messages of this epoch follow).
std::vector<uint8_t> msm7(uint32_t number, uint32_t epochField, bool more = false) {
    FrameBuilder b(number);
    b.set(48, 30, epochField).set(78, 1, more ? 1 : 0).set(96 + 3, 1, 1).set(160 + 2, 1, 1).set(193, 1, 1);
    b.set(194, 8, 70).set(202, 4, 8).set(206, 10, 0).setSigned(216, 14, 0);
    b.setSigned(230, 20, 0).setSigned(250, 24, 0).set(274, 10, 600).set(284, 1, 0).set(285, 10, 720).setSigned(295, 15, 0);
    return b.build();
}

// A GLONASS MSM7 message of one satellite (channel +1) on signal 2.
std::vector<uint8_t> glonassMsm7(uint32_t day, uint32_t timeOfDayMs, bool more = false) {
    return msm7(1087, (day << 27) | timeOfDayMs, more);
}

// GLONASS epochs (UTC(SU) day and time of day) become GPS time with the leap
// seconds in force at the clock's GPS time: a 2012 capture is 16 s ahead of
// UTC, not 18. Without a week the latest value stands.
TEST(Rtcm3Framer, GlonassEpochUsesTheLeapSecondsInForce) {
    struct Case {
        const char* what;
        uint16_t week;  // 0xFFFF: the clock knows no week
        uint32_t towMs;
        int32_t leap;
    };
    const Case cases[] = {
        {"no week yet", 0xFFFF, 0, 18},
        {"2004", 1290, 0, 13},
        {"2012-10-15", 1710, 129600000, 16},
        {"last GPS second before 2012-07-01 00:00 UTC", 1695, 15999, 15},
        {"2012-07-01 00:00 UTC", 1695, 16000, 16},
        {"2015-07-01 00:00 UTC", 1851, 259217000, 17},
        {"last GPS second of 2016", 1930, 17999, 17},
        {"2017-01-01 00:00 UTC", 1930, 18000, 18},
        {"2018-06-28", 2007, 289790000, 18},
    };
    const uint32_t day = 1;
    const uint32_t timeOfDay = 43200000;  // 12:00 Moscow time
    for (const Case& c : cases) {
        StreamDecoder d;
        if (c.week != 0xFFFF) {
            GPSTIME t{};
            t.tow = c.towMs;
            t.week = c.week;
            d.clock.updateGPST(t);
        }
        put(d, glonassMsm7(day, timeOfDay));
        const auto records = drain(d);
        ASSERT_EQ(ids(records), std::vector<uint32_t>{62}) << c.what;
        const auto& r = *reinterpret_cast<const MsmObservationRecord*>(records[0].bytes.data());
        const int64_t expected = (int64_t{day} * 86400 + c.leap - 10800) * 1000 + timeOfDay;
        EXPECT_EQ(r.timeOfWeekMs, static_cast<uint32_t>(expected)) << c.what;
    }
}

// The real case: a mixed stream whose RMC sentence dates it in 2012.
TEST(Rtcm3Framer, GlonassEpochOfA2012StreamDatedByItsRmcSentence) {
    StreamDecoder d;
    const std::string rmc = "$GPRMC,093000.00,A,4807.038,N,01131.000,E,0.1,1.0,151012,,,A*";
    uint8_t x = 0;
    for (size_t i = 1; i + 1 < rmc.size(); ++i) x ^= static_cast<uint8_t>(rmc[i]);
    char sum[8];
    std::snprintf(sum, sizeof sum, "%02X\r\n", x);
    const std::string line = rmc + sum;
    d.putData(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint32_t>(line.size()));
    drain(d);
    ASSERT_EQ(d.clock.gpsTime.week, 1710);  // Monday 2012-10-15
    put(d, glonassMsm7(1, 45000000));       // 12:30 Moscow time, 09:30 UTC
    const auto records = drain(d);
    ASSERT_EQ(ids(records), std::vector<uint32_t>{62});
    const auto& r = *reinterpret_cast<const MsmObservationRecord*>(records[0].bytes.data());
    EXPECT_EQ(r.timeOfWeekMs, (86400u + 9 * 3600u + 30 * 60u + 16u) * 1000u);  // UTC + 16 s
}

// Broadcast ephemerides of Monday 2012-10-15 (GPS week 1710), reference time
// 10:00 GPS time (time of week 122400 s), as each system counts its week.
std::vector<uint8_t> ephemeris2012(uint32_t number) {
    switch (number) {
        case 1019: return FrameBuilder(1019).set(36, 6, 9).set(42, 10, 1710 % 1024).set(312, 16, 122400 / 16).build(61);
        case 1044: return FrameBuilder(1044).set(36, 4, 1).set(470, 10, 1710 % 1024).set(270, 16, 122400 / 16).build(61);
        case 1042: return FrameBuilder(1042).set(36, 6, 7).set(42, 13, 1710 - 1356).set(323, 17, 122384 / 8).build(64);
        case 1046: return FrameBuilder(1046).set(36, 6, 11).set(42, 12, 1710 - 1024).set(318, 14, 122400 / 60).build(63);
        default: return {};
    }
}

// 2012-10-15 09:30:00 UTC: GPS time of week 120616 s (UTC + 16 s); Moscow time
// 12:30, GLONASS day 1 (Monday), time of day 45000000 ms.
constexpr uint32_t kGpsEpoch2012 = 120616000;
constexpr uint32_t kGlonassDay2012 = 1;
constexpr uint32_t kGlonassTimeOfDay2012 = 45000000;

// A stream of RTCM alone never gives the clock a week, yet it says its date
// itself: a 2012 capture's GLONASS epoch equals the GPS epoch of its group.
TEST(Rtcm3Framer, GlonassEpochOfARtcmOnlyStreamEqualsTheGpsEpochOfItsGroup) {
    StreamDecoder d;
    put(d, concat({ephemeris2012(1019), msm7(1077, kGpsEpoch2012, true),
                   glonassMsm7(kGlonassDay2012, kGlonassTimeOfDay2012)}));
    const auto records = drain(d);
    ASSERT_EQ(ids(records), (std::vector<uint32_t>{55, 61, 62}));
    const auto gps = records[1].as<MsmObservationRecord>();
    const auto glonass = records[2].as<MsmObservationRecord>();
    EXPECT_EQ(gps.timeOfWeekMs, kGpsEpoch2012);
    EXPECT_EQ(glonass.timeOfWeekMs, kGpsEpoch2012);
    EXPECT_EQ(glonass.week, 0xFFFF);  // the clock still knows no week
}

// Where the leap seconds of a GLONASS epoch come from while the clock knows no
// week: the date of the latest broadcast ephemeris (GPS and QZSS weeks modulo
// 1024 in the era of the present date, here fixed at week 2400, 2026), which
// a GPS or Galileo epoch before it in the group does not overrule with fewer
// leap seconds (it may be an earlier group's), else that epoch, else 18.
TEST(Rtcm3Framer, GlonassLeapSecondsFromWhatTheStreamSays) {
    const auto glonass = glonassMsm7(kGlonassDay2012, kGlonassTimeOfDay2012);
    // A 2016 GPS ephemeris: week 1900 (2016-06-05), sent as 876.
    const auto ephemeris2016 = FrameBuilder(1019).set(42, 10, 1900 % 1024).set(312, 16, 3600).build(61);
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> frames;
        uint16_t clockWeek;  // 0xFFFF: none
        uint32_t leap;
    };
    const Case cases[] = {
        {"nothing", {}, 0xFFFF, 18},
        {"GPS ephemeris", {ephemeris2012(1019)}, 0xFFFF, 16},
        {"QZSS ephemeris", {ephemeris2012(1044)}, 0xFFFF, 16},
        {"BDS ephemeris", {ephemeris2012(1042)}, 0xFFFF, 16},
        {"Galileo ephemeris", {ephemeris2012(1046)}, 0xFFFF, 16},
        {"2016 ephemeris", {ephemeris2016}, 0xFFFF, 17},
        {"latest ephemeris", {ephemeris2016, ephemeris2012(1046)}, 0xFFFF, 16},
        {"GPS epoch of the group", {msm7(1074, kGpsEpoch2012, true)}, 0xFFFF, 16},
        {"ephemeris before a group that gives fewer", {ephemeris2016, msm7(1077, kGpsEpoch2012, true)}, 0xFFFF, 17},
        {"GPS message that ended its group", {msm7(1077, kGpsEpoch2012, false)}, 0xFFFF, 18},
        {"group ended unseen: the Galileo epoch of the next group",
         {msm7(1077, kGpsEpoch2012 - 1000, true), msm7(1097, kGpsEpoch2012, true)}, 0xFFFF, 16},
        {"Galileo of the same epoch", {msm7(1077, kGpsEpoch2012, true), msm7(1097, kGpsEpoch2012, true)}, 0xFFFF, 16},
        {"the clock's week first", {ephemeris2016, msm7(1077, kGpsEpoch2012 + 2000, true)}, 1710, 16},
    };
    for (const Case& c : cases) {
        StreamDecoder d;
        d.rtcmState.presentGpsWeek = [] { return 2400u; };
        if (c.clockWeek != 0xFFFF) {
            GPSTIME t{};
            t.tow = kGpsEpoch2012;
            t.week = c.clockWeek;
            d.clock.updateGPST(t);
        }
        for (const auto& f : c.frames) put(d, f);
        drain(d);
        put(d, glonass);
        const auto records = drain(d);
        ASSERT_EQ(ids(records), std::vector<uint32_t>{62}) << c.what;
        // Monday 12:30 Moscow time: (86400 + leap - 10800) s + 45000 s.
        EXPECT_EQ(records[0].as<MsmObservationRecord>().timeOfWeekMs, 120600000u + c.leap * 1000u) << c.what;
    }
}

// The GLONASS MSM7 message of a GPS epoch as a stream with the given leap
// seconds sends it: Monday (GLONASS day 1), time of day in Moscow time.
std::vector<uint8_t> glonassAt(uint32_t gpsEpochMs, uint32_t leap, bool more = true) {
    return glonassMsm7(1, gpsEpochMs - (86400u + leap - 10800u) * 1000u, more);
}

// A GPS epoch serves the GLONASS messages of one GLONASS epoch only. A GLONASS
// message of another epoch (its group's closing message and GPS message lost)
// takes the leap seconds the stream last showed by a GPS and a GLONASS epoch of
// one group, else the date of an ephemeris, which one contrary group does not
// overrule; away from a UTC midnight a new leap second is followed once two
// groups in a row show it. Epochs of
// 2012-10-15 (16 leap seconds; 15 before 2012-07-01): 09:30:00 UTC is
// 120616000 ms of GPS week 1710.
TEST(Rtcm3Framer, GlonassEpochOfALaterGroupNeverTakesAnEarlierGpsEpoch) {
    const uint32_t e = kGpsEpoch2012;
    const auto ephemeris2016 = FrameBuilder(1019).set(42, 10, 1900 % 1024).set(312, 16, 3600).build(61);
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> frames;
        std::vector<uint32_t> glonassEpochs;  // worked out by hand
    };
    const Case cases[] = {
        {"group 1 closing and group 2 GPS lost",
         {msm7(1077, e, true), glonassAt(e, 16), msm7(1097, e, true),  // group 1, its closing message lost
          glonassAt(e + 1000, 16), msm7(1097, e + 1000, false)},       // group 2 without GPS
         {120616000, 120617000}},
        {"an ephemeris date against one contrary group",
         {ephemeris2016, msm7(1077, e, true), glonassAt(e, 16), msm7(1097, e, true), glonassAt(e + 1000, 16),
          msm7(1097, e + 1000, false)},
         {120617000, 120618000}},
        {"two GLONASS messages of one epoch in a group",
         {msm7(1077, e, true), glonassAt(e, 16), glonassAt(e, 16), msm7(1097, e, false)},
         {120616000, 120616000}},
        {"a new leap second shown by two groups in a row",
         {msm7(1077, e - 3000, true), glonassAt(e - 3000, 15), msm7(1097, e - 3000, false),  // 15 s
          msm7(1077, e - 2000, true), glonassAt(e - 2000, 16), msm7(1097, e - 2000, false),  // 16 s once: 15 s kept
          msm7(1077, e, true), glonassAt(e, 16), msm7(1097, e, true),                        // 16 s again, closing lost
          glonassAt(e + 1000, 16), msm7(1097, e + 1000, false)},                             // GPS lost
         {120613000, 120613000, 120616000, 120617000}},
    };
    for (const Case& c : cases) {
        StreamDecoder d;
        d.rtcmState.presentGpsWeek = [] { return 2400u; };
        for (const auto& f : c.frames) put(d, f);
        std::vector<uint32_t> glonass;
        for (const Taken& t : drain(d))
            if (t.id == 62) glonass.push_back(t.as<MsmObservationRecord>().timeOfWeekMs);
        EXPECT_EQ(glonass, c.glonassEpochs) << c.what;
    }
}

// A leap second is inserted at a UTC midnight: the group there that shows the
// new value is followed at once. The leap second of 2015-07-01 (16 s before,
// 17 s from 00:00:00 UTC, a Wednesday of GPS week 1851): Moscow time is UTC +
// 3 h, so the GLONASS epochs lie on day 3 around 03:00. 00:00:00 UTC is GPS
// time of week 259217000 ms. The same groups an hour later show a contrary
// value away from a midnight: it is followed from the second group on.
TEST(Rtcm3Framer, GlonassEpochFollowsANewLeapSecondShownAtAUtcMidnight) {
    struct Group {
        uint32_t gpsEpochMs;
        uint32_t glonassTimeOfDayMs;
    };
    const auto stream = [](std::initializer_list<Group> groups) {
        std::vector<std::vector<uint8_t>> frames;
        for (const Group& g : groups) {
            frames.push_back(msm7(1077, g.gpsEpochMs, true));
            frames.push_back(glonassMsm7(3, g.glonassTimeOfDayMs, true));
            frames.push_back(msm7(1097, g.gpsEpochMs, false));
        }
        return frames;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> frames;
        std::vector<uint32_t> glonassEpochs;
    };
    const Case cases[] = {
        {"23:59:58 and 23:59:59 UTC with 16 s, 00:00:00 and 00:00:01 with 17 s",
         stream({{259214000, 10798000}, {259215000, 10799000}, {259217000, 10800000}, {259218000, 10801000}}),
         {259214000, 259215000, 259217000, 259218000}},
        {"the same an hour later",
         stream({{262814000, 14398000}, {262815000, 14399000}, {262817000, 14400000}, {262818000, 14401000}}),
         {262814000, 262815000, 262816000, 262818000}},
    };
    for (const Case& c : cases) {
        StreamDecoder d;
        for (const auto& f : c.frames) put(d, f);
        std::vector<uint32_t> glonass;
        for (const Taken& t : drain(d))
            if (t.id == 62) glonass.push_back(t.as<MsmObservationRecord>().timeOfWeekMs);
        EXPECT_EQ(glonass, c.glonassEpochs) << c.what;
    }
}

// The leap second of 2017-01-01 in a stream of RTCM alone whose only date is
// a GPS ephemeris from before it (week 1929, Saturday 22:00, toe 597600 s),
// where the row sends one, and one from after it (week 1930, Sunday 02:00,
// toe 7200 s, broadcast from before the midnight) before the group the row
// names. 00:00:00 UTC is GPS time of week 18000 ms of week 1930; GPS - UTC is
// 17 s before, 18 s from then, so the groups at 15000 and 16000 ms are
// 23:59:58 and 23:59:59 UTC of 2016. Moscow time is UTC + 3 h: the GLONASS
// epochs lie on day 0 (Sunday) around 03:00. The BDS epochs are stated in BDS
// time (GPS - 14 s). A row may give groups of its own; every group ends with
// a closing message unless the row loses it.
TEST(Rtcm3Framer, GlonassEpochsAtALeapSecondOfAStreamOfRtcmAlone) {
    constexpr uint32_t kWeekMs = 604800000;
    const auto glonassOf = [](uint32_t gpsEpochMs, uint32_t leap, bool more) {
        const uint32_t moscow = (gpsEpochMs + kWeekMs - leap * 1000 + 10800000) % kWeekMs;
        return glonassMsm7(moscow / 86400000, moscow % 86400000, more);
    };
    const auto before = FrameBuilder(1019).set(42, 10, 1929 % 1024).set(312, 16, 597600 / 16).build(61);
    const auto after = FrameBuilder(1019).set(42, 10, 1930 % 1024).set(312, 16, 7200 / 16).build(61);
    const uint32_t epochs[] = {15000, 16000, 18000, 19000, 20000, 21000};
    constexpr size_t kNoAfter = std::size(epochs);
    constexpr size_t kNoLoss = SIZE_MAX;
    struct Case {
        const char* what;
        std::vector<uint32_t> order;  // message numbers of each group
        size_t afterBefore;           // the ephemeris from after goes before this one of `epochs`
        std::vector<uint32_t> glonassEpochs;  // worked out by hand
        size_t firstGroup = 0;                // the stream begins at this one of `epochs`
        bool ephemerisFromBefore = true;
        std::vector<uint32_t> ownEpochs = {};  // GPS epochs of the groups in place of `epochs`
        size_t closingLostIn = kNoLoss;        // the group whose closing message is lost
    };
    const Case cases[] = {
        {"BDS after GLONASS: the GLONASS epoch at the midnight lies between two of its GPS-scale epoch",
         {1077, 1097, 1087, 1127}, kNoAfter, {15000, 16000, 18000, 19000, 20000, 21000}},
        {"GLONASS last: the epochs past the midnight keep 17 s until the ephemeris from after it",
         {1077, 1097, 1127, 1087}, 5, {15000, 16000, 18000, 18000, 19000, 21000}},
        {"GLONASS first: the epoch at the midnight and the next keep 17 s, even with an ephemeris",
         {1087, 1077, 1097, 1127}, kNoAfter, {15000, 16000, 17000, 18000, 20000, 21000}},
        // Two are off: the first (17000 where 16000 is right) has nothing to
        // go by and takes 18 s; the midnight's (17000 where 18000 is right)
        // takes the 17 s its group before agreed on with its GPS epoch, as a
        // stream without a date cannot tell a leap-second midnight from any
        // other. The midnight group agrees on 18 s in turn, so the epoch at
        // 00:00:01 is right: only one epoch from the midnight on keeps 17 s,
        // where a stream begun earlier keeps it in two.
        {"GLONASS first, no ephemeris, begun one group before the midnight: only the first and the midnight's off",
         {1087, 1077, 1097, 1117, 1127}, kNoAfter, {17000, 17000, 19000, 20000, 21000}, 1, false},
        // An ephemeris dated after the leap second that came before the
        // group dates it: a stream begun one group before the midnight has
        // agreed on nothing yet, so the ephemeris's 18 s stand from the
        // first group after it on.
        {"GLONASS first, begun one group before the midnight, the ephemeris from after before the midnight's group: "
         "all right",
         {1087, 1077, 1097, 1127}, 2, {16000, 18000, 19000, 20000, 21000}, 1},
        {"GLONASS first, begun one group before the midnight, the ephemeris from after following the midnight's "
         "group: only the midnight's keeps 17 s",
         {1087, 1077, 1097, 1127}, 3, {16000, 17000, 19000, 20000, 21000}, 1},
        // Broadcast from before the midnight, the ephemeris from after it
        // dates no epoch before the midnight past the leap second: those take
        // 17 s.
        {"GLONASS last, the ephemeris from after arriving at 23:59:59 UTC: all right",
         {1077, 1097, 1127, 1087}, 1, {15000, 16000, 18000, 19000, 20000, 21000}},
        {"GLONASS first, both ephemerides before the stream: all right",
         {1087, 1077, 1097, 1127}, 0, {15000, 16000, 18000, 19000, 20000, 21000}},
        // Days later the stale ephemeris from after the leap second still
        // dates the epochs: 86 h and 167 h after the midnight (3.5 days and
        // nearly a week after its reference time) both lie past the leap
        // second, a week after the instants before it that share their
        // Moscow day and time of day.
        {"GLONASS last, the only date the ephemeris from after, groups 86 h and 167 h after the midnight: 18 s",
         {1077, 1097, 1127, 1087}, 0, {309618000, 601218000}, 0, false, {309618000, 601218000}},
        // 167 h 45 min after the midnight shares its Moscow day and time of
        // day with 23:45 UTC before it, in the hours before the date in which
        // the ephemeris may have been broadcast; the epoch at 86 h took the
        // date's 18 s, so the stream has passed the leap second.
        {"the same with groups 86 h and 167 h 45 min after the midnight: 18 s",
         {1077, 1097, 1127, 1087}, 0, {309618000, 603918000}, 0, false, {309618000, 603918000}},
        // GLONASS between GPS and Galileo shows 17 s before the midnight, two
        // groups in a row: the stream holds 17 s. Where no epoch falls in the
        // first second of the UTC day, the group at 00:00:02 keeps them (its
        // GPS epoch before GLONASS gives 18 s away from a midnight, once), the
        // next takes the 18 s shown twice.
        {"GPS, GLONASS, Galileo, the first group at 00:00:02 UTC: it keeps 17 s",
         {1077, 1087, 1097}, 0, {14000, 15000, 16000, 19000, 21000}, 0, true, {14000, 15000, 16000, 20000, 21000}},
        // The first group's closing message lost, its GLONASS message goes
        // with the next group, whose own GLONASS message matches its GPS
        // epoch with 17 s: no fewer than the date of the ephemeris from after
        // gives at that epoch, before the midnight. It takes the carried
        // one's place in its group, and the stream decodes as it does whole.
        {"the same with the first group's closing message lost: as whole",
         {1077, 1087, 1097}, 0, {14000, 15000, 16000, 19000, 21000}, 0, true, {14000, 15000, 16000, 20000, 21000}, 0},
    };
    for (const Case& c : cases) {
        StreamDecoder d;
        d.rtcmState.presentGpsWeek = [] { return 2400u; };
        if (c.ephemerisFromBefore) put(d, before);
        const std::vector<uint32_t> groupEpochs =
            c.ownEpochs.empty() ? std::vector<uint32_t>(std::begin(epochs), std::end(epochs)) : c.ownEpochs;
        for (size_t g = c.firstGroup; g < groupEpochs.size(); ++g) {
            if (g == c.afterBefore) put(d, after);
            const uint32_t gps = groupEpochs[g];
            const uint32_t leap = gps < 18000 ? 17 : 18;
            for (size_t m = 0; m < c.order.size(); ++m) {
                const bool more = m + 1 < c.order.size();
                if (!more && g == c.closingLostIn) continue;
                switch (c.order[m]) {
                    case 1087: put(d, glonassOf(gps, leap, more)); break;
                    case 1127: put(d, msm7(1127, (gps + kWeekMs - 14000) % kWeekMs, more)); break;
                    default: put(d, msm7(c.order[m], gps, more)); break;
                }
            }
        }
        std::vector<uint32_t> glonass;
        for (const Taken& t : drain(d))
            if (t.id == 62) glonass.push_back(t.as<MsmObservationRecord>().timeOfWeekMs);
        EXPECT_EQ(glonass, c.glonassEpochs) << c.what;
    }
}

// The week each broadcast ephemeris gives the stream, pinned at the leap second
// of 2017-01-01 00:00 UTC: GPS week 1930 begins that Sunday, GPS - UTC is 17 s
// before and 18 s from then. Each ephemeris has its reference time either on
// Saturday 22:00 of week 1929 (toe 597600 s) or on Sunday 02:00 of week 1930
// (toe 7200 s); one week too many or too few puts it on the other side of the
// step. Weeks as sent: GPS and QZSS modulo 1024 (1929 as 905, 1930 as 906;
// week 2400 as the present puts them in the era of weeks 1024 to 2047), BDS
// from 2006-01-01 = GPS week 1356 (573, 574), Galileo from 1999-08-22 = GPS
// week 1024 (905, 906). The GLONASS epoch of the stream (no clock week, no
// group GPS epoch), day 1 at 12:30 Moscow time: (86400 + leap - 10800) s +
// 45000 s = 120617000 ms with 17 s, 120618000 ms with 18 s.
TEST(Rtcm3Framer, EachEphemerisGivesTheStreamItsWeek) {
    struct Case {
        uint32_t number;
        uint32_t sentWeek;
        uint32_t toeSeconds;
        uint32_t presentWeek;
        uint32_t glonassEpochMs;
    };
    const Case cases[] = {
        {1019, 905, 597600, 2400, 120617000}, {1019, 906, 7200, 2400, 120618000},
        {1019, 906, 7200, 1930, 120618000},  // the ephemeris of the present week
        {1044, 905, 597600, 2400, 120617000}, {1044, 906, 7200, 2400, 120618000},
        {1042, 573, 597600, 2400, 120617000}, {1042, 574, 7200, 2400, 120618000},
        {1046, 905, 597600, 2400, 120617000}, {1046, 906, 7200, 2400, 120618000},
    };
    for (const Case& c : cases) {
        FrameBuilder b(c.number);
        switch (c.number) {
            case 1019: b.set(42, 10, c.sentWeek).set(312, 16, c.toeSeconds / 16); break;
            case 1044: b.set(470, 10, c.sentWeek).set(270, 16, c.toeSeconds / 16); break;
            case 1042: b.set(42, 13, c.sentWeek).set(323, 17, c.toeSeconds / 8); break;
            case 1046: b.set(42, 12, c.sentWeek).set(318, 14, c.toeSeconds / 60); break;
            default: break;
        }
        const int payload = c.number == 1042 ? 64 : c.number == 1046 ? 63 : 61;
        StreamDecoder d;
        d.rtcmState.presentGpsWeek = c.presentWeek == 1930 ? +[] { return 1930u; } : +[] { return 2400u; };
        put(d, concat({b.build(payload), glonassMsm7(1, 45000000)}));
        const auto records = drain(d);
        ASSERT_EQ(records.size(), 2u) << c.number << " week " << c.sentWeek;
        EXPECT_EQ(records[1].as<MsmObservationRecord>().timeOfWeekMs, c.glonassEpochMs)
            << c.number << " week " << c.sentWeek << " present " << c.presentWeek;
    }
}

TEST(Rtcm3Framer, MsmIdFollowsTheSystem) {
    StreamDecoder d;
    for (uint32_t number : {1074u, 1094u, 1124u, 1114u}) put(d, gpsMsm4(1000, number));
    EXPECT_EQ(ids(drain(d)), (std::vector<uint32_t>{61, 63, 64, 65}));
}

TEST(Rtcm3Framer, StationMessagesOnlyUnderTheirFilter) {
    StreamDecoder d;
    d.setOutMsgId(61);
    put(d, frame1005());
    EXPECT_TRUE(drain(d).empty());
    EXPECT_FALSE(seen(d, 53));
    d.setOutMsgId(54);
    put(d, FrameBuilder(1013).set(81, 5, 0).set(93, 1, 0).build());
    EXPECT_EQ(ids(drain(d)), std::vector<uint32_t>{54});
}

std::vector<uint8_t> gpsEphemeris() { return FrameBuilder(1019).set(36, 6, 9).set(42, 10, 1000).build(61); }

// Ephemerides reach the caller under their own ids.
TEST(Rtcm3Framer, EphemeridesAreQueuedUnderTheirOwnIds) {
    StreamDecoder d;
    put(d, concat({gpsEphemeris(), FrameBuilder(1020).set(36, 6, 3).build(45), FrameBuilder(1042).build(64),
                   FrameBuilder(1044).build(61), FrameBuilder(1046).build(63)}));
    const auto records = drain(d);
    EXPECT_EQ(ids(records), (std::vector<uint32_t>{55, 56, 58, 59, 57}));
    EXPECT_EQ(records[0].as<KeplerEphemerisRecord>().satelliteId, 9u);
    EXPECT_EQ(records[0].as<KeplerEphemerisRecord>().week, 1000u);
    EXPECT_EQ(records[1].as<GlonassEphemerisRecord>().slot, 3u);

    d.setOutMsgId(57);
    put(d, concat({gpsEphemeris(), FrameBuilder(1046).build(63)}));
    EXPECT_EQ(ids(drain(d)), std::vector<uint32_t>{57});
    EXPECT_TRUE(seen(d, 55));  // decoded, stopped by the filter

    // A frame of the wrong length gives nothing.
    StreamDecoder e;
    put(e, FrameBuilder(1019).build(60));
    EXPECT_TRUE(drain(e).empty());
    EXPECT_FALSE(seen(e, 55));
}

TEST(Rtcm3Framer, KlobucharUnderItsFilterIsStampedAtFourWithTextAtTwelve) {
    StreamDecoder d;
    d.setOutMsgId(79);
    put(d, gpsMsm4(18000));
    put(d, sub4074(251, {{48, {8, 0}}, {56, {8, 1}}}, 12));
    const auto records = drain(d);
    ASSERT_EQ(ids(records), std::vector<uint32_t>{79});
    uint32_t tow;
    std::memcpy(&tow, records[0].bytes.data() + 4, 4);
    EXPECT_EQ(tow, 18000u);
    EXPECT_STREQ(reinterpret_cast<const char*>(records[0].bytes.data() + 12), "000000.000");
}

TEST(Rtcm3Framer, MakerTimesFeedTheClockWhateverTheFilter) {
    struct Case { const char* what; std::vector<uint8_t> frame; uint32_t tow; uint16_t week; };
    const Case cases[] = {
        {"4074/243", sub4074(243, {{48, {30, 5000}}, {78, {16, 2100}}}, 11), 5000, 2100},
        {"4074/254", sub4074(254, {{56, {16, 2101}}, {72, {32, 6000}}, {104, {32, 0}}}, 14), 6000, 2101},
        {"4074/255", sub4074(255, {{56, {16, 2102}}, {72, {32, 7000}}}, 149), 7000, 2102},
        {"910/34", FrameBuilder(910).set(36, 8, 34).set(44, 30, 8000).set(74, 16, 2103).build(19), 8000, 2103},
        {"999/21", FrameBuilder(999).set(36, 8, 21).set(169, 30, 9000).set(199, 16, 2104).build(57), 9000, 2104},
    };
    for (const Case& c : cases) {
        for (uint32_t filter : {0u, 53u}) {
            StreamDecoder d;
            d.setOutMsgId(filter);
            put(d, c.frame);
            EXPECT_EQ(d.clock.gpsTime.tow, c.tow) << c.what << " filter " << filter;
            EXPECT_EQ(d.clock.gpsTime.week, c.week) << c.what;
            EXPECT_EQ(drain(d).size(), filter == 0 ? 1u : 0u) << c.what;
        }
    }
}

TEST(Rtcm3Framer, MakerTimeWithoutWeekOnlyMovesTheTimeOfWeekAndUnknownClears) {
    StreamDecoder d;
    GPSTIME t{};
    t.tow = 1000;
    t.week = 2000;
    d.clock.updateGPST(t);
    put(d, sub4074(255, {{56, {16, 0xFFFF}}, {72, {32, 0x1000}}}, 149));
    EXPECT_EQ(d.clock.gpsTime.tow, 0x1000u);
    EXPECT_EQ(d.clock.gpsTime.week, 2000);
    const auto records = drain(d);
    ASSERT_EQ(ids(records), std::vector<uint32_t>{82});
    EXPECT_STREQ(reinterpret_cast<const char*>(records[0].bytes.data() + 152), d.clock.timeText);

    put(d, sub4074(255, {{56, {16, 2000}}, {72, {32, 0xFFFFFFFF}}}, 149));
    EXPECT_EQ(d.clock.gpsTime.tow, 0xFFFFFFFFu);
    EXPECT_EQ(d.clock.gpsTime.week, 0xFFFF);
    EXPECT_STREQ(d.clock.timeText, "");
}

TEST(Rtcm3Framer, WrongLengthsOfMakerMessagesGiveNoRecordButTheirId) {
    StreamDecoder d;
    put(d, concat({FrameBuilder(910).set(36, 8, 33).build(8), FrameBuilder(999).set(36, 8, 21).build(56),
                   FrameBuilder(910).set(36, 8, 33).build(7)}));
    EXPECT_EQ(ids(drain(d)), std::vector<uint32_t>{85});
    EXPECT_TRUE(seen(d, 106));
}

TEST(Rtcm3Framer, ShortMakerFramesGiveNoRecordAndLeaveTheClock) {
    StreamDecoder d;
    put(d, concat({sub4074(255, {{72, {32, 7000}}}, 148), sub4074(243, {{48, {30, 7000}}}, 10),
                   sub4074(254, {{72, {32, 7000}}}, 13), sub4074(249, {}, 52), sub4074(251, {}, 11),
                   sub4074(253, {}, 4), FrameBuilder(910).set(36, 8, 34).set(44, 30, 7000).build(18),
                   FrameBuilder(910).set(36, 8, 17).build(29), FrameBuilder(1005).build(18),
                   FrameBuilder(1013).build(8)}));
    EXPECT_TRUE(drain(d).empty());
    EXPECT_EQ(d.clock.gpsTime.tow, 0xFFFFFFFFu);
    EXPECT_EQ(d.heldBytes(), 0u);
}

TEST(Rtcm3Framer, FilterFirstSubTypesAllocateNothingWhenStopped) {
    StreamDecoder d;
    d.setOutMsgId(61);
    put(d, concat({sub4074(253, {{48, {8, 1}}}, 5), sub4074(249, {}, 53), sub4074(251, {}, 12),
                   FrameBuilder(910).set(36, 8, 17).build(30), FrameBuilder(910).set(36, 8, 33).build(7)}));
    EXPECT_TRUE(drain(d).empty());
    for (uint32_t id : {80u, 78u, 79u, 83u, 85u}) EXPECT_TRUE(seen(d, id)) << id;
}

TEST(Rtcm3Framer, MakerRecordsStampsAndTexts) {
    StreamDecoder d;
    put(d, gpsMsm4(18000));
    drain(d);
    put(d, concat({sub4074(253, {{48, {8, 1}}, {56, {8, 0}}}, 5), sub4074(249, {{160, {32, 42}}}, 53),
                   FrameBuilder(910).set(36, 8, 17).build(30), FrameBuilder(910).set(36, 8, 33).build(7)}));
    const auto records = drain(d);
    ASSERT_EQ(ids(records), (std::vector<uint32_t>{80, 78, 83, 85}));
    const auto r253 = *reinterpret_cast<const Prop253Record*>(records[0].bytes.data());
    EXPECT_EQ(r253.gpsStamp.tow, 18000u);
    EXPECT_STREQ(r253.timeText, "000000.000");
    EXPECT_EQ(r253.satCount, 0);
    const auto r249 = records[1].as<Prop249Record>();
    EXPECT_EQ(r249.gpsStamp.tow, 18000u);  // the clock's, not the frame's
    for (size_t i : {2u, 3u}) {
        uint32_t tow;
        std::memcpy(&tow, records[i].bytes.data(), 4);
        EXPECT_EQ(tow, 18000u);
    }
}

TEST(Rtcm3Framer, RandomBytesNeverCrashAndLeaveNothingHalfDone) {
    std::mt19937 rng(8);
    std::vector<uint8_t> noise(200000);
    for (auto& b : noise) b = static_cast<uint8_t>(rng() % 4 == 0 ? 0xD3 : rng());
    StreamDecoder d;
    put(d, noise);
    drain(d);
    put(d, std::vector<uint8_t>(1100, 0));  // flushes any frame still waiting
    put(d, frame1005());
    const auto last = drain(d);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().id, 53u);
}

}  // namespace
}  // namespace sarnel::rtcm
