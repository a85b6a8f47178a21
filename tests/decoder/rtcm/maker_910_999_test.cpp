// Messages 910 and 999 of the maker.

#include "decoder/rtcm/maker_910_999.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/decoder/rtcm/rtcm_frame_builder.h"

namespace sarnel::rtcm {
namespace {

// Pins how raw bit fields of message 910 (sub-types 17, 33, 34) and message 999 (sub-type 21)
// become record fields. Each test writes values at bit positions with FrameBuilder, decodes the
// built bytes and compares the record. Positions count from the frame's first bit, so 36 follows
// the 24 header bits and the 12-bit message number. The isNoValue pair compares exact bit
// patterns, because a NaN compares unequal even to itself.
bool isNoValue(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits == 0xFFC00000u;
}
bool isNoValue(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits == 0xFFF8000000000000ull;
}

TEST(Rtcm910, Sub17CopiesTextsByteForByte) {
    rtcmtest::FrameBuilder b(910);
    b.set(36, 8, 17);
    // The zero and 0xFF in mid-text catch a copy that stops at a terminator or filters characters.
    const uint8_t text1[15] = {'R', 'C', 'V', 0x01, 0xFF, 'x', 0, 'y', 'z', '1', '2', '3', '4', '5', '6'};
    for (uint32_t i = 0; i < 15; ++i) b.set(44 + 8 * i, 8, text1[i]);
    for (uint32_t i = 0; i < 12; ++i) b.set(164 + 8 * i, 8, 'A' + i);
    Rtcm910Sub17Record r;
    // A non-zero fill makes the later checks of text1End and text2End prove that the decoder
    // writes those zeros itself.
    std::memset(&r, 0x77, sizeof r);
    decodeRtcm910Sub17(b.build().data(), r);
    EXPECT_EQ(std::memcmp(r.text1, text1, 15), 0);
    EXPECT_EQ(r.text1End, 0);
    EXPECT_EQ(std::memcmp(r.text2, "ABCDEFGHIJKL", 12), 0);
    EXPECT_EQ(r.text2End, 0);
}

TEST(Rtcm910, Sub33SevenNibbles) {
    rtcmtest::FrameBuilder b(910);
    b.set(36, 8, 33);
    // Values 9 to 15 all have the top bit of their nibble set, so sign extension or a wrong nibble
    // order would show.
    for (uint32_t i = 0; i < 7; ++i) b.set(44 + 4 * i, 4, 9 + i);
    Rtcm910Sub33Record r{};
    // The nibbles end at bit 72, so the payload size is given explicitly; the 6 taken off are 3
    // header and 3 CRC bytes.
    const auto frame = b.build(kRtcm910Sub33Total - 6);
    decodeRtcm910Sub33(frame.data(), r);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(r.values[i], 9 + i);
    EXPECT_EQ(r.reserved11, 0);
}

TEST(Rtcm910, Sub34TimeOfWeek) {
    // Thirty one-bits mean no time and widen to 0xFFFFFFFF; one less is still an ordinary value.
    for (auto [field, tow] : {std::pair{0x3FFFFFFEu, 0x3FFFFFFEu}, {0x3FFFFFFFu, 0xFFFFFFFFu}}) {
        rtcmtest::FrameBuilder b(910);
        b.set(36, 8, 34).set(44, 30, field).set(74, 16, 2007).set(90, 8, 200).set(98, 4, 11);
        for (uint32_t i = 0; i < 9; ++i) b.set(102 + 8 * i, 8, i + 1);
        Rtcm910Sub34Record r{};
        decodeRtcm910Sub34(b.build().data(), r);
        EXPECT_EQ(r.timeOfWeekMs, tow);
        EXPECT_EQ(r.week, 2007);
        EXPECT_EQ(r.value8, 200);
        EXPECT_EQ(r.value4, 11);
        EXPECT_EQ(r.values[8], 9);
    }
}

rtcmtest::FrameBuilder build999(uint32_t angleCount) {
    rtcmtest::FrameBuilder b(999);
    b.set(36, 8, 21).set(62, 4, angleCount);
    // Touching bit 479 stretches the frame to 480 bits, or 57 payload bytes after the header,
    // however few fields a test sets.
    b.set(479, 1, 0);
    return b;
}

TEST(Rtcm999, TenthsAndHundredths) {
    auto b = build999(1);
    b.set(86, 8, 254).set(94, 8, 255).set(102, 8, 0).set(363, 16, 65534).set(379, 16, 65535);
    const auto frame = b.build();
    ASSERT_EQ(frame.size(), kRtcm999Sub21Total);
    Rtcm999Sub21Record r{};
    decodeRtcm999Sub21(frame.data(), r);
    EXPECT_EQ(r.tenths[0], 25.4f);
    EXPECT_TRUE(isNoValue(r.tenths[1]));
    EXPECT_EQ(r.tenths[2], 0.0f);
    // Scaling happens in double and is narrowed afterwards; multiplying in float could miss this
    // exact comparison.
    EXPECT_EQ(r.hundredths[0], static_cast<float>(65534 * 0.01));
    EXPECT_TRUE(isNoValue(r.hundredths[1]));
    EXPECT_TRUE(isNoValue(r.value92));
}

TEST(Rtcm999, AnglesNeedTheirCount) {
    for (uint32_t count : {0u, 1u}) {
        auto b = build999(count);
        // Angles count 1/3600000 units, so 3600000 gives 1.0. Of the 20-bit fields, 0x80001 is
        // -524287, while the lowest value, 0x80000, means no value.
        b.set(223, 32, 3600000).set(255, 32, 0x80000001u).set(287, 20, 0x7FFFF).set(307, 20, 0x80001).set(327, 20, 0x80000);
        Rtcm999Sub21Record r{};
        decodeRtcm999Sub21(b.build().data(), r);
        // The same bits are sent for both counts, so a zero count alone must suppress all five
        // values.
        if (count == 0) {
            EXPECT_TRUE(isNoValue(r.angle1));
            EXPECT_TRUE(isNoValue(r.angle2));
            EXPECT_TRUE(isNoValue(r.value80));
            EXPECT_TRUE(isNoValue(r.value84));
            EXPECT_TRUE(isNoValue(r.value88));
        } else {
            EXPECT_EQ(r.angle1, 1.0);
            EXPECT_DOUBLE_EQ(r.angle2, -596.5232352777778);
            EXPECT_EQ(r.value80, 52428.7f);
            EXPECT_EQ(r.value84, static_cast<float>(-524287.0 * 0.01));
            EXPECT_TRUE(isNoValue(r.value88));
        }
    }
}

TEST(Rtcm999, FieldsAndTime) {
    auto b = build999(2);
    // Flags are read from the highest bit down: 0b1010 gives 1, 0, 1, 0. The 15-bit 0x4001 is
    // signed: 16385 - 32768 = -16383.
    b.set(44, 12, 4000).set(56, 6, 33).set(66, 4, 0b1010).set(70, 8, 7).set(78, 8, 8).set(110, 15, 0x4001);
    b.set(125, 24, 0xABCDEF).set(149, 12, 0xFFF).set(161, 4, 3).set(165, 4, 4).set(169, 30, 123456789);
    b.set(199, 16, 2100).set(215, 8, 99).set(411, 32, 0xDEADBEEF).set(443, 32, 42);
    Rtcm999Sub21Record r{};
    decodeRtcm999Sub21(b.build().data(), r);
    EXPECT_EQ(r.number12, 4000);
    EXPECT_EQ(r.number6, 33);
    EXPECT_EQ(r.angleCount, 2);
    EXPECT_EQ(r.flags[0], 1);
    EXPECT_EQ(r.flags[1], 0);
    EXPECT_EQ(r.flags[2], 1);
    EXPECT_EQ(r.flags[3], 0);
    EXPECT_EQ(r.value15, -16383);
    EXPECT_EQ(r.number24, 0xABCDEFu);
    EXPECT_EQ(r.number12b, 0xFFF);
    EXPECT_EQ(r.number4a, 3);
    EXPECT_EQ(r.number4b, 4);
    EXPECT_EQ(r.timeOfWeekMs, 123456789u);
    EXPECT_EQ(r.week, 2100);
    EXPECT_EQ(r.number8c, 99);
    EXPECT_EQ(r.number108, 0xDEADBEEFu);
    EXPECT_EQ(r.number112, 42u);
}

}  // namespace
}  // namespace sarnel::rtcm
