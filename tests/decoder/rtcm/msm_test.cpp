// MSM4 to MSM7: header, cells, epoch interval, refusals.

#include "decoder/rtcm/msm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/decoder/rtcm/rtcm_frame_builder.h"

namespace sarnel::rtcm {
namespace {

// Checks the MSM decoder from raw bits to observation cells. A test describes a message in MsmIn,
// buildMsm lays it out as a frame, and decode runs it into a fresh preset record. The
// RtcmDecoderState is passed in separately because it carries the previous epoch and the epoch
// interval from one message to the next; tests that need a clean start create their own. Helper
// functions for lock time and carrier frequency are also tested directly.
struct SatIn {
    uint8_t id;
    uint32_t roughMs;
    uint32_t extended;
    uint32_t modulo;
    int32_t roughRate;
};
// Raw field values before scaling. The lowest value that fits a signed field's width marks it as
// absent, so the marker changes with the MSM type: a fine pseudorange uses -16384 in 15 bits and
// -524288 in 20.
struct CellIn {
    int64_t finePseudorange;
    int64_t finePhase;
    uint32_t lock;
    uint32_t halfCycle;
    uint32_t cnr;
    int64_t fineRate;
};
// Satellites and signals must be listed in ascending id order: the masks carry ids by position,
// while the data blocks follow the vectors' order. The cell mask runs satellite by satellite, with
// one bit per signal. buildMsm checks none of this.
struct MsmIn {
    uint32_t number;
    uint32_t epochField;  // the 30 bits at 48-77
    uint32_t multipleMessage = 0;
    std::vector<SatIn> sats;
    std::vector<uint8_t> signals;
    std::vector<uint8_t> cellMask;  // satellites x signals bits
    std::vector<CellIn> cells;      // one per set mask bit
};

struct Widths { uint32_t type, finePr, finePhase, lock, cnr; bool rates; };
// The last digit of the message number selects the layout. Digits other than 4, 5 and 6 get the
// MSM7 widths, which also lets the refusal test build frames for numbers that are not MSM4 to
// MSM7.
Widths widthsOf(uint32_t number) {
    const uint32_t type = number % 10;
    if (type == 4) return {4, 15, 22, 4, 6, false};
    if (type == 5) return {5, 15, 22, 4, 6, true};
    if (type == 6) return {6, 20, 24, 10, 10, false};
    return {7, 20, 24, 10, 10, true};
}

std::vector<uint8_t> buildMsm(const MsmIn& in, int payloadBytes = -1) {
    const Widths w = widthsOf(in.number);
    rtcmtest::FrameBuilder b(in.number);
    b.set(36, 12, 0).set(48, 30, in.epochField).set(78, 1, in.multipleMessage).set(79, 18, 0);
    // Ids start at 1, so satellites 1 to 64 occupy bits 97 to 160 and signals 1 to 32 occupy bits
    // 161 to 192. The cell mask starts at 193.
    for (const SatIn& s : in.sats) b.set(96 + s.id, 1, 1);
    for (uint8_t g : in.signals) b.set(160 + g, 1, 1);
    b.set(193, 0, 0);
    uint32_t pos = 193;
    for (uint8_t bit : in.cellMask) b.set(pos++, 1, bit);
    // Data is stored by field, not by satellite: all rough milliseconds come first, then the next
    // field for all satellites. The comma keeps the advance of pos inside the loop body.
    for (const SatIn& s : in.sats) b.set(pos, 8, s.roughMs), pos += 8;
    // Extended info and rates exist only in MSM5 and MSM7. Writing them for the other types would
    // shift every later field.
    if (w.rates) for (const SatIn& s : in.sats) b.set(pos, 4, s.extended), pos += 4;
    for (const SatIn& s : in.sats) b.set(pos, 10, s.modulo), pos += 10;
    if (w.rates) for (const SatIn& s : in.sats) b.setSigned(pos, 14, s.roughRate), pos += 14;
    for (const CellIn& c : in.cells) b.setSigned(pos, w.finePr, c.finePseudorange), pos += w.finePr;
    for (const CellIn& c : in.cells) b.setSigned(pos, w.finePhase, c.finePhase), pos += w.finePhase;
    for (const CellIn& c : in.cells) b.set(pos, w.lock, c.lock), pos += w.lock;
    for (const CellIn& c : in.cells) b.set(pos, 1, c.halfCycle), pos += 1;
    for (const CellIn& c : in.cells) b.set(pos, w.cnr, c.cnr), pos += w.cnr;
    if (w.rates) for (const CellIn& c : in.cells) b.setSigned(pos, 15, c.fineRate), pos += 15;
    if (pos > b.cursor()) b.set(pos - 1, 1, 0);
    return b.build(payloadBytes);
}

struct Decoded {
    int result;
    std::unique_ptr<MsmObservationRecord> record;
};

// The preset must come before decoding, since cells the message does not fill keep it. The result
// is -1 for a refused message, 0 when more messages of the epoch follow and 1 when the epoch is
// complete.
Decoded decode(RtcmDecoderState& state, const std::vector<uint8_t>& frame) {
    auto record = std::make_unique<MsmObservationRecord>();  // zeroed
    initMsmRecord(*record);
    const int result = decodeRtcmMsm(state, frame.data(), *record);
    return {result, std::move(record)};
}

// The message of the worked example: MSM7 GPS, satellites 3 and 17, signals 2 and 9.
MsmIn gpsMsm7Example(uint32_t epochField, uint32_t multiple) {
    MsmIn in;
    in.number = 1077;
    in.epochField = epochField;
    in.multipleMessage = multiple;
    // Satellite 3 has a rough range of 70 + 512/1024 = 70.5 ms. Satellite 17 sends 255 ms, the
    // marker for no rough range, but a usable rough rate of 50.
    in.sats = {{3, 70, 0, 512, -100}, {17, 255, 0, 0, 50}};
    in.signals = {2, 9};
    // The rows are satellite 3 with signals 2 and 9, then satellite 17 with signal 2 only, which
    // gives three cells.
    in.cellMask = {1, 1, 1, 0};
    // The second cell lacks its fine pseudorange and fine rate and the third its fine phase, each
    // through the lowest value of its field.
    in.cells = {{1000, 2000, 700, 0, 720, 30},
                {-524288, 100, 600, 0, 500, -16384},
                {5, -8388608, 0, 1, 400, 1000}};
    return in;
}

TEST(Msm, WorkedExampleMsm7Gps) {
    RtcmDecoderState state;
    const Decoded d = decode(state, buildMsm(gpsMsm7Example(100000, 0)));
    ASSERT_EQ(d.result, 1);
    const MsmObservationRecord& r = *d.record;
    EXPECT_EQ(r.timeOfWeekMs, 100000u);
    EXPECT_EQ(r.system, 1);
    EXPECT_EQ(r.cellCount, 3);
    EXPECT_EQ(r.epochComplete, 1);

    const MsmCell& c0 = r.cells[0];
    EXPECT_EQ(c0.satelliteId, 3);
    EXPECT_EQ(c0.signalId, 2);
    EXPECT_EQ(c0.pseudorangeValid, 1);
    // The rough 70.5 ms times 299792.458 m gives 21135368.289 m; the fine part adds 1000 / 2^29
    // ms, about 0.558 m.
    EXPECT_NEAR(c0.pseudorange, 21135368.847, 0.0005);
    EXPECT_EQ(c0.phaseState, 1);
    EXPECT_NEAR(c0.phase, 111067111.467, 0.0005);
    EXPECT_EQ(c0.rangeRateValid, 1);
    // Fine rates count 0.0001 units: -100 + 30 * 0.0001 = -99.997.
    EXPECT_NEAR(c0.rangeRate, -99.997, 1e-9);
    EXPECT_EQ(c0.lockTimeMs, 62914560u);
    EXPECT_EQ(c0.cnr, 45);

    const MsmCell& c1 = r.cells[1];
    EXPECT_EQ(c1.signalId, 9);
    EXPECT_EQ(c1.pseudorangeValid, 0);
    EXPECT_EQ(c1.pseudorange, 0.0);
    // Phase has its own fine part, so it survives the absent fine pseudorange. Signal 9 of GPS
    // scales it with 1227.60 MHz.
    EXPECT_EQ(c1.phaseState, 1);
    const double rough = 70 * 299792.458 + 512 * (1.0 / 1024) * 299792.458;
    const double finePhase = 100 * (1.0 / 2147483648.0) * 299792.458;
    EXPECT_DOUBLE_EQ(c1.phase, (finePhase + rough) * 1227.60e6 / 299792458.0);
    EXPECT_EQ(c1.rangeRateValid, 0);
    EXPECT_EQ(c1.lockTimeMs, 7340032u);
    EXPECT_EQ(c1.cnr, 31);

    const MsmCell& c2 = r.cells[2];
    EXPECT_EQ(c2.satelliteId, 17);
    EXPECT_EQ(c2.pseudorangeValid, 0);
    EXPECT_EQ(c2.phaseState, 0);
    EXPECT_EQ(c2.phase, 0.0);
    // The absent rough range removes pseudorange and phase but not the rate, which depends only on
    // the rate fields: 50 + 1000 * 0.0001 = 50.1.
    EXPECT_EQ(c2.rangeRateValid, 1);
    EXPECT_NEAR(c2.rangeRate, 50.1, 1e-9);
    EXPECT_EQ(c2.lockTimeMs, 0u);
    EXPECT_EQ(c2.cnr, 25);
    EXPECT_EQ(c2.halfCycle, 1);

    // Cells after the last filled one keep the pre-set.
    EXPECT_EQ(r.cells[3].system, 1);
    EXPECT_EQ(r.cells[3].satelliteId, 0);
}

TEST(Msm, EpochIntervalGivesPhaseStateTwoOneSecondLater) {
    RtcmDecoderState state;
    ASSERT_EQ(decode(state, buildMsm(gpsMsm7Example(100000, 0))).result, 1);
    // The state has to be the one used for the first message; with a fresh state this cell reports
    // phase state 1. The multiple-message bit is what turns the result into 0 and leaves the epoch
    // open.
    const Decoded d = decode(state, buildMsm(gpsMsm7Example(101000, 1)));
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(state.epochIntervalMs, 1000u);
    EXPECT_EQ(d.record->cells[0].phaseState, 2);
    EXPECT_EQ(d.record->epochComplete, 0);
}

TEST(Msm, EpochIntervalKeepsItsValueOnSameEpochLargeStepsAndRollover) {
    RtcmDecoderState state;
    decode(state, buildMsm(gpsMsm7Example(100000, 0)));
    decode(state, buildMsm(gpsMsm7Example(100200, 0)));
    EXPECT_EQ(state.epochIntervalMs, 200u);
    decode(state, buildMsm(gpsMsm7Example(100200, 0)));  // another system of the same epoch
    decode(state, buildMsm(gpsMsm7Example(102200, 0)));  // 2000 ms: no interval
    decode(state, buildMsm(gpsMsm7Example(100, 0)));     // backwards
    EXPECT_EQ(state.epochIntervalMs, 200u);
    // The previous epoch time moves on even when a step yields no interval, so the next step is
    // measured from the latest message.
    EXPECT_EQ(state.previousEpochTimeMs, 100u);
}

TEST(Msm, FirstMessageSetsTheIntervalOnlyNearTheStartOfTheWeek) {
    RtcmDecoderState state;
    decode(state, buildMsm(gpsMsm7Example(1998, 0)));
    // A fresh state has no earlier epoch, yet 1998 yields 1999: the 32-bit difference 1998 -
    // 0xFFFFFFFF wraps to that, just under the 2000 ms that counts as no interval.
    EXPECT_EQ(state.epochIntervalMs, 1999u);
}

TEST(Msm, UnlistedMessagesAreRefused) {
    for (uint32_t number : {1084u, 1085u, 1086u, 1071u, 1081u, 1104u, 1127u + 1}) {
        RtcmDecoderState state;
        MsmIn in = gpsMsm7Example(100000, 0);
        in.number = number;
        // The complete MSM7 example needs 61 payload bytes. Padding the narrower layouts to the
        // same size keeps a short frame from being the reason for the refusal.
        const Decoded d = decode(state, buildMsm(in, 61));
        EXPECT_EQ(d.result, -1) << number;
        // Refusal overwrites the preset system 0xFF with 0.
        EXPECT_EQ(d.record->system, 0) << number;
    }
}

TEST(Msm, HeaderLengthLimits) {
    RtcmDecoderState state;
    MsmIn in;
    in.number = 1074;
    in.epochField = 5000;
    // The header with both masks ends after 193 bits. Three header bytes plus 21 payload bytes
    // hold 192, one too few; 22 hold 200.
    EXPECT_EQ(decode(state, buildMsm(in, 21)).result, -1);  // 192 bits without CRC
    const Decoded d = decode(state, buildMsm(in, 22));       // empty masks: accepted, no cells
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.record->cellCount, 0);
    EXPECT_EQ(d.record->timeOfWeekMs, 5000u);
}

TEST(Msm, SixtyFourCellsAcceptedSixtyFiveAndMoreRefused) {
    auto build = [](int nsat, int nsig, bool allCells) {
        MsmIn in;
        in.number = 1074;
        in.epochField = 1000;
        for (int s = 0; s < nsat; ++s) in.sats.push_back({static_cast<uint8_t>(s + 1), 70, 0, 0, 0});
        for (int g = 0; g < nsig; ++g) in.signals.push_back(static_cast<uint8_t>(g + 2));
        in.cellMask.assign(static_cast<size_t>(nsat * nsig), allCells ? 1 : 0);
        if (allCells) in.cells.assign(static_cast<size_t>(nsat * nsig), CellIn{1, 1, 5, 0, 40, 0});
        return buildMsm(in);
    };
    RtcmDecoderState state;
    const Decoded ok = decode(state, build(8, 8, true));
    EXPECT_EQ(ok.result, 1);
    EXPECT_EQ(ok.record->cellCount, 64);
    // The limit applies to satellites times signals, not to set mask bits: 9 * 8 = 72 is refused
    // although the cell mask is all zeros.
    EXPECT_EQ(decode(state, build(9, 8, false)).result, -1);
    EXPECT_EQ(decode(state, build(64, 32, false)).result, -1);  // every mask bit set
}

TEST(Msm, CellMaskWithoutOnesGivesNoCells) {
    MsmIn in;
    in.number = 1074;
    in.epochField = 1000;
    in.sats = {{5, 70, 0, 0, 0}};
    in.signals = {2, 3};
    in.cellMask = {0, 0};
    RtcmDecoderState state;
    const Decoded d = decode(state, buildMsm(in));
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.record->cellCount, 0);
}

