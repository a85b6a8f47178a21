// UBX framing and the five message decoders, from frames built field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "decoder/core/no_value.h"
#include "decoder/core/stream_decoder.h"
#include "decoder/core/ubx_records.h"
#include "tests/decoder/core/record_feed.h"

namespace {

using namespace sarnel;
using sarneltest::feed;
using sarneltest::Payload;
using sarneltest::Records;
using sarneltest::ubxFrame;

// These tests check the UBX path of the stream decoder from raw bytes to typed records. A payload
// is built field by field at its byte offsets, ubxFrame wraps it with class, id and checksum, and
// feed pushes the frame into a decoder and hands back the records it queued. Each record is then
// read through the type that belongs to its message. The decoder keeps its clock, output filter
// and set of produced ids between feeds, so a filter has to be set before the frame it should act
// on. Record counts are asserted before indexing, because a missing record would make the later
// reads invalid.
class Ubx : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so clock time, filter or half-read
    // bytes from one test cannot reach the next.
    std::unique_ptr<StreamDecoder> d = std::make_unique<StreamDecoder>();
};

// NAV-PVT payload (92 bytes) of 2020-01-05 01:02:03.
Payload navPvt(std::uint8_t fixType, std::uint8_t valid, std::int32_t nano = 250000000) {
    Payload p(92);
    // 01:02:03 is 3723 s into the day, and GPS time ran 18 leap seconds ahead of UTC in 2020. That
    // day was a Sunday, where the GPS week starts, so the time of day is also the time of week:
    // 3741000 ms.
    p.put<std::uint32_t>(0, 3723000 + 18000)
        .put<std::uint16_t>(4, 2020)
        .put<std::uint8_t>(6, 1)
        .put<std::uint8_t>(7, 5)
        .put<std::uint8_t>(8, 1)
        .put<std::uint8_t>(9, 2)
        .put<std::uint8_t>(10, 3)
        .put<std::uint8_t>(11, valid)
        .put<std::uint32_t>(12, 37)
        .put<std::int32_t>(16, nano)
        .put<std::uint8_t>(20, fixType)
        .put<std::uint8_t>(21, 0b11000011)
        .put<std::uint8_t>(22, 0b11100000)
        .put<std::uint8_t>(23, 7)
        .put<std::int32_t>(24, -22402308)
        .put<std::int32_t>(28, 534507167)
        .put<std::int32_t>(32, 85162)
        .put<std::int32_t>(36, 36678)
        .put<std::uint32_t>(40, 8927)
        .put<std::uint32_t>(44, 7261)
        .put<std::int32_t>(48, -109)
        .put<std::int32_t>(52, -4)
        .put<std::int32_t>(56, 7)
        .put<std::int32_t>(60, 109)
        .put<std::int32_t>(64, 770506)
        .put<std::uint32_t>(68, 872)
        .put<std::uint32_t>(72, 10382556)
        .put<std::uint16_t>(76, 150)
        .put<std::uint16_t>(78, 0b1011)
        .put<std::int32_t>(84, 12345)
        .put<std::int16_t>(88, -250);
    return p;
}

