// Message 4074 sub-types 11 to 15 and their dispatch.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "decoder/core/maker_records.h"
#include "decoder/core/no_value.h"
#include "decoder/core/stream_decoder.h"
#include "decoder/rtcm/maker_4074.h"
#include "tests/decoder/rtcm/rtcm_frame_builder.h"
#include "tests/decoder/rtcm/rtcm_stream_fixture.h"

namespace sarnel::rtcm {
namespace {

using rtcmtest::FrameBuilder;

// Sub-types 11, 14 and 15 share this start, and their own values follow from bit 112. Seconds and
// milliseconds travel as one field, so 7250 means 7 s and 250 ms. A field with all bits set
// carries no value.
FrameBuilder withDateTime(uint32_t subType, uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                          uint32_t msOfMinute) {
    FrameBuilder b(4074);
    b.set(36, 12, subType).set(48, 16, year).set(64, 8, month).set(72, 8, day).set(80, 8, hour).set(88, 8, minute);
    b.set(96, 16, msOfMinute);
    return b;
}

// The decoders leave fields that the frame does not supply as the preset made them, so a record
// has to pass through its preset function first. Clearing it before that gives defined bytes
// wherever the preset writes nothing. The 1 is the tag that comes back as tagBlock.
template <typename Record>
Record preset(void (*fn)(Record&, uint8_t)) {
    Record r;
    std::memset(&r, 0, sizeof r);
    fn(r, 1);
    return r;
}

TEST(Maker4074Gyo, ScaledValuesAndNoValue) {
    auto b = withDateTime(11, 2024, 7, 5, 14, 3, 7250);
    // These 32-bit values are signed and scaled by 1/65536: 0x00010000 is 1.0 and 0xFFFFFFFF is
    // -1/65536, while 0x80000000 means no value and becomes NaN.
    b.set(112, 32, 0x00010000).set(144, 32, 0xFFFFFFFFu).set(176, 32, 0x80000000u).set(208, 8, 9);
    // The narrow fields are signed too: 200 in 8 bits reads as 200 - 256 = -56, and 0xFFFE in 16
    // bits as -2.
    b.set(312, 8, 10).set(320, 8, 200).set(328, 16, 0xFFFE).set(344, 8, 13).set(352, 8, 14);
    auto r = preset<GyoAccRecord>(presetGyoAcc);
    ASSERT_EQ(decodeBinGYOACC(b.build(42).data(), r), 0);
    EXPECT_EQ(r.tagBlock, 1);
    EXPECT_EQ(r.item3, 1.0);
    EXPECT_EQ(r.item4, -1.0 / 65536);
    EXPECT_TRUE(std::isnan(r.item5));
    EXPECT_EQ(r.item6, 9);
    EXPECT_EQ(r.item10, 10);
    EXPECT_EQ(r.item11, -56);
    EXPECT_EQ(r.item12, -2);
    EXPECT_EQ(r.item13, 13);
    EXPECT_EQ(r.item14, 14);
    EXPECT_STREQ(r.dateText, "050724");
    EXPECT_STREQ(r.timeText, "140307.250");
    EXPECT_EQ(r.utc.year, 2024);
    EXPECT_EQ(r.utc.second, 7);
    EXPECT_EQ(r.utc.millisecond, 250);
    EXPECT_EQ(r.gpsTime.tow, kNoU32);  // the dispatcher's
}

TEST(Maker4074Gyo, WithoutDateAndTimeTheTextsStayEmpty) {
    auto r = preset<GyoAccRecord>(presetGyoAcc);
    ASSERT_EQ(decodeBinGYOACC(withDateTime(11, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFFFF).build(42).data(), r), 0);
    EXPECT_STREQ(r.dateText, "");
    EXPECT_STREQ(r.timeText, "");
}

TEST(Maker4074Gyo, MillisecondsOfTheMinuteEnds) {
    // 59999 is the last millisecond of a normal minute and must split into 59 and 999 without
    // carrying into the minute.
    for (auto [ms, second, milli, tail] : {std::tuple{59999u, 59, 999, "59.999"}, {0u, 0, 0, "00.000"}}) {
        auto r = preset<GyoAccRecord>(presetGyoAcc);
        decodeBinGYOACC(withDateTime(11, 2024, 1, 1, 0, 0, ms).build(42).data(), r);
        EXPECT_EQ(r.utc.second, second);
        EXPECT_EQ(r.utc.millisecond, milli);
        // Skips the four digits of hour and minute.
        EXPECT_STREQ(r.timeText + 4, tail);
    }
}

// Dates outside 2000 to 2099 keep the ddmmyy form and stay inside the field.
TEST(Maker4074Gyo, DateTextOfAnyYearStaysInItsField) {
    struct Case { uint32_t year, month, day; const char* text; };
    // The year is printed modulo 100, so 2100 gives 00 and 65534 gives 34. Month and day are not
    // range checked: 255 takes three digits, which makes "25525534" the longest text, 8 characters
    // and a terminator. 65534 is the highest year that still counts as a value, and zeros are
    // printed, not treated as missing.
    const Case cases[] = {{1999, 12, 31, "311299"}, {1980, 1, 6, "060180"}, {2100, 3, 1, "010300"},
                          {65534, 255, 255, "25525534"}, {0, 0, 0, "000000"}};
    for (const Case& c : cases) {
        auto r = preset<GyoAccRecord>(presetGyoAcc);
        // An hour of 0xFF leaves out the time of day, so the date text has to be written without
        // it.
        decodeBinGYOACC(withDateTime(11, c.year, c.month, c.day, 0xFF, 0, 0).build(42).data(), r);
        EXPECT_STREQ(r.dateText, c.text) << c.year;
        EXPECT_EQ(r.utc.year, c.year);  // the field behind the text is intact
        auto p = preset<InsPvaRecord>(presetInsPva);
        decodeBinINSPVA(withDateTime(15, c.year, c.month, c.day, 0xFF, 0, 0).build(55).data(), p);
        EXPECT_STREQ(p.dateText, c.text) << c.year;
        EXPECT_EQ(p.gpsTime.tow, kNoU32);
    }
}

TEST(Maker4074, SnrStatCopiesItsBytes) {
    FrameBuilder b(4074);
    // The bytes are copied with their sign and without scaling. 0x80 needs no special case, since
    // as a signed byte it already equals kNoI8.
    b.set(36, 12, 12).set(48, 8, 0xFB).set(56, 8, 0).set(64, 8, 12).set(72, 8, 0x80);
    auto r = preset<SnrStatRecord>(presetSnrStat);
    ASSERT_EQ(decodeBinSNRSTAT(b.build().data(), r), 0);
    EXPECT_EQ(r.item1, -5);
    EXPECT_EQ(r.item2, 0);
    EXPECT_EQ(r.item3, 12);
    EXPECT_EQ(r.item4, kNoI8);
}

TEST(Maker4074, NavAttValues) {
    FrameBuilder b(4074);
    b.set(36, 12, 13).set(48, 8, 10).set(56, 8, 20).set(64, 16, 30500).set(80, 8, 4);
    // Signedness differs between the items: 0xFFFFFFFF is -1.0 in item4 but no value in item6,
    // whereas the signed item5 uses 0x80000000 for that.
    b.set(88, 32, 0x7FFFFFFF).set(120, 32, 0xFFFFFFFFu).set(152, 32, 0x80000000u);
    b.set(184, 32, 0xFFFFFFFFu).set(216, 32, 0x7FFFFFFF).set(248, 32, 0);
    auto r = preset<NavAttRecord>(presetNavAtt);
    ASSERT_EQ(decodeBinNAVATT(b.build(32).data(), r), 0);
    EXPECT_EQ(r.utc.hour, 10);
    EXPECT_EQ(r.utc.second, 30);
    EXPECT_EQ(r.utc.millisecond, 500);
    // The message carries a time but no date, so the year keeps its preset.
    EXPECT_EQ(r.utc.year, kNoU16);
    EXPECT_EQ(r.item2, 4);
    EXPECT_EQ(r.item3, 2147483647.0);
    EXPECT_EQ(r.item4, -1.0);
    EXPECT_TRUE(std::isnan(r.item5));
    EXPECT_TRUE(std::isnan(r.item6));
    EXPECT_EQ(r.item7, 2147483647.0);
    EXPECT_EQ(r.item8, 0.0);
}

TEST(Maker4074, ImuRawValues) {
    auto b = withDateTime(14, 2024, 7, 5, 14, 3, 7250);
    // 0x8001 is the lowest 16-bit value above the 0x8000 pattern and must come through as -32767.
    b.set(112, 32, 0x00020000).set(272, 32, 0x80000000u).set(304, 16, 0x8001);
    auto r = preset<ImuRawRecord>(presetImuRaw);
    ASSERT_EQ(decodeBinIMURAW(b.build(37).data(), r), 0);
    EXPECT_EQ(r.item3, 2.0);
    EXPECT_TRUE(std::isnan(r.item8));
    EXPECT_EQ(r.item9, -32767);
    EXPECT_STREQ(r.timeText, "");  // the dispatcher writes it
    EXPECT_STREQ(r.dateText, "");
}

TEST(Maker4074, InsPvaValues) {
    auto b = withDateTime(15, 0xFFFF, 0xFF, 0xFF, 14, 3, 7250);
    // The 64-bit values are scaled by 2^-32, so 1 << 32 is 1.0 and -(1 << 33) is -2.0. The record
    // swaps the first two: bit 112 feeds item4 and bit 176 feeds item3. item5 counts thousandths.
    b.set(112, 64, 1ull << 32).setSigned(176, 64, -(int64_t{1} << 33)).set(240, 32, 1500).set(272, 32, 0x80000000u);
    // These count steps of 0.00001: 250 gives 0.0025 and -100000 gives -1.0.
    b.set(368, 32, 250).setSigned(400, 32, -100000).set(432, 32, 0x80000000u);
    auto r = preset<InsPvaRecord>(presetInsPva);
    ASSERT_EQ(decodeBinINSPVA(b.build(55).data(), r), 0);
    EXPECT_EQ(r.item4, 1.0);  // the frame's first value, at offset 56
    EXPECT_EQ(r.item3, -2.0);
    EXPECT_EQ(r.item5, 1.5f);
    EXPECT_TRUE(std::isnan(r.item6));
    EXPECT_EQ(r.item9, 0.0025);
    EXPECT_EQ(r.item10, -1.0);
    EXPECT_TRUE(std::isnan(r.item11));
}

// Each payload is one byte below what its decoder needs: 42, 7, 32, 37 and 55 bytes. The decoders
// get no length argument and have to take it from the frame itself.
TEST(Maker4074, ShortFramesAreRefused) {
    auto g = preset<GyoAccRecord>(presetGyoAcc);
    EXPECT_EQ(decodeBinGYOACC(withDateTime(11, 2024, 1, 1, 1, 1, 1).build(41).data(), g), kRefusedShort);
    // The frame did hold the year 2024, so this shows that the length is checked before anything
    // is stored.
    EXPECT_EQ(g.utc.year, kNoU16);
    auto s = preset<SnrStatRecord>(presetSnrStat);
    EXPECT_EQ(decodeBinSNRSTAT(FrameBuilder(4074).set(36, 12, 12).build(6).data(), s), kRefusedShort);
    auto n = preset<NavAttRecord>(presetNavAtt);
    EXPECT_EQ(decodeBinNAVATT(FrameBuilder(4074).set(36, 12, 13).build(31).data(), n), kRefusedShort);
    auto i = preset<ImuRawRecord>(presetImuRaw);
    EXPECT_EQ(decodeBinIMURAW(FrameBuilder(4074).set(36, 12, 14).build(36).data(), i), kRefusedShort);
    auto p = preset<InsPvaRecord>(presetInsPva);
    EXPECT_EQ(decodeBinINSPVA(FrameBuilder(4074).set(36, 12, 15).build(54).data(), p), kRefusedShort);
}

// ---- through the framer ----------------------------------------------------------------

TEST(Maker4074Dispatch, GyoAccPassesUnderTheSentencesFilter) {
    StreamDecoder d;
    // Record ids here are the sub-type plus 60, so 11 arrives as 71. The filter is set to 41, yet
    // the record must still come out.
    d.setOutMsgId(41);
    rtcmtest::put(d, withDateTime(11, 2024, 7, 5, 14, 3, 7250).build(42));
    const auto records = rtcmtest::drain(d);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 71u);
    // A date: the clock takes the whole UTC time and converts it.
    EXPECT_EQ(d.clock.gpsTime.week, 2321);
    EXPECT_STREQ(d.clock.timeText, "140307.250");
    const auto r = records[0].as<GyoAccRecord>();
    // The record's GPS time is taken from the clock after this same message has set it.
    EXPECT_EQ(r.gpsTime.tow, d.clock.gpsTime.tow);
}

TEST(Maker4074Dispatch, NavAttTextAndClock) {
    StreamDecoder d;
    GPSTIME t{};
    t.tow = 86400000;  // Monday 00:00:00 GPS
    t.week = 2300;
    d.clock.updateGPST(t);
    FrameBuilder b(4074);
    // The text keeps two decimals and cuts the rest: 30567 ms ends in "30.56", not "30.57". The
    // clock still gets the full 567 ms.
    b.set(36, 12, 13).set(48, 8, 10).set(56, 8, 20).set(64, 16, 30567);
    rtcmtest::put(d, b.build(32));
    const auto records = rtcmtest::drain(d);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 73u);
    const auto r = records[0].as<NavAttRecord>();
    EXPECT_STREQ(r.timeText, "102030.56");
    EXPECT_STREQ(d.clock.timeText, "102030.56");
    EXPECT_EQ(r.gpsTime.tow, d.clock.gpsTime.tow);
    // The day comes from the earlier clock setting, and 18 s lead from UTC to GPS: 86400000 +
    // 18000 + 37230567 = 123648567. The starting time is still Sunday 23:59:42 in UTC, so counting
    // from the UTC day would give a result 86400000 ms lower.
    EXPECT_EQ(d.clock.gpsTime.tow, 86400000u + 18000u + ((10 * 60 + 20) * 60 + 30) * 1000u + 567u);