TEST(Msm, TooShortForTheAnnouncedCellsIsRefused) {
    MsmIn in = gpsMsm7Example(100000, 0);
    const std::vector<uint8_t> whole = buildMsm(in);
    const int payload = static_cast<int>(whole.size()) - 6;
    RtcmDecoderState state;
    // The message takes 509 bits. One payload byte less leaves 63 bytes before the CRC, or 504
    // bits, so the last fine rate would be cut.
    EXPECT_EQ(decode(state, buildMsm(in, payload - 1)).result, -1);
    EXPECT_EQ(decode(state, buildMsm(in, payload)).result, 1);
}

TEST(Msm, GlonassEpochConversion) {
    struct Case { uint32_t day, timeOfDay, expected; };
    // The result is day * 86400000 + time of day + 18000 - 10800000, wrapped to one week: Moscow
    // time is three hours ahead of UTC, and 18 leap seconds apply in a fresh state. Day 1 at
    // 3600000 gives 79218000; day 0 at 0 goes negative and wraps to 594018000.
    const Case cases[] = {
        {1, 3600000, 79218000},
        {0, 0, 594018000},
        {0, 10782000, 0},
        {0, 10781999, 604799999},
        {7, 0, 7 * 86400000u + 18000 - 10800000},  // day 7 is not treated specially
    };
    for (const Case& c : cases) {
        MsmIn in;
        in.number = 1087;
        in.epochField = (c.day << 27) | c.timeOfDay;
        RtcmDecoderState state;
        const Decoded d = decode(state, buildMsm(in, 22));
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.record->timeOfWeekMs, c.expected) << c.day << " " << c.timeOfDay;
        EXPECT_EQ(d.record->system, 2);
    }
}

