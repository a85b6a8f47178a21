/*
 * Checks the decoding of satellite observations, from PRNs and tracking-status words up to whole
 * RANGE, OBSVM, SIGINFO and SATVIS lines. Small builders pack a status word, place it in a
 * comma-separated block and join the blocks into a line, so a test can set one field and foresee
 * the result. The parsers fill an Outputs object, while the summary functions give only a few
 * counts for the same line. Both results are held against a separate count, ReferenceSummary, on
 * built, randomly damaged and recorded lines. A change to how blocks are skipped, merged or capped
 * therefore has to be made in all three, or the comparisons fail.
 */
#include "app/extraction/satellites.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/extraction/text_reader.h"
#include "tests/support/shared_data.h"

namespace {

// Packs the word as RANGE blocks carry it: system in bits 16 to 18, signal type in bits 21 to 25,
// phase lock in bit 10 and code lock in bit 12. OBSVM words keep their lock flags in bits 0 and 1
// instead, so the OBSVM tests build their words by hand.
std::uint32_t status(int system, int type, bool phaseLock = true, bool codeLock = true) {
    return (static_cast<std::uint32_t>(system) << 16) | (static_cast<std::uint32_t>(type) << 21) |
           (phaseLock ? 1u << 10 : 0u) | (codeLock ? 1u << 12 : 0u);
}

// A RANGE block: prn, glonass frequency, psr, psr sd, adr, adr sd, doppler, C/N0, lock time, status.
std::string rangeBlock(int prn, std::uint32_t word, double psr = 2.0e7, double cn0 = 45.0) {
    // The ten fields must stay ten: the readers find the next block by its comma count, so one
    // field more or less would shift all the blocks after it.
    char text[200];
    std::snprintf(text, sizeof text, "%d,0,%.3f,0.05,-1.0e8,0.01,-1234.5,%.1f,100.0,%08x", prn, psr, cn0, word);
    return text;
}

std::string rangeLine(const std::vector<std::string>& blocks) {
    // The count before the blocks is the true one. Tests that need a wrong count pass it to the
    // parser as an argument, because the parser takes the number of blocks from its caller.
    std::string line = "#RANGEA,COM1,0,55.0,FINESTEERING,2200,1.000,0,0,0;" + std::to_string(blocks.size());
    for (const std::string& b : blocks) line += "," + b;
    return line + "*00000000\r\n";
}

// What one parse call fills. Each parse in a comparison gets a fresh object, so counts from one
// line cannot leak into the next.
struct Outputs {
    SatObsRecord records[kMaxEpochSatellites];
    ObsPrnLists lists;
    SignalSlotCounts counts{};
    RangeObsStats stats;
    // Starts at a value no parse can give, so a call that leaves the count unwritten fails the
    // test instead of looking like an empty epoch.
    int recordCount = -1;
};

TEST(SatelliteSlots, SlotFromPrnAndBack) {
    struct Case {
        int system, prn, slot;
    };
    // The cases sit at the ends of each system's range. SBAS has two ranges with different
    // offsets: 158 - 88 = 70 and 183 - 112 = 71, so the slots run on without a gap while PRN 170
    // between them has none. Galileo also has two, but both lead to the same slots: 1 + 172 and 75
    // + 98 are both 173.
    for (Case c : {Case{kSystemGps, 1, 0}, Case{kSystemGps, 32, 31}, Case{kSystemGps, 33, -1}, Case{kSystemGps, 0, -1},
                   Case{kSystemSbas, 120, 32}, Case{kSystemSbas, 158, 70}, Case{kSystemSbas, 183, 71},
                   Case{kSystemSbas, 187, 75}, Case{kSystemSbas, 170, -1}, Case{kSystemQzss, 193, 76},
                   Case{kSystemQzss, 202, 85}, Case{kSystemGlonass, 38, 86}, Case{kSystemGlonass, 61, 109},
                   Case{kSystemBds, 161, 110}, Case{kSystemBds, 223, 172}, Case{kSystemGalileo, 1, 173},
                   Case{kSystemGalileo, 36, 208}, Case{kSystemGalileo, 75, 173}, Case{kSystemGalileo, 110, 208},
                   Case{kSystemFurther, 1, 209}, Case{kSystemFurther, 254, 462}, Case{kSystemNavic, 1, 463},
                   Case{kSystemNavic, 15, 477}, Case{kSystemNavic, 16, -1}}) {
        EXPECT_EQ(SlotFromPrn(c.system, c.prn), c.slot) << c.system << "/" << c.prn;
    }
    // Goes from slot to PRN and back, not the other way, because a Galileo slot belongs to two
    // PRNs; either of them passes as long as it leads back to the same slot.
    for (int slot = 0; slot < kSatelliteSlotCount; ++slot) {
        int prn = PrnFromSlot(slot);
        // The slot boundaries are written out here a second time, so moving a system's range in
        // the code under test shows up as a failure.
        int system = slot <= 31 ? kSystemGps : slot <= 75 ? kSystemSbas : slot <= 85 ? kSystemQzss
                   : slot <= 109 ? kSystemGlonass : slot <= 172 ? kSystemBds : slot <= 208 ? kSystemGalileo
                   : slot <= 462 ? kSystemFurther : kSystemNavic;
        EXPECT_EQ(SlotFromPrn(system, prn), slot) << slot;
    }
    EXPECT_EQ(PrnFromSlot(110), 161);
    // One below the first slot and one past the last, 477, both give -1.
    EXPECT_EQ(PrnFromSlot(-1), -1);
    EXPECT_EQ(PrnFromSlot(478), -1);
}

// The numbers lie just outside 1 to 36 and 75 to 110. With the Galileo offsets, 37 + 172 = 209
// would be the first slot of the further system, and 74 + 98 = 172 the last slot of BDS.
TEST(SatelliteSlots, GalileoNumbersOutsideItsRangeHaveNoSlot) {
    // They would land in the slots of BDS and the further system.
    for (int prn : {0, 37, 74, 111, 200, 379, 380, 1000, -5}) EXPECT_EQ(SlotFromPrn(kSystemGalileo, prn), -1) << prn;
}

TEST(TrackingStatus, SignalSlotTable) {
    struct Case {
        int system, type, slot;  // slot -1: rejected
    };
    // The same type number means different signals in different systems: type 17 is slot 3 for
    // GPS, 2 for Galileo and 1 for BDS. Several types may share a slot, as GPS 5 and 9 do, so the
    // slot alone does not tell the type.
    const Case cases[] = {
        {kSystemGps, 0, 0},      {kSystemGps, 5, 1},     {kSystemGps, 9, 1},      {kSystemGps, 14, 2},
        {kSystemGps, 17, 3},     {kSystemGps, 3, 4},     {kSystemGps, 11, 4},     {kSystemGps, 1, -1},
        {kSystemGlonass, 0, 0},  {kSystemGlonass, 1, 1}, {kSystemGlonass, 5, 1},  {kSystemGlonass, 6, 2},
        {kSystemGlonass, 7, 2},  {kSystemGlonass, 9, -1}, {kSystemSbas, 0, 0},    {kSystemSbas, 6, 1},
        {kSystemSbas, 1, -1},    {kSystemGalileo, 1, 0}, {kSystemGalileo, 2, 0},  {kSystemGalileo, 12, 1},
        {kSystemGalileo, 17, 2}, {kSystemGalileo, 22, 3}, {kSystemGalileo, 20, 4}, {kSystemGalileo, 6, 5},
        {kSystemGalileo, 0, -1}, {kSystemBds, 0, 0},     {kSystemBds, 4, 0},      {kSystemBds, 1, 1},
        {kSystemBds, 5, 1},      {kSystemBds, 9, 1},     {kSystemBds, 17, 1},     {kSystemBds, 2, 2},
        {kSystemBds, 6, 2},      {kSystemBds, 21, 2},    {kSystemBds, 8, 3},      {kSystemBds, 23, 3},
        {kSystemBds, 12, 4},     {kSystemBds, 28, 4},    {kSystemBds, 13, 5},     {kSystemBds, 3, -1},
        {kSystemQzss, 0, 0},     {kSystemQzss, 9, 1},    {kSystemQzss, 17, 1},    {kSystemQzss, 14, 2},
        {kSystemQzss, 5, -1},    {kSystemNavic, 0, 0},   {kSystemNavic, 31, 0},   {kSystemFurther, 1, 0},
        {kSystemFurther, 0, 1},  {kSystemFurther, 14, 2}, {kSystemFurther, 6, 3}, {kSystemFurther, 2, -1},
    };
    for (const Case& c : cases) {
        // Start values that no decode gives, so an output left unwritten is noticed.
        int system = -1, type = -1, slot = -7;
        int r = DecodeTrackingStatus(status(c.system, c.type), 5, system, type, 1, 0, slot);
        // System and type are expected even for a rejected word; only the slot is left unchecked
        // then, since callers may use it only when the result is 0.
        EXPECT_EQ(system, c.system);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(r, c.slot < 0 ? 1 : 0) << c.system << "/" << c.type;
        if (c.slot >= 0) {
            EXPECT_EQ(slot, c.slot) << c.system << "/" << c.type;
        }
    }
}

TEST(TrackingStatus, L2cMask) {
    int system, type, slot;
    // Bit 4 of the mask stands for PRN 5, that is, bit PRN - 1. With the switch at 0 the bit moves
    // GPS type 9 from slot 1 to slot 3; with the switch at 1 the mask has no effect.
    DecodeTrackingStatus(status(kSystemGps, 9), 5, system, type, 1, 1u << 4, slot);
    EXPECT_EQ(slot, 1);  // switch on: the mask is off
    DecodeTrackingStatus(status(kSystemGps, 9), 5, system, type, 0, 1u << 4, slot);
    EXPECT_EQ(slot, 3);
    DecodeTrackingStatus(status(kSystemGps, 5), 6, system, type, 0, 1u << 4, slot);
    EXPECT_EQ(slot, 1);  // another satellite's bit
    // A 32-bit mask ends at PRN 32. For a larger PRN even a mask of all ones must change nothing,
    // and a shift by 39 would be undefined.
    DecodeTrackingStatus(status(kSystemGps, 5), 40, system, type, 0, 0xFFFFFFFFu, slot);
    EXPECT_EQ(slot, 1);  // no bit for PRN 40
}

TEST(TrackingStatus, BoardKindThreeConversion) {
    struct Case {
        int system, type, newSystem, newType;
    };
    // Each case gives system and type before and after. System 2 becomes system 1 and system 1
    // becomes system 0, with the types renumbered alike; types without a new number, such as 3 in
    // system 1, pass through, and systems 0 and 3 stay as they are.
    for (Case c : {Case{1, 1, 0, 0}, Case{1, 4, 0, 9}, Case{1, 5, 0, 17}, Case{1, 6, 0, 17}, Case{1, 8, 0, 14},
                   Case{1, 3, 0, 3}, Case{4, 1, 4, 0}, Case{4, 2, 4, 0}, Case{4, 3, 4, 17}, Case{4, 4, 4, 17},
                   Case{4, 5, 4, 21}, Case{4, 6, 4, 21}, Case{4, 7, 4, 7}, Case{3, 1, 3, 1}, Case{0, 4, 0, 4},
                   Case{2, 1, 1, 0}, Case{2, 4, 1, 9}}) {
        // Sets the five lowest bits so that the check of the untouched bits has something to lose.
        std::uint32_t word = status(c.system, c.type) | 0x1Fu;
        std::uint32_t converted = ConvertTrackingStatus(word);
        EXPECT_EQ((converted >> 16) & 7u, static_cast<unsigned>(c.newSystem)) << c.system << "/" << c.type;
        EXPECT_EQ((converted >> 21) & 0x1Fu, static_cast<unsigned>(c.newType)) << c.system << "/" << c.type;
        // Masks out the two fields that may change and compares the rest, so the lock flags and
        // the low bits must come through the conversion unaltered.
        EXPECT_EQ(converted & ~((7u << 16) | (0x1Fu << 21)), word & ~((7u << 16) | (0x1Fu << 21)));
    }
    // Whatever the conversion of system 2 gives decodes or is rejected.
    for (int type = 0; type < 32; ++type) {
        int system, t, slot;
        int r = DecodeTrackingStatus(ConvertTrackingStatus(status(2, type)), 3, system, t, 1, 0, slot);
        EXPECT_TRUE(r == 0 || r == 1);
        EXPECT_EQ(system, kSystemGlonass);
    }
}

TEST(ParseRangeObs, RecordsCountsAndLists) {
    const std::string line = rangeLine({
        rangeBlock(5, status(kSystemGps, 0)),
        rangeBlock(5, status(kSystemGps, 9, false, true)),
        rangeBlock(7, status(kSystemBds, 0)),         // BDS PRN 7 -> 167
        rangeBlock(7, status(kSystemGlonass, 0)),     // same PRN, another system: a new record
        rangeBlock(0, status(kSystemGps, 0)),         // PRN 0: passed over (but counted as locked)
        rangeBlock(9, status(kSystemGps, 1)),         // unknown signal: passed over
        rangeBlock(11, status(kSystemGalileo, 1)),
        rangeBlock(11, status(kSystemGalileo, 17)),
    });
    Outputs o;
    int locked = ParseRangeObs(line.c_str(), 1.0, 8, o.recordCount, o.records, o.lists, o.counts, o.stats, 0, 0, 0);
    // Counts blocks with phase lock, not satellites. Of the eight blocks only the second lacks it,
    // and the two that are passed over still count, which gives 7.
    EXPECT_EQ(locked, 7);
    ASSERT_EQ(o.recordCount, 4);
    EXPECT_EQ(o.records[0].prn, 5);
    // Signals of one satellite share a record, each in the column of its slot: type 0 fills column
    // 0 and type 9 column 1.
    EXPECT_EQ(o.records[0].signalCount, 2);
    EXPECT_NE(o.records[0].trackingStatus[0], 0u);
    EXPECT_NE(o.records[0].trackingStatus[1], 0u);
    EXPECT_DOUBLE_EQ(o.records[0].pseudorange[0], 2.0e7);
    EXPECT_FLOAT_EQ(o.records[0].cn0[1], 45.0f);
    EXPECT_EQ(o.records[1].prn, 167);
    EXPECT_EQ(o.records[1].system, kSystemBds);
    EXPECT_EQ(o.records[2].prn, 7);
    EXPECT_EQ(o.records[2].system, kSystemGlonass);
    EXPECT_EQ(o.records[3].prn, 11);
    EXPECT_EQ(o.records[3].signalCount, 2);
    // The counts array holds the systems one after another, so an index is the system's first
    // column plus the slot. Galileo starts at 14, and its type 17 has slot 2, hence index 16
    // below.
    EXPECT_EQ(o.counts[0], 1);   // GPS slot 0
    EXPECT_EQ(o.counts[1], 1);   // GPS slot 1
    EXPECT_EQ(o.counts[8], 1);   // BDS slot 0
    EXPECT_EQ(o.counts[5], 1);   // GLONASS slot 0
    EXPECT_EQ(o.counts[14], 1);  // Galileo slot 0
    EXPECT_EQ(o.counts[16], 1);  // Galileo slot 2
    // The statistics count satellites: GPS has two accepted blocks here, but both belong to PRN 5.
    EXPECT_EQ(o.stats.gps, 1);
    EXPECT_EQ(o.stats.bds, 1);
    EXPECT_EQ(o.stats.glonass, 1);
    EXPECT_EQ(o.stats.galileo, 1);
    EXPECT_EQ(o.stats.galileoType17, 1);
    EXPECT_EQ(o.stats.gpsPhaseLockedSlot0, 1);
    // The lists are kept by slot across systems. In slot 0 the four satellites 5, 167, 7 and 11
    // have code lock.
    EXPECT_EQ(o.lists.codeLockCount[0], 4);
    EXPECT_EQ(o.lists.phaseLockCount[1], 0);  // the L2 block had no phase lock
    // Code lock and phase lock are listed apart, so the block without phase lock still enters PRN
    // 5 here.
    EXPECT_EQ(o.lists.codeLock[1][0], 5);
}

TEST(ParseRangeObs, SameSlotTwiceOverwritesTheColumn) {
    const std::string line =
        rangeLine({rangeBlock(5, status(kSystemGps, 0), 1.0e7), rangeBlock(5, status(kSystemGps, 0), 2.0e7)});
    Outputs o;
    ParseRangeObs(line.c_str(), 1.0, 2, o.recordCount, o.records, o.lists, o.counts, o.stats, 0, 0, 0);
    ASSERT_EQ(o.recordCount, 1);
    // The signal count goes up with each accepted block, not with each filled column, so it can
    // exceed the number of columns that hold data.
    EXPECT_EQ(o.records[0].signalCount, 2);
    EXPECT_DOUBLE_EQ(o.records[0].pseudorange[0], 2.0e7);
}

TEST(ParseRangeObs, BadInputIsCutNotOverrun) {
    // More satellites than the epoch array holds.
    std::vector<std::string> blocks;
    // Distinct PRNs of one system, so each block needs a record of its own and the array limit is
    // reached before the blocks run out.
    for (int prn = 1; prn <= 70; ++prn) blocks.push_back(rangeBlock(prn, status(kSystemFurther, 1)));
    std::string line = rangeLine(blocks);
    Outputs o;
    ParseRangeObs(line.c_str(), 1.0, 70, o.recordCount, o.records, o.lists, o.counts, o.stats, 0, 0, 0);
    EXPECT_EQ(o.recordCount, kMaxEpochSatellites);
    EXPECT_LE(o.lists.codeLockCount[0], kMaxEpochSatellites);
    // A count larger than the blocks present, and a line cut in a block.
    std::string shortLine = rangeLine({rangeBlock(3, status(kSystemGps, 0))});
    Outputs p;
    // The caller's count is only an upper bound: the parser must stop where the line ends,
    // whatever number it is given.
    ParseRangeObs(shortLine.c_str(), 1.0, 60000, p.recordCount, p.records, p.lists, p.counts, p.stats, 0, 0, 0);
    EXPECT_EQ(p.recordCount, 1);
    EXPECT_EQ(p.records[0].signalCount, 1);
    // A block cut short keeps the values it lacks (zero here) and is the last.
    std::string cut = "#RANGEA,COM1;2,5,0,2.0e7";
    Outputs q;
    ParseRangeObs(cut.c_str(), 1.0, 2, q.recordCount, q.records, q.lists, q.counts, q.stats, 0, 0, 0);
    // The cut block has no status word, so the word stays 0. That decodes as GPS type 0, which is
    // an accepted signal, and the block still makes a record.
    ASSERT_EQ(q.recordCount, 1);
    EXPECT_EQ(q.records[0].prn, 5);
    EXPECT_EQ(q.records[0].signalCount, 1);
    Outputs r;
    // A null line is accepted and gives a locked count of 0.
    EXPECT_EQ(ParseRangeObs(nullptr, 1.0, 2, r.recordCount, r.records, r.lists, r.counts, r.stats, 0, 0, 0), 0);
}

// The epoch counts the observation tables show, taken the long way: every
// block found by counting its commas from the body's first comma, every field
// converted (a field that does not read keeps the previous block's value and
// ends the block), one record per run of blocks of the same PRN and system.
EpochObsSummary ReferenceSummary(const std::string& line, int blockCount, bool obsvm) {
    EpochObsSummary summary;
    // Built from c_str(), so the view ends at the first NUL, as it does for the parsers that take
    // a plain C string.
    const std::string_view text(line.c_str());
    const std::size_t semicolon = text.find(';');
    // Without a semicolon the reader gets an empty text, the first comma is not found and the
    // summary stays empty.
    textread::Reader start(text.substr(semicolon == std::string_view::npos ? text.size() : semicolon + 1));
    bool haveStart = start.skipCommas(1).ok();
    // These must stay outside the block loop: a field that cannot be read leaves its variable
    // alone, and the value from the block before is then the expected one.
    int prn = 0, frequency = 0, scaled = 0, cn0Scaled = 0;
    double real = 0;
    float value = 0, cn0 = 0;
    unsigned word = 0;
    struct Record {
        std::int16_t prn;
        int system;
        float cn0Slot0;
        int signals;
    };
    std::vector<Record> records;
    for (int k = 0; k < blockCount && haveStart; ++k) {
        // Reads the block through a copy while the original jumps ahead by the commas alone. A
        // damaged field can thus spoil its own block but not the place where the next one starts.
        // The last block has no further commas; it is still read, and the loop ends after it.
        textread::Reader c = start;
        haveStart = start.skipCommas(obsvm ? 11 : 10).ok();
        if (obsvm) {
            c.d(frequency).ch(',').d(prn).ch(',').f64(real).ch(',').f64(real).ch(',').d(scaled).ch(',').d(scaled)
                .ch(',').f32(value).ch(',').d(cn0Scaled).ch(',').skipField().ch(',').f32(value).ch(',').x(word);
            // The scaled value is cut to 16 bits before the division: 4512 gives 45.12, but 65536
            // becomes 0 and the satellite then counts as having no C/N0.
            cn0 = static_cast<std::uint16_t>(cn0Scaled) / 100.0f;
        } else {
            c.d(prn).ch(',').d(frequency).ch(',').f64(real).ch(',').f32(value).ch(',').f64(real).ch(',').f32(value)
                .ch(',').f32(value).ch(',').f32(cn0).ch(',').f32(value).ch(',').x(word);
        }
        // The shift is applied to a copy, because prn must keep the number as it was read. If BDS
        // PRN 7 were stored as 167, a following GLONASS block with an unreadable PRN would inherit
        // 167 instead of 7.
        int p = prn;
        if (((word >> 16) & 7u) == kSystemBds && p <= 63) {
            p += 160;
        } else if (obsvm && p >= 141 && p <= 154) {
            p += 20;
        }
        int system = 0, type = 0, slot = 0;
        // A passed-over block touches neither counts nor records, so it does not split a run:
        // blocks of the same satellite before and after it still share one record.
        if (p == 0 || DecodeTrackingStatus(word, p, system, type, 0, 0, slot) != 0) continue;
        // First column of each system in the counts, indexed by the system number in the status
        // word. A system marked -1 has no columns, but its satellites still get records.
        static constexpr int kFirst[8] = {0, 5, -1, 14, 8, -1, 24, 20};
        // Comes before the test for a full epoch, so the block that finds no room is counted all
        // the same. Swapping the two steps would lower that count by one.
        if (kFirst[system] >= 0) ++summary.counts[static_cast<std::size_t>(kFirst[system] + slot)];
        // Compares the 16-bit stored PRN with the full number. PRN 70000 is stored as 70000 -
        // 65536 = 4464 and never matches itself again, so two such blocks in a row make two
        // records. Only the last record is looked at; a satellite that returns later gets a new
        // one.
        if (records.empty() || records.back().prn != p || records.back().system != system) {
            if (records.size() == kMaxEpochSatellites) break;
            records.push_back({static_cast<std::int16_t>(p), system, 0, 0});
        }
        // Only slot 0 decides whether a satellite counts as having C/N0, and a repeated slot 0
        // block replaces the earlier value.
        if (slot == 0) records.back().cn0Slot0 = cn0;
        ++records.back().signals;
    }
    summary.recordCount = static_cast<int>(records.size());
    for (const Record& r : records) {
        summary.cn0Count += r.cn0Slot0 > 0 ? 1 : 0;
        summary.multiSignalCount += r.signals > 1 ? 1 : 0;
    }
    return summary;
}

// The summary the full parser's records give.
EpochObsSummary SummaryOfParse(const std::string& line, int blockCount, bool obsvm) {
    Outputs o;
    (obsvm ? ParseObsvmObs : ParseRangeObs)(line.c_str(), 1.0, blockCount, o.recordCount, o.records, o.lists,
                                            o.counts, o.stats, 0, 0, 0);
    EpochObsSummary summary;
    summary.recordCount = o.recordCount;
    summary.counts = o.counts;
    for (int i = 0; i < o.recordCount; ++i) {
        summary.cn0Count += o.records[i].cn0[0] > 0 ? 1 : 0;
        summary.multiSignalCount += o.records[i].signalCount > 1 ? 1 : 0;
    }
    return summary;
}

void ExpectSameSummary(const EpochObsSummary& got, const EpochObsSummary& expected, const std::string& line) {
    EXPECT_EQ(got.recordCount, expected.recordCount) << line;
    EXPECT_EQ(got.cn0Count, expected.cn0Count) << line;
    EXPECT_EQ(got.multiSignalCount, expected.multiSignalCount) << line;
    EXPECT_EQ(got.counts, expected.counts) << line;
}

// Compares both the quick summary and the full parse with the reference, so a failure tells which
// of the two has drifted.
void ExpectSummariesAgree(const std::string& line, int blockCount, bool obsvm) {
    const EpochObsSummary expected = ReferenceSummary(line, blockCount, obsvm);
    EpochObsSummary got;
    (obsvm ? SummarizeObsvmObs : SummarizeRangeObs)(line, blockCount, got, 0, 0, 0);
    ExpectSameSummary(got, expected, line);
    ExpectSameSummary(SummaryOfParse(line, blockCount, obsvm), expected, line);
}

// Observation lines with damaged fields: characters replaced, put in or taken
// out at random places of the body (a fixed seed).
std::vector<std::string> DamagedLines(const std::string& line, int count, unsigned seed) {
    // The numbers are taken straight from the generator with a remainder, not through a library
    // distribution, whose results may differ between standard libraries. The same seed thus gives
    // the same lines everywhere.
    std::mt19937 random(seed);
    const std::string alphabet = "0123456789.-+eExX ,;*zA\t";
    // Edits start after the semicolon, so the header stays whole. Extra semicolons may appear in
    // the body, but the first one in the line is still the header's.
    const std::size_t body = line.find(';') + 1;
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::string damaged = line;
        const int edits = 1 + static_cast<int>(random() % 3);
        // The size test keeps the divisor below at 1 or more as erasures shorten the line. The
        // last character is never picked.
        for (int e = 0; e < edits && damaged.size() > body + 1; ++e) {
            const std::size_t at = body + random() % (damaged.size() - body - 1);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0: damaged[at] = c; break;
                case 1: damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c); break;
                default: damaged.erase(at, 1); break;
            }
        }
        lines.push_back(damaged);
    }
    return lines;
}