TEST_F(Ubx, NavPvtWithFixFillsEveryField) {
    Records r = feed(*d, ubxFrame(0x01, 0x07, navPvt(3, 0x07).bytes()));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].id, 102u);
    const auto& p = r.as<UbxNavPvtRecord>(0);
    // This is the payload's own time of week, without the 250 ms held in the nanosecond field.
    EXPECT_EQ(p.head.tow, 3741000u);
    EXPECT_EQ(p.utc.year, 2020);
    EXPECT_EQ(p.utc.millisecond, 250);
    // The valid byte is 0x07: bits 0 to 2 give date, time and fully resolved, and the clear bit 3
    // gives validMag 0.
    EXPECT_EQ(p.validDate, 1);
    EXPECT_EQ(p.validTime, 1);
    EXPECT_EQ(p.fullyResolved, 1);
    EXPECT_EQ(p.validMag, 0);
    // The flags byte 0b11000011 sets bits 0 and 1, leaves the power-save bits 2 to 4 at zero, and
    // holds 3 in its top two bits for carrSoln.
    EXPECT_EQ(p.gnssFixOK, 1);
    EXPECT_EQ(p.diffSoln, 1);
    EXPECT_EQ(p.psmState, 0);
    EXPECT_EQ(p.carrSoln, 3);
    EXPECT_EQ(p.confirmedAvai, 1);
    EXPECT_EQ(p.confirmedTime, 1);
    EXPECT_EQ(p.numSV, 7);
    // Angles arrive as integers in units of 1e-7 degree: -22402308 becomes -2.2402308. Heights
    // arrive in millimetres and are stored in metres.
    EXPECT_DOUBLE_EQ(p.longitude, -2.2402308);
    EXPECT_DOUBLE_EQ(p.latitude, 53.4507167);
    EXPECT_FLOAT_EQ(p.height, 85.162f);
    EXPECT_FLOAT_EQ(p.heightMsl, 36.678f);
    // The payload stores north before east, at offsets 48 and 52, so swapping the two reads would
    // show here.
    EXPECT_EQ(p.velEast, -4);
    EXPECT_EQ(p.velNorth, -109);
    // The payload gives velocity down (7); the record keeps velocity up, hence the changed sign.
    EXPECT_EQ(p.velUp, -7);
    EXPECT_FLOAT_EQ(p.pDop, 1.5f);
    // Both values come from 0b1011 at offset 78: bit 0 is invalidLlh, and the bits above it,
    // 0b101, give a correction age of 5.
    EXPECT_EQ(p.invalidLlh, 1);
    EXPECT_EQ(p.lastCorrectionAge, 5);
    EXPECT_EQ(p.headVeh, 12345);
    EXPECT_EQ(p.magDec, -250);
    // The clock took the frame's UTC time: the week and the time text follow it.
    EXPECT_EQ(p.head.week, 2087);
    EXPECT_STREQ(p.head.timeText, "010203.25");
    // The clock does add the fraction: 3741000 ms plus 250000000 ns is 3741250 ms.
    EXPECT_EQ(d->clock.gpsTime.tow, 3741250u);
}

// With fix type 0 the position and pDop become NaN although the payload holds plausible numbers,
// while the accuracy estimate is still copied.
TEST_F(Ubx, NavPvtWithoutFixLeavesPositionWithoutValue) {
    Records r = feed(*d, ubxFrame(0x01, 0x07, navPvt(0, 0x03).bytes()));
    ASSERT_EQ(r.size(), 1u);
    const auto& p = r.as<UbxNavPvtRecord>(0);
    EXPECT_TRUE(std::isnan(p.longitude));
    EXPECT_TRUE(std::isnan(p.latitude));
    EXPECT_TRUE(std::isnan(p.height));
    EXPECT_TRUE(std::isnan(p.heightMsl));
    EXPECT_TRUE(std::isnan(p.pDop));
    EXPECT_EQ(p.hAcc, 8927u);
}

// Valid byte 0x02 has the time bit but not the date bit. Without a date no week can be derived, so
// the field keeps its no-value mark 0xFFFF.
TEST_F(Ubx, NavPvtWithoutValidDateKeepsWeekWithoutValue) {
    Records r = feed(*d, ubxFrame(0x01, 0x07, navPvt(3, 0x02).bytes()));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.as<UbxNavPvtRecord>(0).head.week, 0xFFFF);
}

TEST_F(Ubx, NavPvtNegativeNanosecondsStayWithinTheSecond) {
    // -175377 ns (as real receivers send) and -5 ms both give 0 ms, never a wrapped 16-bit count.
    for (std::int32_t nano : {-175377, -5000000, -999999999}) {
        SCOPED_TRACE(nano);
        // A new decoder for each value keeps the clock set by the previous pass from hiding a
        // wrong result.
        auto dec = std::make_unique<StreamDecoder>();
        Records r = feed(*dec, ubxFrame(0x01, 0x07, navPvt(3, 0x07, nano).bytes()));
        ASSERT_EQ(r.size(), 1u);
        const auto& p = r.as<UbxNavPvtRecord>(0);
        EXPECT_EQ(p.nano, nano);
        EXPECT_EQ(p.utc.millisecond, 0);
        EXPECT_STREQ(p.head.timeText, "010203.00");
        EXPECT_EQ(dec->clock.gpsTime.tow, 3741000u);
    }
}

