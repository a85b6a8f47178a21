// Message 4074 sub-types 243, 249, 251, 253, 254 and 255.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "decoder/rtcm/maker_4074.h"
#include "tests/decoder/rtcm/rtcm_frame_builder.h"

namespace sarnel::rtcm {
namespace {

rtcmtest::FrameBuilder sub(uint32_t subType) {
    rtcmtest::FrameBuilder b(4074);
    b.set(36, 12, subType);
    return b;
}

// Compares the bits because NaN is unequal to itself and std::isnan would accept any NaN. The
// records use this one pattern: a quiet NaN with the sign bit set.
bool isNoValue(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits == 0xFFF8000000000000ull;
}

TEST(Prop243, TimeOfWeekAndWeek) {
    struct Case { uint32_t towField, week; uint32_t tow; };
    // The time of week has 30 bits, so its no-value pattern 0x3FFFFFFF has to be widened to
    // 0xFFFFFFFF. One less, 0x3FFFFFFE, is an ordinary value. A week of 0xFFFF already matches the
    // record's own pattern.
    for (const Case c : {Case{0x3FFFFFFE, 2007, 0x3FFFFFFE}, {0x3FFFFFFF, 2007, 0xFFFFFFFF}, {5000, 0xFFFF, 5000}}) {
        auto b = sub(243);
        // The last six zero bits fill the payload up to bit 112, which makes the 11 bytes the
        // decoder asks for.
        b.set(48, 30, c.towField).set(78, 16, c.week).set(94, 8, 0xAB).set(102, 4, 0xF).set(106, 6, 0);
        Prop243Record r;
        initProp243Record(r);
        EXPECT_EQ(decodeProp243(b.build().data(), r), 0);
        EXPECT_EQ(r.timeOfWeekMs, c.tow);
        EXPECT_EQ(r.week, c.week);
        EXPECT_EQ(r.aux1, 0xAB);
        EXPECT_EQ(r.aux2, 15);
    }
}

TEST(Prop249, DecimalValueIsCorrectlyRounded) {
    struct Case { uint32_t coefficient, exponent; double value; };
    // The value is coefficient * 10^exponent, compared exactly. 1e23 is the first power of ten
    // with no exact double, and a result built up in several rounded steps can miss the nearest
    // double. The largest input, 255e255, stays well below overflow.
    const Case cases[] = {{12, 3, 12000.0}, {0, 200, 0.0}, {255, 255, 2.55e257}, {1, 23, 1e23}};
    for (const Case& c : cases) {
        auto b = sub(249);
        // The field at bit 416 ends the 53-byte payload, so setting it also gives the frame its
        // full length.
        b.set(48, 8, 1).set(56, 8, c.coefficient).set(64, 8, c.exponent).set(416, 32, 0x11223344);
        Prop249Record r;
        initProp249Record(r);
        ASSERT_EQ(decodeProp249(b.build().data(), r), 0);
        EXPECT_EQ(r.decimalValue, c.value) << c.coefficient << "e" << c.exponent;
        EXPECT_EQ(r.value9, 0x11223344u);
        EXPECT_EQ(r.value7, 0);
    }
}

TEST(Klobuchar, CoefficientsScaled) {
    auto b = sub(251);
    // Coefficients are signed bytes, each with its own scale. 0x80 is a plain -128 here, not a
    // missing value, and 0xFF is -1, giving -2^-24 in alpha[2].
    b.set(48, 8, 0).set(56, 8, 0x80).set(64, 8, 1).set(72, 8, 0xFF).set(80, 8, 2);
    b.set(88, 8, 3).set(96, 8, 0xFE).set(104, 8, 0).set(112, 8, 0x7F);
    const auto frame = b.build();
    ASSERT_EQ(frame.size(), 18u);  // payload of 12
    KlobucharRecord r;
    initKlobucharRecord(r);
    EXPECT_EQ(decodeBinKlobuchar(frame.data(), r), 0);
    EXPECT_EQ(r.alpha[0], -128 * std::pow(2.0, -30));
    EXPECT_EQ(r.alpha[1], std::pow(2.0, -27));
    EXPECT_EQ(r.alpha[2], -std::pow(2.0, -24));
    EXPECT_EQ(r.beta[0], 3 * 2048.0);
    EXPECT_EQ(r.beta[1], -2 * 16384.0);
    EXPECT_EQ(r.beta[3], 127 * 65536.0);
}

// A result of 1 does not tell whether coefficients were stored. With system 2 only the system
// number is kept, while a payload of 14 bytes instead of 12 also returns 1 but fills the record.
TEST(Klobuchar, SystemAboveOneStoresNothingOtherLengthStoresAll) {
    auto b = sub(251);
    b.set(48, 8, 2).set(56, 8, 5);
    KlobucharRecord r;
    initKlobucharRecord(r);
    EXPECT_EQ(decodeBinKlobuchar(b.build(12).data(), r), 1);
    EXPECT_EQ(r.system, 2);
    EXPECT_TRUE(isNoValue(r.alpha[0]));
    // The preset marks only the first coefficient as missing and leaves this one at zero, so
    // alpha[0] is the one to check.
    EXPECT_EQ(r.alpha[1], 0.0);

    auto bds = sub(251);
    bds.set(48, 8, 1).set(56, 8, 5);
    initKlobucharRecord(r);
    EXPECT_EQ(decodeBinKlobuchar(bds.build(14).data(), r), 1);
    EXPECT_EQ(r.system, 1);
    EXPECT_EQ(r.alpha[0], 5 * std::pow(2.0, -30));
}

// The count field and the number of entries written are separate, so that a frame can promise more
// than it holds. An entry takes 8 + 17 + 4 * 16 = 89 bits, so entries are not byte aligned: the
// first starts at bit 64, the second at 153.
rtcmtest::FrameBuilder build253(uint32_t system, uint32_t count, uint32_t entries) {
    auto b = sub(253);
    b.set(48, 8, system).set(56, 8, count);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t p = 64 + 89 * i;
        b.set(p, 8, i + 1).setSigned(p + 8, 17, -static_cast<int>(i)).set(p + 25, 16, 0x8000);
        b.setSigned(p + 41, 16, -1).set(p + 57, 16, 0x7FFF).set(p + 73, 16, 1);
    }
    return b;
}

TEST(Prop253, ListValues) {
    auto b = build253(4, 2, 2);
    // 0x10000 is the sign bit of the 17-bit field and reads as -65536, a real value. Only the
    // 16-bit fields have a no-value pattern, 0x8000, which is widened to INT32_MIN.
    b.set(64, 8, 11).set(64 + 8, 17, 0x10000).set(153, 8, 22).set(153 + 8, 17, 0x0FFFF);
    auto r = std::make_unique<Prop253Record>();
    initProp253Record(*r);
    EXPECT_EQ(decodeProp253(b.build().data(), *r), 0);
    EXPECT_EQ(r->system, 4);
    EXPECT_EQ(r->satCount, 2);
    EXPECT_EQ(r->sats[0].satId, 11);
    EXPECT_EQ(r->sats[0].value1, -65536);
    EXPECT_EQ(r->sats[0].value2, INT32_MIN);  // 0x8000 carries no value
    EXPECT_EQ(r->sats[0].value3, -1);
    EXPECT_EQ(r->sats[0].value4, 32767);
    EXPECT_EQ(r->sats[1].satId, 22);
    EXPECT_EQ(r->sats[1].value1, 65535);
    // Entries past the count keep their preset.
    EXPECT_EQ(r->sats[2].value1, INT32_MIN);
}

TEST(Prop253, SystemAboveFiveGivesNoList) {
    auto r = std::make_unique<Prop253Record>();
    initProp253Record(*r);
    // Systems above 5 are refused after the system number is stored. satCount stays at its preset
    // 0xFF, which differs from a valid list with 0 entries.
    EXPECT_EQ(decodeProp253(build253(6, 1, 1).build().data(), *r), 1);
    EXPECT_EQ(r->system, 6);
    EXPECT_EQ(r->satCount, 0xFF);
    EXPECT_EQ(r->sats[0].satId, 0);
    EXPECT_EQ(r->sats[0].value1, INT32_MIN);
}

TEST(Prop253, CountAboveTheRoomIsCutToSixtyFour) {
    auto r = std::make_unique<Prop253Record>();
    initProp253Record(*r);
    // All 70 entries really are in the payload, so it is the 64 places in the record that limit
    // the list, not the frame. The six entries beyond them are dropped and the result is still 0.
    const auto frame = build253(1, 255, 70).build();
    ASSERT_LE(frame.size(), 1029u);
    EXPECT_EQ(decodeProp253(frame.data(), *r), 0);
    EXPECT_EQ(r->satCount, 64);
    EXPECT_EQ(r->sats[63].satId, 64);
}

TEST(Prop253, CountBeyondThePayloadKeepsWholeEntries) {
    auto r = std::make_unique<Prop253Record>();
    initProp253Record(*r);
    // Three entries end at bit 64 + 3 * 89 = 331, and the few padding bits after that must not be
    // taken for a fourth. The stored count becomes 3, not the 255 that was sent.
    EXPECT_EQ(decodeProp253(build253(1, 255, 3).build().data(), *r), 0);
    EXPECT_EQ(r->satCount, 3);
    EXPECT_EQ(r->sats[3].value1, INT32_MIN);
}

struct Sat254 { uint32_t number, system, signals; };

// The satellites have no fixed stride: each has 64 bits of its own and then 48 bits per signal, so
// a reader must know every signal count to find the next satellite. countField is passed
// separately so that it can disagree with the list.
rtcmtest::FrameBuilder build254(uint32_t countField, const std::vector<Sat254>& sats) {
    auto b = sub(254);
    b.set(48, 8, 9).set(56, 16, 2100).set(72, 32, 345600000).set(104, 32, countField);
    uint32_t p = 136;
    for (const Sat254& s : sats) {
        b.set(p, 8, s.number).set(p + 8, 8, s.system).set(p + 16, 16, 1000 + s.number).set(p + 32, 16, 2000 + s.number);
        b.set(p + 48, 8, 3).set(p + 56, 8, s.signals);
        p += 64;
        for (uint32_t j = 0; j < s.signals; ++j, p += 48)
            b.set(p, 8, 2 + j).set(p + 8, 8, j).set(p + 16, 16, 10 * j).set(p + 32, 16, 20 * j);
    }
    if (p > b.cursor()) b.set(p - 1, 1, 0);
    return b;
}

TEST(Prop254, SatellitesAndSignals) {
    auto r = std::make_unique<Prop254Record>();
    initProp254Record(*r);
    // Only the low byte of the 32-bit count field is used, so 0x102 means 2 satellites.
    EXPECT_EQ(decodeProp254(build254(0x102, {{5, 1, 2}, {7, 3, 1}}).build().data(), *r), 0);
    EXPECT_EQ(r->aux1, 9);
    EXPECT_EQ(r->week, 2100);
    EXPECT_EQ(r->timeOfWeekMs, 345600000u);
    EXPECT_EQ(r->satCount, 2);
    EXPECT_EQ(r->sats[0].satNumber, 5);
    EXPECT_EQ(r->sats[0].value1, 1005);
    EXPECT_EQ(r->sats[0].value2, 2005);
    EXPECT_EQ(r->sats[0].aux1, 3);
    EXPECT_EQ(r->sats[0].signalCount, 2);
    EXPECT_EQ(r->sats[0].signals[0].aux1, 0xFF);  // a field of 0
    EXPECT_EQ(r->sats[0].signals[1].aux1, 1);
    EXPECT_EQ(r->sats[0].signals[1].value2, 20);
    EXPECT_EQ(r->sats[1].satNumber, 7);  // read at bit 136 + 64 + 96 = 296
    EXPECT_EQ(r->sats[1].system, 3);
    EXPECT_EQ(r->sats[2].satNumber, 0xFF);
}

TEST(Prop254, CountFieldLowByteOnly) {
    auto r = std::make_unique<Prop254Record>();
    initProp254Record(*r);
    EXPECT_EQ(decodeProp254(build254(0x100, {{5, 1, 2}}).build().data(), *r), 0);
    // An accepted empty list stores 0, while a refused frame leaves 0xFF.
    EXPECT_EQ(r->satCount, 0);
    EXPECT_EQ(r->sats[0].satNumber, 0xFF);
}

TEST(Prop254, SignalsBeyondThreeAreReadPastAndDropped) {
    auto r = std::make_unique<Prop254Record>();
    initProp254Record(*r);
    // The second satellite starts at bit 136 + 64 + 5 * 48 = 440. Stepping over just the three
    // signals that are kept would read it from bit 344, in the middle of the first one's signals.
    EXPECT_EQ(decodeProp254(build254(2, {{5, 1, 5}, {6, 4, 1}}).build().data(), *r), 0);
    EXPECT_EQ(r->satCount, 2);
    EXPECT_EQ(r->sats[0].signalCount, 3);
    EXPECT_EQ(r->sats[0].signals[2].signalId, 4);
    EXPECT_EQ(r->sats[1].satNumber, 6);  // positioned after all five signals
    EXPECT_EQ(r->sats[1].signals[0].signalId, 2);
}

TEST(Prop254, SatellitesBeyondNinetySixAndBeyondThePayloadAreDropped) {
    // 120 satellites without signals take 14 + 120 * 8 = 974 bytes, which fits in one frame, so
    // the limit reached is the record's 96 places.
    std::vector<Sat254> many(120, Sat254{1, 1, 0});
    auto r = std::make_unique<Prop254Record>();
    initProp254Record(*r);
    EXPECT_EQ(decodeProp254(build254(255, many).build().data(), *r), 0);
    EXPECT_EQ(r->satCount, 96);

    initProp254Record(*r);
    EXPECT_EQ(decodeProp254(build254(255, {{5, 1, 2}, {6, 1, 3}}).build().data(), *r), 0);
    EXPECT_EQ(r->satCount, 2);
    // A satellite whose signals run past the payload is not kept.
    const auto whole = build254(2, {{5, 1, 2}, {6, 1, 3}}).build();
    initProp254Record(*r);
    // The full payload is 14 + 20 + 26 = 60 bytes. Subtracting 7 removes the 6 bytes around the
    // payload and one byte of the last signal. Satellite 6 is then dropped as a whole, including
    // its two complete signals.
    EXPECT_EQ(decodeProp254(build254(2, {{5, 1, 2}, {6, 1, 3}}).build(static_cast<int>(whole.size()) - 7).data(), *r), 0);
    EXPECT_EQ(r->satCount, 1);
    EXPECT_EQ(r->sats[1].satNumber, 0xFF);
}

rtcmtest::FrameBuilder build255() {
    auto b = sub(255);
    // Writing a zero to the last bit stretches the payload to its full size, (1216 - 24) / 8 = 149
    // bytes, whatever fields a test sets afterwards.
    b.set(1215, 1, 0);
    return b;
}

TEST(Prop255, ValuesAndPlaces) {
    auto b = build255();
    b.set(48, 8, 7).set(56, 16, 0xFFFF).set(72, 32, 0x1000).set(104, 8, 0xFF);
    b.set(112, 64, 1ull << 32).setSigned(176, 64, -1);
    b.set(240, 32, 0x80000000u).set(272, 32, 0xFFFFFFFFu);
    b.set(304, 64, 1ull << 40).set(368, 64, 1ull << 40).set(432, 64, 1ull << 40);
    // The tail of the frame does not follow the numbering of the members: value8 is at bit 1112,
    // value9 at 1160, value10 at 1176, aux4 at 1192 and value11 at 1200.
    b.set(1200, 16, 0xFFFF).set(1192, 8, 4).set(1176, 16, 5).set(1160, 16, 6).set(1112, 16, 8);
    // Array elements follow each other without gaps: byteBlock starts at bit 1128, so its fourth
    // byte is at 1128 + 3 * 8 = 1152.
    b.set(1128, 8, 1).set(1152, 8, 4).set(504, 32, 11).set(632, 16, 12).set(728, 32, 13).set(1048, 32, 14);
    b.set(1080, 32, 0xFFFFFFFFu);
    auto r = std::make_unique<Prop255Record>();
    initProp255Record(*r);
    const auto frame = b.build();
    ASSERT_EQ(frame.size(), 6u + 149);
    EXPECT_EQ(decodeProp255(frame.data(), *r), 0);
    EXPECT_EQ(r->aux1, 7);
    EXPECT_EQ(r->week, 0xFFFF);
    EXPECT_EQ(r->timeOfWeekMs, 0x1000u);
    EXPECT_EQ(r->value1, 1.0);
    EXPECT_EQ(r->value2, -std::pow(2.0, -32));
    // As an integer member it needs no conversion: the raw 0x80000000 is already INT32_MIN.
    EXPECT_EQ(r->value3, INT32_MIN);
    EXPECT_EQ(r->value4, 0xFFFFFFFFu);
    EXPECT_EQ(r->value5, int64_t{1} << 40);
    EXPECT_EQ(r->value7, int64_t{1} << 40);
    EXPECT_EQ(r->value11, 65535u);
    EXPECT_EQ(r->aux4, 4);
    EXPECT_EQ(r->value10, 5);
    EXPECT_EQ(r->value9, 6);
    EXPECT_EQ(r->value8, 8);
    EXPECT_EQ(r->byteBlock[0], 1);
    EXPECT_EQ(r->byteBlock[3], 4);
    EXPECT_EQ(r->int32Block[0], 11);
    EXPECT_EQ(r->word16Block[0], 12);
    EXPECT_EQ(r->word32Block[0], 13u);
    EXPECT_EQ(r->int32Pair[0], 14);
    EXPECT_EQ(r->int32Pair[1], -1);
    EXPECT_EQ(r->timeText[0], '\0');
}

TEST(Prop255, NoValueAndExtremeSixtyFourBitFields) {
    auto b = build255();
    b.set(112, 64, 0x8000000000000000ull).set(176, 64, 0x7FFFFFFFFFFFFFFFull);
    auto r = std::make_unique<Prop255Record>();
    initProp255Record(*r);
    decodeProp255(b.build().data(), *r);
    EXPECT_TRUE(isNoValue(r->value1));
    // The exact quotient is 2^31 - 2^-32, but 63 significant bits do not fit in a double, so it
    // rounds up to 2^31. The largest input must not be mistaken for a missing value.
    EXPECT_EQ(r->value2, 2147483648.0);
}

// Each payload is one byte short of the smallest accepted size: 149, 11, 53, 12, 5 and 14 bytes.
// For the two list messages that is just the part before the first entry.
TEST(Maker4074, ShortPayloadsAreRefusedAndLeaveThePreset) {
    auto r255 = std::make_unique<Prop255Record>();
    initProp255Record(*r255);
    const Prop255Record before = *r255;
    EXPECT_EQ(decodeProp255(build255().build(148).data(), *r255), kRefusedShort);
    EXPECT_EQ(std::memcmp(r255.get(), &before, sizeof before), 0);

    Prop243Record r243;
    initProp243Record(r243);
    EXPECT_EQ(decodeProp243(sub(243).build(10).data(), r243), kRefusedShort);
    Prop249Record r249;
    initProp249Record(r249);
    EXPECT_EQ(decodeProp249(sub(249).build(52).data(), r249), kRefusedShort);
    KlobucharRecord r251;
    initKlobucharRecord(r251);
    EXPECT_EQ(decodeBinKlobuchar(sub(251).build(11).data(), r251), kRefusedShort);
    auto r253 = std::make_unique<Prop253Record>();
    initProp253Record(*r253);
    EXPECT_EQ(decodeProp253(sub(253).build(4).data(), *r253), kRefusedShort);
    auto r254 = std::make_unique<Prop254Record>();
    initProp254Record(*r254);
    EXPECT_EQ(decodeProp254(sub(254).build(13).data(), *r254), kRefusedShort);
    EXPECT_EQ(r254->satCount, 0xFF);
}

TEST(Maker4074, Presets) {
    auto r253 = std::make_unique<Prop253Record>();
    // A fill of 0x11 matches none of the expected presets, so a member that the init function
    // skips would show.
    std::memset(r253.get(), 0x11, sizeof *r253);
    initProp253Record(*r253);
    EXPECT_EQ(r253->gpsStamp.tow, 0xFFFFFFFFu);
    EXPECT_EQ(r253->gpsStamp.week, 0xFFFF);
    EXPECT_EQ(r253->gpsStamp.reserved[0], 0);
    EXPECT_EQ(r253->system, 0);
    EXPECT_EQ(r253->satCount, 0xFF);
    EXPECT_EQ(r253->sats[63].value5, INT32_MIN);
    EXPECT_EQ(r253->sats[63].satId, 0);

    auto r254 = std::make_unique<Prop254Record>();
    initProp254Record(*r254);
    // Checks the last signal of the last satellite, so a preset loop that stops early is caught.
    EXPECT_EQ(r254->sats[95].signals[2].value2, 0xFFFF);
    EXPECT_EQ(r254->sats[95].aux1, 0);
    EXPECT_EQ(r254->sats[95].signalCount, 0);
    EXPECT_EQ(r254->aux1, 0);

    Prop255Record r255;
    initProp255Record(r255);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r255);
    // These checks go by byte offset, so they also tie down the layout of the record: moving or
    // resizing a member shifts the 0xFF and zero ranges and fails here.
    for (int i = 88; i < 140; ++i) EXPECT_EQ(p[i], 0xFF) << i;
    for (int i = 152; i < 168; ++i) EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[11], 0);
    EXPECT_EQ(r255.value9, 0);
    // The member has 32 bits but takes a 16-bit field, so its no-value pattern is 0xFFFF with the
    // upper half clear.
    EXPECT_EQ(r255.value11, 0x0000FFFFu);
}

}  // namespace
}  // namespace sarnel::rtcm