TEST(SummarizeRangeObs, CountsWhatTheFullParseCounts) {
    const std::string line = rangeLine({
        rangeBlock(5, status(kSystemGps, 0)),
        rangeBlock(5, status(kSystemGps, 9, false, true)),
        rangeBlock(7, status(kSystemBds, 0), 2.0e7, 0.0),
        rangeBlock(7, status(kSystemGlonass, 0)),
        rangeBlock(0, status(kSystemGps, 0)),
        rangeBlock(9, status(kSystemGps, 1)),
        rangeBlock(11, status(kSystemGalileo, 1)),
        rangeBlock(11, status(kSystemGalileo, 17)),
        rangeBlock(70000, status(kSystemGps, 0)),  // a PRN that a record cannot keep
        rangeBlock(70000, status(kSystemGps, 0)),
        rangeBlock(3, status(kSystemNavic, 0)),
        rangeBlock(4, status(kSystemFurther, 1)),
    });
    EpochObsSummary s;
    SummarizeRangeObs(line, 12, s, 0, 0, 0);
    // PRN 0 and the unknown GPS signal make no record, each 70000 block makes its own, and the
    // other satellites make one each: 5, 167, 7, 11, 70000 twice, 3 and 4.
    EXPECT_EQ(s.recordCount, 8);
    EXPECT_EQ(s.cn0Count, 7);  // all but BDS 167, whose C/N0 is 0
    EXPECT_EQ(s.multiSignalCount, 2);
    // Counts below, equal to and above the twelve blocks present, including none at all.
    for (int blocks : {0, 1, 3, 12, 13, 60000}) ExpectSummariesAgree(line, blocks, false);
    // More satellites than an epoch holds.
    std::vector<std::string> many;
    for (int prn = 1; prn <= 70; ++prn) many.push_back(rangeBlock(prn, status(kSystemFurther, 1)));
    ExpectSummariesAgree(rangeLine(many), 70, false);
    // Reuses the summary that already holds a 1 in column 20 from the first line. The exact count
    // expected below therefore also shows that the call starts from zero.
    SummarizeRangeObs(rangeLine(many), 70, s, 0, 0, 0);
    EXPECT_EQ(s.recordCount, kMaxEpochSatellites);
    EXPECT_EQ(s.counts[20], kMaxEpochSatellites + 1);  // the block that found the epoch full is counted
}