// Negating the lowest 32-bit integer overflows, which is undefined for signed types. The decoder
// must give the highest value instead, one short of the true magnitude.
TEST_F(Ubx, NavPvtVelocityDownAtItsLowestSaturates) {
    Payload p = navPvt(3, 0x07);
    p.put<std::int32_t>(56, std::numeric_limits<std::int32_t>::min());
    Records r = feed(*d, ubxFrame(0x01, 0x07, p.bytes()));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.as<UbxNavPvtRecord>(0).velUp, std::numeric_limits<std::int32_t>::max());
}

TEST_F(Ubx, WrongLengthOrFilteredKindsGiveNoRecordAndNoId) {
    std::vector<std::uint8_t> shortPvt = navPvt(3, 7).bytes();
    shortPvt.pop_back();  // a 99-byte frame
    Records r = feed(*d, ubxFrame(0x01, 0x07, shortPvt) + ubxFrame(0x01, 0x05, std::vector<std::uint8_t>(31, 0)));
    EXPECT_EQ(r.size(), 0u);
    // Only id 101 may pass now, so a well-formed NAV-PVT frame, id 102, must neither be queued nor
    // enter the id set.
    d->setOutMsgId(101);
    r = feed(*d, ubxFrame(0x01, 0x07, navPvt(3, 7).bytes()));
    EXPECT_EQ(r.size(), 0u);
    std::uint32_t ids[SARNEL_MIN_ID_ENTRIES];
    EXPECT_EQ(d->getMsgs(ids, SARNEL_MIN_ID_ENTRIES), 0u);
}

TEST_F(Ubx, BadChecksumGivesOneCheckErrorRecordWhateverTheFilter) {
    d->setOutMsgId(101);
    std::string frame = ubxFrame(0x01, 0x07, navPvt(3, 7).bytes());
    // Flipping one bit of the last checksum byte leaves header, length and payload intact, so only
    // the checksum comparison can fail.
    frame.back() = static_cast<char>(frame.back() ^ 0x01);
    Records r = feed(*d, frame);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].id, 151u);
    const auto& e = r.as<UbxCheckErrorRecord>(0);
    EXPECT_EQ(e.tow, 0xFFFFFFFFu);  // the clock knows no time yet
    EXPECT_EQ(e.one, 1u);
    EXPECT_STREQ(e.text, "UBX check error");
    std::uint32_t ids[SARNEL_MIN_ID_ENTRIES];
    EXPECT_EQ(d->getMsgs(ids, SARNEL_MIN_ID_ENTRIES), 0u);
}

// If the framer believed the length 0x0FD1, it would wait for thousands of bytes and swallow the
// good frame behind. Dropping a single byte and searching again lets it reach that frame.
TEST_F(Ubx, OversizedLengthOrWrongSecondSyncCostsOneByte) {
    std::string junk = "\xB5\x62\x01\x07\xD1\x0F";  // length 4049
    junk += "\xB5\x63";
    std::string good = ubxFrame(0x01, 0x05, std::vector<std::uint8_t>(32, 0));
    Records r = feed(*d, junk + good);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, 105u);
}