TEST(Msm, BdsEpochConversion) {
    // BDS time is 14 s behind GPS time: 604790000 + 14000 passes the week's 604800000 ms and wraps
    // to 4000.
    for (auto [field, expected] : {std::pair{604790000u, 4000u}, {0u, 14000u}, {604785999u, 604799999u}, {604786000u, 0u}}) {
        MsmIn in;
        in.number = 1124;
        in.epochField = field;
        RtcmDecoderState state;
        const Decoded d = decode(state, buildMsm(in, 22));
        EXPECT_EQ(d.record->timeOfWeekMs, expected) << field;
        EXPECT_EQ(d.record->system, 4);
    }
}

// GPS, Galileo and QZSS epochs are the time of week as sent, up to the
// last millisecond of the week and beyond it (nothing wraps them).
TEST(Msm, OtherSystemsTakeTheirTimeOfWeekAsSent) {
    struct Case { uint32_t number; int system; };
    for (const Case c : {Case{1074, 1}, Case{1094, 3}, Case{1114, 5}}) {
        // The last value has all 30 bits set and must still come through as a plain number, not as
        // an unknown time.
        for (const uint32_t field : {0u, 604799999u, 604800000u, (1u << 30) - 1}) {
            MsmIn in;
            in.number = c.number;
            in.epochField = field;
            RtcmDecoderState state;
            const Decoded d = decode(state, buildMsm(in, 22));
            ASSERT_EQ(d.result, 1) << c.number;
            EXPECT_EQ(d.record->timeOfWeekMs, field) << c.number;
            EXPECT_EQ(d.record->system, c.system) << c.number;
        }
    }
}