TEST(SummarizeRangeObs, DamagedFieldsCountLikeTheFullParse) {
    const std::string line = rangeLine({
        rangeBlock(5, status(kSystemGps, 0)),
        rangeBlock(5, status(kSystemGps, 9)),
        rangeBlock(12, status(kSystemGps, 0), 2.1e7, 0.0),
        rangeBlock(7, status(kSystemBds, 0)),
        rangeBlock(7, status(kSystemBds, 17)),
        rangeBlock(40, status(kSystemGlonass, 0)),
        rangeBlock(11, status(kSystemGalileo, 1)),
    });
    for (const std::string& damaged : DamagedLines(line, 4000, 7)) {
        // Asks for the seven blocks that were built and for two more, since an edit may add commas
        // and so make further blocks.
        for (int blocks : {7, 9}) ExpectSummariesAgree(damaged, blocks, false);
        // Stops at the first bad line; otherwise one mistake could print thousands of them.
        if (HasFailure()) return;
    }
}

TEST(SummarizeObsvmObs, DamagedFieldsCountLikeTheFullParse) {
    auto block = [](int prn, std::uint32_t word, int cn0) {
        char text[200];
        std::snprintf(text, sizeof text, "0,%d,21491230.859,-111560708.203,150,3,-99.5,%d,x,12.5,%08x", prn, cn0,
                      word);
        return std::string(text);
    };
    // The blocks cover the OBSVM peculiarities: PRN 145 and 150 are raised by 20, the C/N0 of 150
    // is 0, and the value 65536 of PRN 40 becomes 0 in 16 bits.
    const std::string line = "#OBSVMA,55,GPS,FINE,2200,1000,0,0,18,0;5," + block(5, 3u, 4512) + "," +
                             block(5, (9u << 21) | 3u, 3900) + "," + block(145, (4u << 16) | 3u, 3000) + "," +
                             block(150, 3u, 0) + "," + block(40, (1u << 16) | 3u, 65536) + "*00000000\r\n";
    for (int blocks : {0, 2, 5, 6}) ExpectSummariesAgree(line, blocks, true);
    for (const std::string& damaged : DamagedLines(line, 4000, 11)) {
        ExpectSummariesAgree(damaged, 5, true);
        if (HasFailure()) return;
    }
}