// The count byte is reported as sent, but filling stops at the payload's end. 32 bytes hold an
// 8-byte head and two 12-byte entries, so even a count of 255 fills only two.
TEST_F(Ubx, NavSatFillsNoMoreEntriesThanThePayloadHolds) {
    for (std::uint8_t numSvs : {2, 5, 255}) {
        SCOPED_TRACE(numSvs);
        Payload p(8 + 24);
        p.put<std::uint32_t>(0, 1000).put<std::uint8_t>(4, 1).put<std::uint8_t>(5, numSvs);
        // Entry 0: GPS 3, cno 24, elevation 41, azimuth 89, residual 4.7 m, flags.
        p.put<std::uint8_t>(8, 0).put<std::uint8_t>(9, 3).put<std::uint8_t>(10, 24).put<std::int8_t>(11, 41);
        // The low byte 0x1C of the flags gives quality 4 (bits 0 to 2), used 1 (bit 3) and health
        // 1 (bits 4 and 5). The next byte, 0x7F, gives orbit source 7 and the four availability
        // bits; 0x79 holds the correction bits, with the one for RTCM clear.
        p.put<std::int16_t>(12, 89).put<std::int16_t>(14, 47).put<std::uint32_t>(16, 0x00797F1C);
        // Entry 1: elevation -5, cno 0.
        p.put<std::uint8_t>(20, 6).put<std::uint8_t>(21, 7).put<std::uint8_t>(22, 0).put<std::int8_t>(23, -5);
        p.put<std::int16_t>(24, 300);
        auto dec = std::make_unique<StreamDecoder>();
        Records r = feed(*dec, ubxFrame(0x01, 0x35, p.bytes()));
        ASSERT_EQ(r.size(), 1u);
        const auto& s = r.as<UbxNavSatRecord>(0);
        EXPECT_EQ(s.numSvs, numSvs);
        const UbxNavSatEntry& a = s.entries[0];
        EXPECT_EQ(a.svId, 3);
        EXPECT_EQ(a.cno, 24);
        EXPECT_EQ(a.elev, 41);
        EXPECT_EQ(a.azim, 89);
        EXPECT_EQ(a.prRes, 47);
        EXPECT_EQ(a.qualityInd, 4);
        EXPECT_EQ(a.svUsed, 1);
        EXPECT_EQ(a.health, 1);
        EXPECT_EQ(a.orbitSource, 7);
        EXPECT_EQ(a.ephAvail, 1);
        EXPECT_EQ(a.almAvail, 1);
        EXPECT_EQ(a.anoAvail, 1);
        EXPECT_EQ(a.aopAvail, 1);
        EXPECT_EQ(a.sbasCorrUsed, 1);
        EXPECT_EQ(a.rtcmCorrUsed, 0);
        EXPECT_EQ(a.crCorrUsed, 1);
        EXPECT_EQ(a.doCorrUsed, 1);
        const UbxNavSatEntry& b = s.entries[1];
        EXPECT_EQ(b.gnssId, 6);
        // The satellite keeps its identity, but signal strength, elevation and azimuth turn into
        // no-value marks, even though -5 and 300 were in the payload.
        EXPECT_EQ(b.cno, 0xFF);
        EXPECT_EQ(static_cast<std::uint8_t>(b.elev), 0xFF);
        EXPECT_EQ(static_cast<std::uint16_t>(b.azim), 0xFFFF);
        EXPECT_EQ(s.entries[2].gnssId, 0xFF);  // never filled
        EXPECT_EQ(s.entries[2].prRes, -32768);
    }
}

// Seven bytes are accepted although the entries start at offset 8. The room for entries must then
// count as zero, not as a wrapped unsigned difference, whatever the count byte 40 says. Six bytes
// give no record.
TEST_F(Ubx, NavSatShortestFrameGivesNoEntries) {
    Payload p(7);
    p.put<std::uint8_t>(5, 40);
    Records r = feed(*d, ubxFrame(0x01, 0x35, p.bytes()));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.as<UbxNavSatRecord>(0).entries[0].gnssId, 0xFF);
    EXPECT_EQ(feed(*d, ubxFrame(0x01, 0x35, std::vector<std::uint8_t>(6, 0))).size(), 0u);
}

// The announced count and the number of 32-byte blocks really present are separate arguments, so a
// test can make them disagree.
Payload rawx(std::uint8_t numMeas, std::size_t blocks) {
    Payload p(16 + 32 * blocks);
    p.put<double>(0, 223793.0125).put<std::uint16_t>(8, 2327).put<std::int8_t>(10, 18);
    p.put<std::uint8_t>(11, numMeas).put<std::uint8_t>(12, 0x03).put<std::uint8_t>(13, 1);
    for (std::size_t i = 0; i < blocks; ++i) {
        std::size_t o = 16 + 32 * i;
        // Adding the index makes each block's pseudorange differ by 1 m, which shows whether entry
        // 1 was read from its own block.
        p.put<double>(o, 21431659.961167824 + static_cast<double>(i))
            .put<double>(o + 8, 112624126.09217028)
            .put<float>(o + 16, 366.0107421875f)
            .put<std::uint8_t>(o + 20, 2)
            .put<std::uint8_t>(o + 21, 11)
            .put<std::uint8_t>(o + 22, 0)
            .put<std::uint8_t>(o + 23, 12)
            .put<std::uint16_t>(o + 24, 64500)
            .put<std::uint8_t>(o + 26, 43)
            .put<std::uint8_t>(o + 27, 0xF4)  // only the low 4 bits count
            .put<std::uint8_t>(o + 28, 1)
            .put<std::uint8_t>(o + 29, 6)
            .put<std::uint8_t>(o + 30, 0x05);
    }
    return p;
}