TEST(Msm, BdsMsm4LockIndicatorFifteen) {
    MsmIn in;
    in.number = 1124;
    in.epochField = 604790000;
    in.sats = {{7, 70, 0, 0, 0}};
    in.signals = {2};
    in.cellMask = {1};
    in.cells = {{0, 0, 15, 0, 40, 0}};
    RtcmDecoderState state;
    const Decoded d = decode(state, buildMsm(in));
    EXPECT_EQ(d.record->timeOfWeekMs, 4000u);
    // The highest 4-bit indicator stands for 2^19 ms.
    EXPECT_EQ(d.record->cells[0].lockTimeMs, 524288u);
    EXPECT_NEAR(d.record->cells[0].phase, 70 * 299792.458 * 1561.098e6 / 299792458.0, 1e-6);
}

TEST(Msm, Msm4NoValueFinesGiveNeitherRangeNorPhase) {
    MsmIn in;
    in.number = 1074;
    in.epochField = 1000;
    in.sats = {{1, 70, 0, 0, 0}};
    in.signals = {2};
    in.cellMask = {1};
    // These are the lowest values of the 15-bit and 22-bit MSM4 fields, so both fine parts are
    // absent despite a good rough range.
    in.cells = {{-16384, -2097152, 5, 0, 40, 0}};
    RtcmDecoderState state;
    const Decoded d = decode(state, buildMsm(in));
    const MsmCell& c = d.record->cells[0];
    EXPECT_EQ(c.pseudorangeValid, 0);
    EXPECT_EQ(c.phaseState, 0);
    EXPECT_EQ(c.phase, 0.0);
    EXPECT_EQ(c.rangeRateValid, 0);
    EXPECT_EQ(c.cnr, 40);
}