TEST(SummarizeRangeObs, RealRangeLinesCountLikeTheFullParse) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_test2_rcvr1_decompressed.ASC");
    const std::string text = testsupport::readWholeFile(path);
    int lines = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        // Keeps the newline in the line and moves past it. A last line without one ends at the end
        // of the text, so the loop always advances.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(from, end - from);
        from = end;
        if (line.rfind("#RANGEA,", 0) != 0) continue;
        ++lines;
        ExpectSummariesAgree(line, GetObservationCount(line.c_str()), false);
        if (HasFailure()) return;
    }
    // Guards against an empty pass: without it the test would succeed even if no line matched the
    // prefix.
    EXPECT_EQ(lines, 436);
}

TEST(ParseObsvmObs, ScaledValuesAndLockBits) {
    // glofreq, prn, psr, adr, psr sd x100, adr sd x100, doppler, C/N0 x100, skipped, lock time, status
    auto block = [](int prn, std::uint32_t word, int cn0) {
        char text[200];
        std::snprintf(text, sizeof text, "0,%d,2.1e7,-1.1e8,150,3,-99.5,%d,x,12.5,%08x", prn, cn0, word);
        return std::string(text);
    };
    auto obsvm = [](std::uint32_t type) { return (type << 21) | 3u; };  // code and phase lock in bits 0 and 1
    std::string line = "#OBSVMA,55,GPS,FINE,2200,1000,0,0,18,0;3," + block(5, obsvm(0), 4512) + "," +
                       block(145, obsvm(0) | (4u << 16), 3000) + "," + block(150, obsvm(0), 100) + "*00000000\r\n";
    Outputs o;
    int locked = ParseObsvmObs(line.c_str(), 1.0, 3, o.recordCount, o.records, o.lists, o.counts, o.stats, 0, 0, 0);
    EXPECT_EQ(locked, 0);  // bit 10 is not a lock bit here
    ASSERT_EQ(o.recordCount, 3);
    // Scaled integers are divided by 100: 4512 gives 45.12, the deviation 150 gives 1.5 and 3
    // gives 0.03.
    EXPECT_FLOAT_EQ(o.records[0].cn0[0], 45.12f);
    EXPECT_FLOAT_EQ(o.records[0].pseudorangeDeviation[0], 1.5f);
    EXPECT_FLOAT_EQ(o.records[0].carrierPhaseDeviation[0], 0.03f);
    EXPECT_EQ(o.records[1].prn, 165);  // 141-154 get 20 added (the BDS rule needs 63 or less)
    EXPECT_EQ(o.records[2].prn, 170);
    EXPECT_EQ(o.lists.codeLockCount[0], 3);
    EXPECT_EQ(o.lists.phaseLockCount[0], 3);
    EXPECT_EQ(o.stats.gps, 2);
    EXPECT_EQ(o.stats.bds, 1);
}