TEST_F(Ubx, RxmRawxFillsMeasurementsAndDeviations) {
    Records r = feed(*d, ubxFrame(0x02, 0x15, rawx(2, 2).bytes()));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].id, 104u);
    const auto& x = r.as<UbxRxmRawxRecord>(0);
    // The receiver sends seconds as a double; 223793.0125 s is 223793012.5 ms, and the half
    // millisecond is not rounded up.
    EXPECT_EQ(x.head.tow, 223793012u);
    EXPECT_EQ(x.head.week, 2327);
    EXPECT_EQ(x.leapS, 18);
    EXPECT_EQ(x.numMeas, 2);
    EXPECT_EQ(x.leapSec, 1);
    EXPECT_EQ(x.clkReset, 0);
    EXPECT_EQ(x.version, 1);
    const UbxRawxEntry& e = x.entries[1];
    EXPECT_DOUBLE_EQ(e.prMes, 21431660.961167824);
    EXPECT_DOUBLE_EQ(e.doMes, 366.0107421875);
    EXPECT_EQ(e.gnssId, 2);
    EXPECT_EQ(e.freqId, 12);
    EXPECT_EQ(e.locktime, 64500);
    EXPECT_EQ(e.cno, 43);
    // Deviations are sent as exponents of two over a base step: 0.01 * 2^4 = 0.16, 0.004 * 2^0
    // would be 0.004 but the stored carrier value 1 is a plain multiple, and 0.002 * 2^6 = 0.128.
    EXPECT_FLOAT_EQ(e.prStd, 0.16f);
    EXPECT_FLOAT_EQ(e.cpStd, 0.004f);
    EXPECT_FLOAT_EQ(e.doStd, 0.128f);
    // Tracking status 0x05 sets bits 0 and 2, so pseudorange valid and half cycle are on while the
    // two bits between and above them are off.
    EXPECT_EQ(e.prValid, 1);
    EXPECT_EQ(e.cpValid, 0);
    EXPECT_EQ(e.halfCyc, 1);
    EXPECT_EQ(e.subHalfCyc, 0);
    EXPECT_TRUE(std::isnan(x.entries[2].prMes));
}

// 200 measurements are announced but three blocks are present: entry 2 is filled, entry 3 keeps
// its no-value mark, and numMeas still reports 200.
TEST_F(Ubx, RxmRawxCountIsBoundedByThePayload) {
    Records r = feed(*d, ubxFrame(0x02, 0x15, rawx(200, 3).bytes()));
    ASSERT_EQ(r.size(), 1u);
    const auto& x = r.as<UbxRxmRawxRecord>(0);
    EXPECT_EQ(x.numMeas, 200);
    EXPECT_EQ(x.entries[2].svId, 11);
    EXPECT_EQ(x.entries[3].svId, 0xFF);
}

// The fixed head takes 16 bytes, so none of these lengths can be read as a message. The frame must
// still be consumed whole, or the attitude frame right behind it would be lost.
TEST_F(Ubx, RxmRawxShorterThanItsHeadIsConsumedWithoutRecord) {
    for (std::size_t n : {0u, 1u, 15u}) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> payload = rawx(5, 0).bytes();
        payload.resize(n);
        Records r = feed(*d, ubxFrame(0x02, 0x15, payload) + ubxFrame(0x01, 0x05, std::vector<std::uint8_t>(32, 0)));
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].id, 105u);  // the next frame survives
    }
}

// Converting NaN to an integer is undefined in C++, so the time must be checked before the
// conversion and the field left at its no-value mark.
TEST_F(Ubx, RxmRawxWithNanTimeKeepsTimeOfWeekWithoutValue) {
    Payload p = rawx(0, 0);
    p.put<double>(0, std::nan(""));
    Records r = feed(*d, ubxFrame(0x02, 0x15, p.bytes()));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.as<UbxRxmRawxRecord>(0).head.tow, 0xFFFFFFFFu);
}

