// Messages 1005 and 1013.

#include "decoder/rtcm/station.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/decoder/rtcm/rtcm_frame_builder.h"

namespace sarnel::rtcm {
namespace {

// The builder takes bit position, width and value, with positions counted from the start of the
// frame. The payload begins at bit 24, so the station id at 36 follows the 12-bit message number.
TEST(Station1005, RawCoordinatesAreCopiedUnscaledAndUnextended) {
    const auto frame = rtcmtest::FrameBuilder(1005)
                           .set(36, 12, 2315)
                           .set(48, 6, 0)
                           .set(58, 38, (1ull << 38) - 1)    // -0.0001 m
                           .set(98, 38, (1ull << 37) + 5)
                           .set(138, 38, 38906470312ull)
                           .build();
    StationArpRecord r{};
    ASSERT_TRUE(decodeRtcm1005(frame.data(), r));
    EXPECT_EQ(r.stationId, 2315);
    EXPECT_EQ(r.ecefX, 0x3FFFFFFFFFull);
    EXPECT_EQ(r.ecefY, 0x2000000005ull);
    EXPECT_EQ(r.ecefZ, 38906470312ull);
    EXPECT_EQ(r.timeOfWeekMs, 0u);  // the framer's
}

TEST(Station1005, IndicatorBits) {
    rtcmtest::FrameBuilder b(1005);
    // The last coordinate is set to zero only to bring the frame to its full length; the other
    // calls fill the indicator fields with ones.
    b.set(48, 6, 63).set(54, 4, 0xF).set(96, 1, 1).set(136, 2, 3).set(138, 38, 0);
    StationArpRecord r{};
    ASSERT_TRUE(decodeRtcm1005(b.build().data(), r));
    EXPECT_EQ(r.itrfYear, 63);
    for (uint8_t v : {r.gpsIndicator, r.glonassIndicator, r.galileoIndicator, r.referenceStationIndicator,
                      r.singleOscillatorIndicator})
        EXPECT_EQ(v, 1);
    EXPECT_EQ(r.quarterCycleIndicator, 3);
    EXPECT_EQ(r.reserved[0] | r.reserved[1] | r.reserved[2], 0);
}

TEST(Station1005, ShortFrameLeavesTheRecordAlone) {
    rtcmtest::FrameBuilder b(1005);
    b.set(138, 38, 77);
    StationArpRecord r{};
    // The message needs bits 24 to 175, which is 19 bytes of payload. With 18 the decoder must
    // refuse before it writes any field, even the station id.
    EXPECT_FALSE(decodeRtcm1005(b.build(18).data(), r));
    EXPECT_EQ(r.ecefZ, 0u);
    EXPECT_EQ(r.stationId, 0);
}

rtcmtest::FrameBuilder build1013(uint32_t announced) {
    rtcmtest::FrameBuilder b(1013);
    b.set(36, 12, 7).set(48, 16, 58000).set(64, 17, 86399).set(81, 5, announced).set(86, 8, 18);
    for (uint32_t k = 0; k < announced; ++k) {
        // The fixed part ends at bit 94 and an entry takes 12 + 1 + 16 = 29 bits, so entry 1
        // starts at 123.
        const uint32_t p = 94 + 29 * k;
        b.set(p, 12, 1074 + k).set(p + 12, 1, k & 1).set(p + 13, 16, 10 * (k + 1));
    }
    if (b.cursor() < 94) b.set(93, 1, 0);
    return b;
}

TEST(Station1013, NoEntries) {
    SystemParametersRecord r{};
    ASSERT_TRUE(decodeRtcm1013(build1013(0).build().data(), r));
    EXPECT_EQ(r.stationId, 7);
    EXPECT_EQ(r.modifiedJulianDay, 58000);
    EXPECT_EQ(r.secondsOfDay, 86399u);
    EXPECT_EQ(r.messageCount, 0);
    EXPECT_EQ(r.leapSeconds, 18);
    const SystemParametersRecord zero{};
    EXPECT_EQ(std::memcmp(r.messages, zero.messages, sizeof r.messages), 0);
}

TEST(Station1013, TwoEntriesAndTheRestZero) {
    SystemParametersRecord r{};
    ASSERT_TRUE(decodeRtcm1013(build1013(2).build().data(), r));
    EXPECT_EQ(r.messageCount, 2);
    EXPECT_EQ(r.messages[0].messageNumber, 1074);
    EXPECT_EQ(r.messages[0].synchronous, 0);
    EXPECT_EQ(r.messages[0].intervalTenths, 10);
    EXPECT_EQ(r.messages[1].messageNumber, 1075);
    EXPECT_EQ(r.messages[1].synchronous, 1);
    EXPECT_EQ(r.messages[1].intervalTenths, 20);
    EXPECT_EQ(r.messages[2].messageNumber, 0);
}

TEST(Station1013, ThirtyOneEntriesFillTheRecord) {
    SystemParametersRecord r{};
    // 31 is the largest count the 5-bit field can announce, so the record's array needs no more
    // entries than that.
    ASSERT_TRUE(decodeRtcm1013(build1013(31).build().data(), r));
    EXPECT_EQ(r.messageCount, 31);
    EXPECT_EQ(r.messages[30].messageNumber, 1074 + 30);
    EXPECT_EQ(r.messages[30].intervalTenths, 310);
}

TEST(Station1013, FrameEndingInsideTheListKeepsWholeEntries) {
    const auto whole = build1013(3).build();
    // The 6 bytes taken off are the 3-byte header and the 3-byte checksum around the payload.
    const int payload = static_cast<int>(whole.size()) - 6;
    SystemParametersRecord r{};
    // Three entries end at bit 181, which takes 20 payload bytes. With 19 the payload stops at bit
    // 176: entry 1 ends at 152 and is kept, entry 2 is incomplete and dropped, and messageCount
    // gives the entries kept, not the 3 announced.
    ASSERT_TRUE(decodeRtcm1013(build1013(3).build(payload - 1).data(), r));
    EXPECT_EQ(r.messageCount, 2);
    EXPECT_EQ(r.messages[2].messageNumber, 0);
    SystemParametersRecord tiny{};
    // Eight bytes end at bit 88, inside the fixed part that runs to 94, so the whole message is
    // refused.
    EXPECT_FALSE(decodeRtcm1013(build1013(3).build(8).data(), tiny));
}

}  // namespace
}  // namespace sarnel::rtcm