    // Without an hour the clock's time of day is cleared.
    FrameBuilder none(4074);
    none.set(36, 12, 13).set(48, 8, 0xFF);
    rtcmtest::put(d, none.build(32));
    EXPECT_STREQ(d.clock.timeText, "");
    EXPECT_EQ(d.clock.utcTime.hour, kNoU8);
}

TEST(Maker4074Dispatch, ImuRawAndInsPvaWriteTheirTextAndSetTheClock) {
    for (uint32_t sub : {14u, 15u}) {
        StreamDecoder d;
        rtcmtest::put(d, withDateTime(sub, 2020, 1, 5, 0, 0, 0).build(sub == 14 ? 37 : 55));
        const auto records = rtcmtest::drain(d);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].id, sub == 14 ? 74u : 75u);
        // 5 January 2020 is a Sunday, the first day of week 2087, so midnight UTC leaves just the
        // 18 leap seconds in the time of week.
        EXPECT_EQ(d.clock.gpsTime.week, 2087);
        EXPECT_EQ(d.clock.gpsTime.tow, 18000u);
        // The text starts at byte 1 of the record, directly after the tag byte.
        const char* text = reinterpret_cast<const char*>(records[0].bytes.data() + 1);
        EXPECT_STREQ(text, "000000.00");
        d.setOutMsgId(sub == 14 ? 43 : 45);
        rtcmtest::put(d, withDateTime(sub, 0xFFFF, 0, 0, 0xFF, 0, 0).build(sub == 14 ? 37 : 55));
        EXPECT_EQ(rtcmtest::drain(d).size(), 1u);
        EXPECT_EQ(d.clock.gpsTime.tow, kNoU32);  // no date and no time: the clock starts over
    }
}

TEST(Maker4074Dispatch, ShortInertialFramesGiveNoRecord) {
    StreamDecoder d;
    rtcmtest::put(d, withDateTime(15, 2020, 1, 5, 0, 0, 0).build(54));
    EXPECT_TRUE(rtcmtest::drain(d).empty());
    EXPECT_EQ(d.clock.gpsTime.tow, kNoU32);
    // The id is noted even though the decoder refuses the frame, so seenIds does not prove that a
    // record was produced.
    EXPECT_TRUE(d.seenIds.contains(75));
}

}  // namespace
}  // namespace sarnel::rtcm