TEST(Msm, RoughRangeZeroCountsAsAbsent) {
    MsmIn in;
    in.number = 1074;
    in.epochField = 1000;
    // The 700/1024 ms remainder must not rescue the range: zero whole milliseconds alone make it
    // absent.
    in.sats = {{1, 0, 0, 700, 0}};
    in.signals = {2};
    in.cellMask = {1};
    in.cells = {{100, 100, 5, 0, 40, 0}};
    RtcmDecoderState state;
    const Decoded d = decode(state, buildMsm(in));
    EXPECT_EQ(d.record->cells[0].pseudorangeValid, 0);
    EXPECT_EQ(d.record->cells[0].phaseState, 0);
    EXPECT_EQ(state.roughRange[0], 0.0);
}

// A fine rate without its rough part is no range rate: the cell says so.
TEST(Msm, RangeRateNeedsTheRoughRate) {
    MsmIn in;
    in.number = 1095;
    in.epochField = 1000;
    // -8192 is the lowest 14-bit value and means no rough rate, whereas a rough rate of 0 is a
    // real value and gives 0 + 20 * 0.0001 = 0.002.
    in.sats = {{11, 80, 0, 0, -8192}, {12, 80, 0, 0, 0}};
    in.signals = {9};
    in.cellMask = {1, 1};
    in.cells = {{10, 10, 5, 0, 40, 20}, {10, 10, 5, 0, 40, 20}};
    RtcmDecoderState state;
    const Decoded d = decode(state, buildMsm(in));
    const MsmCell& noRough = d.record->cells[0];
    EXPECT_EQ(noRough.rangeRateValid, 0);
    EXPECT_EQ(noRough.rangeRate, 0.0);
    const MsmCell& zeroRough = d.record->cells[1];
    EXPECT_EQ(zeroRough.rangeRateValid, 1);
    EXPECT_DOUBLE_EQ(zeroRough.rangeRate, 0.002);
    // Galileo signal 9 is on E6.
    const double rough = 80 * 299792.458;
    // MSM5 has a coarser fine phase than MSM7: its 22-bit field counts 2^-29 ms, the 24-bit one
    // 2^-31 ms.
    const double fine = 10 * (1.0 / 536870912.0) * 299792.458;
    EXPECT_DOUBLE_EQ(noRough.phase, (fine + rough) * 1278.75e6 / 299792458.0);
}