// An accuracy of 0 marks its angle as unknown: the heading of 9000000 (90 degrees) is dropped
// along with its accuracy. Roll and pitch have accuracies and are scaled by 1e-5, so -150000 gives
// -1.5.
TEST_F(Ubx, NavAttWritesAnglesOnlyWithTheirAccuracy) {
    Payload p(32);
    p.put<std::uint32_t>(0, 5000).put<std::uint8_t>(4, 0);
    p.put<std::int32_t>(8, -150000).put<std::int32_t>(12, 250000).put<std::int32_t>(16, 9000000);
    p.put<std::uint32_t>(20, 100).put<std::uint32_t>(24, 200).put<std::uint32_t>(28, 0);
    Records r = feed(*d, ubxFrame(0x01, 0x05, p.bytes()));
    ASSERT_EQ(r.size(), 1u);
    const auto& a = r.as<UbxNavAttRecord>(0);
    EXPECT_EQ(a.head.tow, 5000u);
    EXPECT_DOUBLE_EQ(a.roll, -1.5);
    EXPECT_DOUBLE_EQ(a.pitch, 2.5);
    EXPECT_DOUBLE_EQ(a.accRoll, 0.001);
    EXPECT_TRUE(std::isnan(a.heading));
    EXPECT_TRUE(std::isnan(a.accHeading));
}

TEST_F(Ubx, NavPlComputesTmirFromItsDecimalText) {
    Payload p(52);
    p.put<std::uint8_t>(0, 1).put<std::uint8_t>(1, 5).put<std::int8_t>(2, -3).put<std::uint8_t>(3, 1);
    p.put<std::uint8_t>(4, 3).put<std::uint8_t>(5, 1).put<std::uint8_t>(6, 2).put<std::uint8_t>(7, 1);
    p.put<std::uint32_t>(12, 777).put<std::uint32_t>(16, 11).put<std::uint32_t>(20, 12).put<std::uint32_t>(24, 13);
    p.put<std::uint32_t>(28, 21).put<std::uint32_t>(32, 22).put<std::uint32_t>(36, 23);
    p.put<std::uint16_t>(40, 4500).put<std::uint16_t>(42, 900).put<std::uint32_t>(44, 99);
    Records r = feed(*d, ubxFrame(0x01, 0x62, p.bytes()));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].id, 101u);
    const auto& l = r.as<UbxNavPlRecord>(0);
    // Coefficient 5 and exponent -3 make 5e-3. The comparison is exact, so a result that is off in
    // its last bit, as a computed power of ten can give, would fail.
    EXPECT_EQ(l.tmir, 0.005);
    // The exponent is kept as its raw byte: -3 in two's complement is 0xFD.
    EXPECT_EQ(l.tmirExp, 0xFD);
    EXPECT_EQ(l.head.tow, 777u);
    EXPECT_EQ(l.plPos[2], 13u);
    EXPECT_EQ(l.plVel[0], 21u);
    // The orientation is passed on only where the frame calls for it: 4500 stays with frame 3,
    // while the 900 sent for the velocity becomes 0 with frame 2.
    EXPECT_EQ(l.plPosHorOrient, 4500);  // position frame 3
    EXPECT_EQ(l.plVelHorOrient, 0);     // velocity frame 2
    EXPECT_EQ(l.plTime, 99u);
}

TEST_F(Ubx, FramesSplitAnywhereGiveTheSameRecords) {
    std::string stream = ubxFrame(0x01, 0x07, navPvt(3, 7).bytes()) + "xx" +
                         ubxFrame(0x02, 0x15, rawx(2, 2).bytes()) + ubxFrame(0x01, 0x35, std::vector<std::uint8_t>(44, 1));
    auto whole = std::make_unique<StreamDecoder>();
    Records a = feed(*whole, stream);
    auto bytewise = std::make_unique<StreamDecoder>();
    // One-byte chunks put a cut at every position, including inside the sync bytes, the length and
    // the checksum.
    Records b = sarneltest::feedInChunks(*bytewise, stream, {1});
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].id, b[i].id);
    }
    // Comparing raw memory covers the unfilled entries too, so leftovers in them would show up as
    // well as wrong fields.
    EXPECT_EQ(std::memcmp(a[1].data, b[1].data, sizeof(UbxRxmRawxRecord)), 0);
    EXPECT_EQ(std::memcmp(a[2].data, b[2].data, sizeof(UbxNavSatRecord)), 0);
}

}  // namespace