TEST(ParseSigInfo, OneRecordPerSatellite) {
    // word (signals << 4 | system), prn, A, B, then three more fields; per signal: type, C/N0, hex
    std::string line = "#SIGINFOA,55,GPS,FINE,2200,1000,0,0,18,0;2,x,"
                       "20,5,7,8,0,44,1f,9,40,2a,"
                       "14,7,3,4,0,39,10,"
                       "*00000000\r\n";
    Outputs o;
    // The first field is hexadecimal: 20 means two signals of system 0, and 14 one signal of
    // system 4, which is BDS.
    EXPECT_EQ(ParseSigInfo(line.c_str(), 2.0, 2, o.records, o.lists, o.counts, o.stats, 1, 0), 2);
    EXPECT_EQ(o.records[0].prn, 5);
    EXPECT_EQ(o.records[0].signalCount, 2);
    EXPECT_FLOAT_EQ(o.records[0].cn0[0], 44.0f);
    // The third value of a signal is hexadecimal too, so 1f is 31.
    EXPECT_FLOAT_EQ(o.records[0].doppler[0], 31.0f);
    EXPECT_FLOAT_EQ(o.records[0].pseudorangeDeviation[0], 7.0f);
    EXPECT_FLOAT_EQ(o.records[0].cn0[1], 40.0f);
    // SIGINFO has no tracking word, range or GLONASS frequency, so these members get fixed fillers
    // that a reader of the records must not take for measurements.
    EXPECT_EQ(o.records[0].trackingStatus[1], 0xFFFFFFFFu);
    EXPECT_EQ(o.records[0].pseudorange[1], -1.0);
    EXPECT_EQ(o.records[0].glonassFrequency, -1);
    EXPECT_EQ(o.records[1].prn, 167);  // BDS PRN 7
    EXPECT_EQ(o.records[1].system, kSystemBds);
}