// GLONASS satellites transmit on their own frequency channel; 1087 carries it.
TEST(Msm, GlonassPhaseUsesTheSatellitesFrequencyChannel) {
    MsmIn in;
    in.number = 1087;
    in.epochField = (1u << 27) | 3600000u;
    // The extended info holds the channel plus 7, so 8 is channel +1 and 0 is channel -7; 15 says
    // the channel is not known.
    in.sats = {{1, 70, 8, 512, 0}, {2, 70, 0, 512, 0}, {3, 70, 15, 512, 0}};  // channels +1, -7, unknown
    in.signals = {2, 8};
    // Satellite 1 fills cells 0 and 1, satellite 2 cell 2 and satellite 3 cell 3.
    in.cellMask = {1, 1, 1, 0, 1, 0};
    in.cells = {{0, 0, 600, 0, 40, 0}, {0, 0, 600, 0, 40, 0}, {0, 0, 600, 0, 40, 0}, {0, 0, 600, 0, 40, 0}};
    RtcmDecoderState state;
    const Decoded d = decode(state, buildMsm(in));
    ASSERT_EQ(d.record->cellCount, 4);
    EXPECT_EQ(d.record->timeOfWeekMs, 79218000u);
    const double rangeMetres = 70 * 299792.458 + 512 * (1.0 / 1024) * 299792.458;
    EXPECT_DOUBLE_EQ(d.record->cells[0].phase, rangeMetres * (1602.0e6 + 0.5625e6) / 299792458.0);
    EXPECT_DOUBLE_EQ(d.record->cells[1].phase, rangeMetres * (1246.0e6 + 0.4375e6) / 299792458.0);
    EXPECT_DOUBLE_EQ(d.record->cells[2].phase, rangeMetres * (1602.0e6 - 7 * 0.5625e6) / 299792458.0);
    // Channel unknown: no phase in cycles, the lock state stays.
    EXPECT_EQ(d.record->cells[3].phase, 0.0);
    EXPECT_EQ(d.record->cells[3].phaseState, 1);
    EXPECT_EQ(d.record->cells[3].pseudorangeValid, 1);
}

TEST(Msm, TenBitCnrIsSixteenthsTruncated) {
    MsmIn in;
    in.number = 1087;
    in.epochField = 0;
    in.sats = {{1, 70, 7, 0, 0}};
    in.signals = {2};
    in.cellMask = {1};
    in.cells = {{0, 0, 0, 0, 40, 0}};
    RtcmDecoderState state;
    // 40 / 16 = 2.5, and the fraction is dropped rather than rounded to 3.
    EXPECT_EQ(decode(state, buildMsm(in)).record->cells[0].cnr, 2);
}

