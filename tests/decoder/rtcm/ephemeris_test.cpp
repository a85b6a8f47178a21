// Ephemeris messages 1019, 1020, 1042, 1044 and 1046.

#include "decoder/rtcm/ephemeris.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/decoder/rtcm/rtcm_frame_builder.h"

namespace sarnel::rtcm {
namespace {

// A frame is 6 bytes longer than its payload and build() takes the payload size, so a total of 67
// asks for 61 bytes. Bit positions given to set() count from the start of the frame, which puts
// the message number at bit 24.
std::vector<uint8_t> sized(rtcmtest::FrameBuilder& b, uint32_t total) { return b.build(static_cast<int>(total) - 6); }

TEST(Ephemeris, GpsAccuracyTable) {
    struct Case { uint32_t index; double metres; };
    for (const Case c : {Case{0, 2.0}, {1, 2.8}, {14, 4096.0}, {15, 8192.0}}) {
        rtcmtest::FrameBuilder b(1019);
        b.set(52, 4, c.index);
        KeplerEphemerisRecord r{};
        ASSERT_EQ(decodeRtcm1019(sized(b, 67).data(), 67, r), 0);
        EXPECT_EQ(r.accuracy, c.metres) << c.index;
    }
}

// Each decoder accepts one exact length. The buffer is cut to match the length passed, and the
// 0x5A fill makes a stray write show up in the comparison, even a write of zero.
TEST(Ephemeris, WrongTotalLengthLeavesTheRecordUntouched) {
    struct Case { int (*decode)(const uint8_t*, uint32_t, KeplerEphemerisRecord&); uint32_t number, total; };
    const Case cases[] = {{decodeRtcm1019, 1019, 67}, {decodeRtcm1044, 1044, 67}, {decodeRtcm1042, 1042, 70},
                          {decodeRtcm1046, 1046, 69}};
    for (const Case& c : cases) {
        rtcmtest::FrameBuilder b(c.number);
        b.set(36, 6, 5);
        const auto frame = sized(b, c.total - 1);
        KeplerEphemerisRecord r;
        std::memset(&r, 0x5A, sizeof r);
        const KeplerEphemerisRecord before = r;
        EXPECT_EQ(c.decode(frame.data(), c.total - 1, r), 1) << c.number;
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << c.number;
    }
    // Too long is refused as well: 1020 is decoded at 51 bytes, and this frame has 52.
    rtcmtest::FrameBuilder g(1020);
    GlonassEphemerisRecord r{};
    EXPECT_EQ(decodeRtcm1020(sized(g, 52).data(), 52, r), 1);
    EXPECT_EQ(r.slot, 0u);
}

TEST(Ephemeris, ClockReferenceTimeScales) {
    struct Case { uint32_t number, total, first, width, field; uint64_t seconds; };
    // One step is 16 s in 1019 and 1044, 8 s in 1042 and 60 s in 1046. The product is stored
    // without a range check: 65535 * 16 = 1048560, more than the 604800 s of a week.
    const Case cases[] = {
        {1019, 67, 80, 16, 1, 16},      {1019, 67, 80, 16, 65535, 1048560}, {1042, 70, 78, 17, 1, 8},
        {1046, 69, 86, 14, 1, 60},      {1044, 67, 40, 16, 1, 16},
    };
    for (const Case& c : cases) {
        rtcmtest::FrameBuilder b(c.number);
        b.set(c.first, c.width, c.field);
        const auto frame = sized(b, c.total);
        KeplerEphemerisRecord r{};
        // Stays -1, and so fails the assertion, if a row names a message that has no branch below.
        int result = -1;
        if (c.number == 1019) result = decodeRtcm1019(frame.data(), c.total, r);
        if (c.number == 1042) result = decodeRtcm1042(frame.data(), c.total, r);
        if (c.number == 1046) result = decodeRtcm1046(frame.data(), c.total, r);
        if (c.number == 1044) result = decodeRtcm1044(frame.data(), c.total, r);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(r.toc, c.seconds) << c.number << " " << c.field;
    }
}

TEST(Ephemeris, GalileoSisa) {
    struct Case { uint32_t n; double metres; };
    // The rows sit on both sides of each change of step: 0.01 m up to 49, then 0.02, 0.04 from 75
    // and 0.16 from 100. So 99 gives 1.0 + 24 * 0.04 = 1.96, and 125 gives 2.0 + 25 * 0.16 = 6.0.
    const Case cases[] = {{0, 0.0},  {49, 0.49}, {50, 0.5},  {74, 0.98},  {75, 1.0},
                          {99, 1.96}, {100, 2.0}, {125, 6.0}, {126, -1.0}, {255, -1.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(galileoSisa(c.n), c.metres) << c.n;
}

TEST(Ephemeris, GalileoHealthAndDataSource) {
    struct Case { uint32_t bit; uint32_t health; };
    // Six neighbouring bits land in two groups of the health word, 256 to 64 and 4 to 1, with 32,
    // 16 and 8 left clear between them.
    for (const Case c : {Case{520, 256}, {521, 128}, {522, 64}, {523, 4}, {524, 2}, {525, 1}}) {
        rtcmtest::FrameBuilder b(1046);
        b.set(c.bit, 1, 1).set(54, 10, 77);
        KeplerEphemerisRecord r{};
        ASSERT_EQ(decodeRtcm1046(sized(b, 69).data(), 69, r), 0);
        EXPECT_EQ(r.health, c.health) << c.bit;
        EXPECT_EQ(r.codesOnL2, 517u);
        EXPECT_EQ(r.issueOfData, 77u);
        EXPECT_EQ(r.issueOfDataClock, 77u);
    }
}

TEST(Ephemeris, SemicirclesUseTheBroadcastPiAndFineScalesTheirConstants) {
    rtcmtest::FrameBuilder b(1019);
    // m0 is -2^31 * 2^-31 = -1 semicircle. The eccentricity is unsigned, 2^31 * 2^-33, and ends
    // just below 0.25 because its scale is a rounded decimal constant. The comparisons are exact,
    // so a true power of two or a longer pi in the decoder would fail here.
    b.set(184, 32, 0x80000000u).set(232, 32, 0x80000000u).set(58, 14, 1);
    KeplerEphemerisRecord r{};
    ASSERT_EQ(decodeRtcm1019(sized(b, 67).data(), 67, r), 0);
    EXPECT_EQ(r.m0, -3.1415926535898);
    EXPECT_EQ(r.eccentricity, 0.24999999999999997);
    EXPECT_EQ(r.iDot, 1.13686837721616e-13 * 3.1415926535898);
}

// A set flag gives 0 hours in both messages, not a longer interval.
TEST(Ephemeris, FitIntervals) {
    for (auto [flag, hours] : {std::pair{0u, 4u}, {1u, 0u}}) {
        rtcmtest::FrameBuilder b(1019);
        b.set(511, 1, flag);
        KeplerEphemerisRecord r{};
        decodeRtcm1019(sized(b, 67).data(), 67, r);
        EXPECT_EQ(r.fitInterval, hours);
    }
    for (auto [flag, hours] : {std::pair{0u, 2u}, {1u, 0u}}) {
        rtcmtest::FrameBuilder b(1044);
        b.set(508, 1, flag);
        KeplerEphemerisRecord r{};
        decodeRtcm1044(sized(b, 67).data(), 67, r);
        EXPECT_EQ(r.fitInterval, hours);
    }
}

TEST(Ephemeris, BdsFieldsAndGroupDelays) {
    rtcmtest::FrameBuilder b(1042);
    // The group delays are neighbouring 10-bit two's complement fields in steps of 0.1 ns. Their
    // opposite signs expose a wrong field boundary.
    b.set(36, 6, 30).set(42, 13, 900).set(55, 4, 2).setSigned(514, 10, -5).setSigned(524, 10, 7).set(534, 1, 1);
    KeplerEphemerisRecord r{};
    ASSERT_EQ(decodeRtcm1042(sized(b, 70).data(), 70, r), 0);
    EXPECT_EQ(r.satelliteId, 30u);
    EXPECT_EQ(r.week, 900u);
    EXPECT_EQ(r.accuracy, 4.0);
    EXPECT_DOUBLE_EQ(r.groupDelay1, -5e-10);
    EXPECT_DOUBLE_EQ(r.groupDelay2, 7e-10);
    EXPECT_EQ(r.health, 1u);
}

TEST(Ephemeris, GlonassSignMagnitudeFields) {
    rtcmtest::FrameBuilder b(1020);
    // The top bit is the sign and the rest the magnitude: 0x800001 is -1, where two's complement
    // would give -8388607. One velocity step is 2^-20 km/s, one position step 2^-11 km, and the
    // frequency field is offset by 7, so 0 means channel -7.
    b.set(36, 6, 5).set(42, 5, 0).set(72, 24, 1).set(128, 24, 0x800001).set(96, 27, 0x4000000 | 3);
    b.set(282, 5, 9).set(287, 1, 0);
    GlonassEphemerisRecord r{};
    ASSERT_EQ(decodeRtcm1020(sized(b, 51).data(), 51, r), 0);
    EXPECT_EQ(r.slot, 5u);
    EXPECT_EQ(r.frequencyChannel, -7);
    EXPECT_EQ(r.velocity[0], 0.00095367431640625);
    EXPECT_EQ(r.velocity[1], -0.00095367431640625);
    EXPECT_EQ(r.position[0], -3 * (1.0 / 2048) * 1000);
    EXPECT_EQ(r.ageDays, 9u);
}

}  // namespace
}  // namespace sarnel::rtcm