TEST(ParseSigInfo, ASignalOutsideTheSlotTableIsPassedOver) {
    // GPS satellite 5 with signal types 0 (slot 0) and 1 (no slot): the
    // second must not overwrite the first column.
    std::string line = "#SIGINFOA,55;1,x,20,5,7,8,0,44,1f,1,30,2a,*00000000\r\n";
    Outputs o;
    ParseSigInfo(line.c_str(), 2.0, 1, o.records, o.lists, o.counts, o.stats, 1, 0);
    EXPECT_FLOAT_EQ(o.records[0].cn0[0], 44.0f);
    EXPECT_FLOAT_EQ(o.records[0].doppler[0], 31.0f);
    // Signal counts that the line cannot hold end with the line.
    std::string huge = "#SIGINFOA,55;1,x,fffffff0,5,7,8,0,44,1f*00000000";
    ParseSigInfo(huge.c_str(), 2.0, 60000, o.records, o.lists, o.counts, o.stats, 1, 0);
    EXPECT_FLOAT_EQ(o.records[0].cn0[0], 44.0f);
}

TEST(ParseSatVis, RecordsBySlotAndCount) {
    std::string line = "#SATVISA,COM1,0,55.0,FINESTEERING,2200,1.0,0,0,0;TRUE,TRUE,3,"
                       "5,0,0,45.5,120.0,100.0,99.0,"
                       "140,0,0,10.0,20.0,1.0,2.0,"
                       "40,-3,0,30.0,40.0,3.0,4.0*00000000\r\n";
    EXPECT_EQ(GetSatVisCount(line.c_str()), 3);
    std::vector<SatVisRecord> records(kSatelliteSlotCount);
    // The array is indexed by slot, not filled from the front, so it must have room for
    // kSatelliteSlotCount records. The slots follow a rule of their own for 33 to 66: PRN 38 goes
    // to 38 + 43 = 81, whereas SlotFromPrn gives GLONASS 38 the slot 86.
    ParseSatVis(line.c_str(), 3, records.data(), 7.0);
    EXPECT_EQ(records[4].prn, 5);
    EXPECT_DOUBLE_EQ(records[4].elevation, 45.5);
    EXPECT_DOUBLE_EQ(records[4].seconds, 7.0);
    EXPECT_EQ(records[83].prn, 40);  // 33-66 -> PRN + 43
    EXPECT_EQ(records[52].prn, 140);  // 120-158 -> PRN - 88
    // The records of satellites that are not in the line must stay as the caller left them.
    for (int k = 0; k < kSatelliteSlotCount; ++k) {
        if (k != 4 && k != 83 && k != 52) {
            EXPECT_EQ(records[k].prn, 0) << k;
        }
    }
    std::vector<SatVisRecord> none(kSatelliteSlotCount);
    ParseSatVis(line.c_str(), 0, none.data(), 7.0);
    EXPECT_EQ(none[4].prn, 0);
    ParseSatVis(line.c_str(), 200, none.data(), 7.0);  // more blocks than the line holds
    // An empty count field reads as 0.
    EXPECT_EQ(GetSatVisCount("#SATVISA,a,b,c,d,e,f,g,h,i;x,y,,"), 0);
}