TEST(Msm, LockTimeIndicators) {
    EXPECT_EQ(lockTimeFromIndicator4(0), 0u);
    EXPECT_EQ(lockTimeFromIndicator4(1), 32u);
    EXPECT_EQ(lockTimeFromIndicator4(15), 524288u);
    struct Case { uint32_t indicator, ms; };
    // Below 64 the indicator is the time itself. Up to 704 the values follow 2^k * (i - 32k) with
    // k = i / 32 - 1 in whole numbers: 600 gives k = 17 and 131072 * 56 = 7340032. Anything above
    // 704 maps to 0xFFFFFFFF.
    const Case cases[] = {{0, 0},          {63, 63},         {64, 64},          {95, 126},
                          {96, 128},       {600, 7340032},   {700, 62914560},   {703, 66060288},
                          {704, 67108864}, {705, 0xFFFFFFFF}, {1023, 0xFFFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(lockTimeFromIndicator10(c.indicator), c.ms) << c.indicator;
}

TEST(Msm, CarrierFrequencies) {
    EXPECT_EQ(msmCarrierFrequency(1, 2), 1575.42e6);
    // Zero means no frequency is known for that system and signal, so callers must check for it
    // before dividing by the result.
    EXPECT_EQ(msmCarrierFrequency(1, 1), 0.0);
    EXPECT_EQ(msmCarrierFrequency(3, 19), 1191.795e6);
    EXPECT_EQ(msmCarrierFrequency(4, 25), 1207.14e6);
    EXPECT_EQ(msmCarrierFrequency(5, 3), 0.0);
    EXPECT_EQ(msmCarrierFrequency(5, 32), 1575.42e6);
    EXPECT_EQ(msmCarrierFrequency(1, 33), 0.0);
    // QZSS L6 (signals 9 to 11) on 1278.75 MHz; 8 and 12 have no QZSS signal.
    EXPECT_EQ(msmCarrierFrequency(5, 8), 0.0);
    EXPECT_EQ(msmCarrierFrequency(5, 9), 1278.75e6);
    EXPECT_EQ(msmCarrierFrequency(5, 10), 1278.75e6);
    EXPECT_EQ(msmCarrierFrequency(5, 11), 1278.75e6);
    EXPECT_EQ(msmCarrierFrequency(5, 12), 0.0);
}

// A QZSS MSM7 cell on signal 10 (L6) gets its carrier phase in cycles of
// 1278.75 MHz, not 0.
TEST(Msm, QzssL6CellHasItsPhase) {
    MsmIn in;
    in.number = 1117;
    in.epochField = 100000;
    in.sats = {{2, 75, 0, 256, 10}};
    in.signals = {10};
    in.cellMask = {1};
    in.cells = {{1000, 2000, 700, 0, 720, 30}};
    RtcmDecoderState state;
    const Decoded d = decode(state, buildMsm(in));
    ASSERT_EQ(d.result, 1);
    ASSERT_EQ(d.record->cellCount, 1);
    const MsmCell& c = d.record->cells[0];
    EXPECT_EQ(c.signalId, 10);
    const double rough = 75 * 299792.458 + 256 * (1.0 / 1024) * 299792.458;
    const double fine = 2000 * (1.0 / 2147483648.0) * 299792.458;
    EXPECT_DOUBLE_EQ(c.phase, (fine + rough) * 1278.75e6 / 299792458.0);
    EXPECT_EQ(c.phaseState, 1);
}

TEST(Msm, InitMsmRecordPreset) {
    auto r = std::make_unique<MsmObservationRecord>();
    initMsmRecord(*r);
    EXPECT_EQ(r->timeOfWeekMs, 0xFFFFFFFFu);
    EXPECT_EQ(r->week, 0xFFFF);
    EXPECT_EQ(r->cellCount, 0);
    EXPECT_EQ(r->system, 0xFF);
    EXPECT_EQ(r->epochComplete, 0);
    // The loop covers the whole array although cellCount is 0. The cells' system is preset to 1
    // while the record's own is 0xFF.
    for (const MsmCell& c : r->cells) {
        EXPECT_EQ(c.system, 1);
        EXPECT_EQ(c.pseudorangeValid, 0);
        EXPECT_EQ(c.phaseState, 0);
        EXPECT_EQ(c.pseudorange, 0.0);
    }
}

}  // namespace
}  // namespace sarnel::rtcm