TEST(HeaderReaders, Cases) {
    const char* line = "#RANGEA,COM1,0,55.0,FINESTEERING,2200,345600.250,0,0,0;12,5,0";
    EXPECT_EQ(IsTimeStatusKnown(line), 1);
    EXPECT_EQ(IsTimeStatusKnown("#RANGEA,COM1,0,55.0,UNKNOWN,0,0.0,0,0,0;0"), 0);
    EXPECT_DOUBLE_EQ(GetHeaderSeconds(line), 345600.25);
    EXPECT_EQ(GetObservationCount(line), 12);
    // Both lines have nine commas before the semicolon; the first also has one after the count,
    // and this one ends right there.
    EXPECT_EQ(GetObservationCount("#A,1,2,3,4,5,6,7,8,9;12"), 0);  // nine commas
    EXPECT_EQ(GetSecondFieldInt("#A,42,x"), 42);
    EXPECT_EQ(GetHeaderSeconds("#A,B"), 0.0);
    // Fields past the first 256 characters are not looked at.
    std::string longLine = "#A," + std::string(300, 'x') + ",1,2,3,4,5,6";
    EXPECT_EQ(GetHeaderSeconds(longLine.c_str()), 0.0);
    int starts[8];
    const char* range = "#RANGEA,X;2,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t";
    // A block starts after the comma that follows the count, and the next one ten commas later.
    // The third argument is the size of the array: with room for one, only one start is found.
    ASSERT_EQ(FindBlockStarts(range, starts, 8, 10), 2);
    EXPECT_EQ(range[starts[0]], 'a');
    EXPECT_EQ(range[starts[1]], 'k');
    EXPECT_EQ(FindBlockStarts(range, starts, 1, 10), 1);
}

}  // namespace
