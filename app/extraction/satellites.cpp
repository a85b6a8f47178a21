/*
 * Turns observation, signal-info and visibility lines into satellite records and epoch counts. A
 * status word yields a system and a signal type, which are mapped to a slot, the index of that
 * signal in a record's arrays. The full parse and the summary both run through `walkBlocks`, which
 * decodes each block and hands it to a callback, so both accept the same blocks. Nothing is kept
 * between calls: results go to the caller's objects, and the record arrays must be large enough
 * for the indices written.
 */
#include "app/extraction/satellites.h"

#include <cstring>
#include <string_view>

#include "app/extraction/text_reader.h"

namespace {

constexpr int kFieldWindow = 256;  // the header readers look at this many characters

// PRN 5 is bit 4, mask 0x10. The range test comes first because a shift by a negative count or by
// 32 and more is undefined.
bool l2cBitSet(std::uint32_t mask, int prn) { return prn >= 1 && prn <= 32 && ((mask >> (prn - 1)) & 1u) != 0; }

// The signal type occupies bits 21 to 25; the old value is cleared first, since a plain OR would
// mix both numbers.
std::uint32_t setSignalType(std::uint32_t word, std::uint32_t type) {
    return (word & ~(0x1Fu << 21)) | ((type & 0x1Fu) << 21);
}

// The system occupies bits 16 to 18, the same place `DecodeTrackingStatus` reads.
std::uint32_t setSystem(std::uint32_t word, std::uint32_t system) {
    return (word & ~(0x7u << 16)) | ((system & 0x7u) << 16);
}

// Slot of a (system, signal type) pair, or -1.
int signalSlot(int system, int type, int prn, int maskSwitch, std::uint32_t l2cMask) {
    switch (system) {
        case kSystemGps:
            switch (type) {
                case 0: return 0;
                // These two types normally take slot 1. With `maskSwitch` 0 and the satellite's
                // bit set in the mask they take slot 3, which type 17 uses too.
                case 5: case 9: return (maskSwitch == 0 && l2cBitSet(l2cMask, prn)) ? 3 : 1;
                case 14: return 2;
                case 17: return 3;
                case 3: case 11: return 4;
                default: return -1;
            }
        case kSystemGlonass:
            switch (type) {
                case 0: return 0;
                case 1: case 5: return 1;
                case 6: case 7: return 2;
                default: return -1;
            }
        case kSystemSbas:
            return type == 0 ? 0 : type == 6 ? 1 : -1;
        case kSystemGalileo:
            switch (type) {
                case 1: case 2: return 0;
                case 12: return 1;
                case 17: return 2;
                case 22: return 3;
                case 20: return 4;
                case 6: return 5;
                default: return -1;
            }
        case kSystemBds:
            switch (type) {
                case 0: case 4: return 0;
                case 1: case 5: case 9: case 17: return 1;
                case 2: case 6: case 21: return 2;
                case 8: case 23: return 3;
                case 12: case 28: return 4;
                case 13: return 5;
                default: return -1;
            }
        case kSystemQzss:
            switch (type) {
                case 0: return 0;
                case 9: case 17: return 1;
                case 14: return 2;
                default: return -1;
            }
        case kSystemNavic:
            return 0;
        case kSystemFurther:
            switch (type) {
                case 1: return 0;
                case 0: return 1;
                case 14: return 2;
                case 6: return 3;
                default: return -1;
            }
        default:
            return -1;
    }
}

// Clears the whole epoch array and not just the used part, so `records` must have room for
// `kMaxEpochSatellites` entries however short the line is.
void clearOutputs(SatObsRecord* records, ObsPrnLists& lists, SignalSlotCounts& counts, RangeObsStats& stats) {
    for (int k = 0; k < kMaxEpochSatellites; ++k) records[k] = SatObsRecord{};
    lists = ObsPrnLists{};
    counts.fill(0);
    stats = RangeObsStats{};
}

// Index just past the first ";" (the whole length when there is none).
std::size_t bodyStart(const char* line, std::size_t length) {
    // Without a ";" the body starts at the line's end and is empty, so callers find no fields
    // instead of reading the header as data.
    const void* semicolon = std::memchr(line, ';', length);
    return semicolon == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(semicolon) - line) + 1;
}

// A full list drops further PRNs, and its count stays at the capacity.
void appendPrn(std::uint16_t* list, std::uint16_t& count, int prn) {
    if (count < kMaxEpochSatellites) list[count++] = static_cast<std::uint16_t>(prn);
}

// Called for slot 0 only, so a satellite tracked on several signals is not counted once per
// signal.
void countPhaseLockedSlot0(RangeObsStats& stats, int system) {
    switch (system) {
        case kSystemGps: ++stats.gpsPhaseLockedSlot0; break;
        case kSystemGlonass: ++stats.glonassPhaseLockedSlot0; break;
        case kSystemGalileo: ++stats.galileoPhaseLockedSlot0; break;
        case kSystemBds: ++stats.bdsPhaseLockedSlot0; break;
        default: break;
    }
}

// Values of one observation block, kept from block to block: a field that a
// block lacks keeps the previous block's value.
struct Block {
    int prn = 0;
    int glonassFrequency = 0;
    double pseudorange = 0;
    float pseudorangeDeviation = 0;
    double carrierPhase = 0;
    float carrierPhaseDeviation = 0;
    float doppler = 0;
    float cn0 = 0;
    float lockTime = 0;
    std::uint32_t status = 0;
    // Used by the epoch summary only. The full reading of a Range block leaves it alone.
    bool cn0AboveZero = false;           // what the epoch counts keep of the C/N0
    int scaledPseudorangeDeviation = 0;  // OBSVM
    int scaledCarrierPhaseDeviation = 0;
    int scaledCn0 = 0;
};

// The forms differ in field count (10 or 11), in the order of PRN and frequency, and in how
// deviations and C/N0 are scaled.
enum class ObsForm { Range, Obsvm };

// How the fields of a block are read: every field into the block, or only
// the PRN, C/N0 and status word that the epoch counts need (the other fields
// are passed over, and a field that would not read stops the chain at the
// same place).
enum class BlockFields { All, Counted };

// The chain stops at the first field that does not read, and the fields after it keep the values
// of the preceding block. The two variants for a form must list the same fields in the same order,
// or the summary would no longer agree with the full parse.
template <BlockFields fields>
textread::Reader& readBlock(ObsForm form, textread::Reader& c, Block& b) {
    if (form == ObsForm::Range) {
        if constexpr (fields == BlockFields::All) {
            c.d(b.prn).ch(',').d(b.glonassFrequency).ch(',').f64(b.pseudorange).ch(',').f32(b.pseudorangeDeviation)
                .ch(',').f64(b.carrierPhase).ch(',').f32(b.carrierPhaseDeviation).ch(',').f32(b.doppler)
                .ch(',').f32(b.cn0).ch(',').f32(b.lockTime).ch(',').x(b.status);
        } else {
            c.d(b.prn).ch(',').skipD().ch(',').skipF64().ch(',').skipF64().ch(',').skipF64().ch(',').skipF64()
                .ch(',').skipF64().ch(',').f32AboveZero(b.cn0AboveZero).ch(',').skipF64().ch(',').x(b.status);
        }
    } else {
        if constexpr (fields == BlockFields::All) {
            // OBSVM has the frequency before the PRN, the reverse of the Range order.
            c.d(b.glonassFrequency).ch(',').d(b.prn).ch(',').f64(b.pseudorange).ch(',').f64(b.carrierPhase)
                .ch(',').d(b.scaledPseudorangeDeviation).ch(',').d(b.scaledCarrierPhaseDeviation)
                .ch(',').f32(b.doppler).ch(',').d(b.scaledCn0).ch(',').skipField().ch(',').f32(b.lockTime)
                .ch(',').x(b.status);
            // Deviations and C/N0 come as 16-bit numbers in hundredths.
            b.pseudorangeDeviation = static_cast<std::uint16_t>(b.scaledPseudorangeDeviation) / 100.0f;
            b.carrierPhaseDeviation = static_cast<std::uint16_t>(b.scaledCarrierPhaseDeviation) / 100.0f;
        } else {
            c.skipD().ch(',').d(b.prn).ch(',').skipF64().ch(',').skipF64().ch(',').skipD().ch(',').skipD()
                .ch(',').skipF64().ch(',').d(b.scaledCn0).ch(',').skipField().ch(',').skipF64().ch(',').x(b.status);
        }
        // A scaled C/N0 of 4523 becomes 45.23. Both variants need this value, since the summary
        // tests it against 0.
        b.cn0 = static_cast<std::uint16_t>(b.scaledCn0) / 100.0f;
        b.cn0AboveZero = b.cn0 > 0;
    }
    return c;
}

// A block that has a signal slot: its PRN (BDS and OBSVM numbering applied),
// system, signal type, slot and status word.
struct SlottedBlock {
    int prn;
    int system;
    int type;
    int slot;
    // The word after conversion for board kind 3, so it can differ from the status in the block.
    std::uint32_t word;
};

// Walks the first `blockCount` blocks of an observation line. Every block
// starts just past the comma that ends the previous block's last field (the
// first just past the first comma of the body), found from where the reading
// of the block ended when it read whole, else by counting the block's commas;
// a line that ends early has no further blocks. `use` gets every block with
// a slot and returns false to end the walk. Returns the number of blocks
// whose status word has bit 10 set.
template <BlockFields fields, class Use>
int walkBlocks(ObsForm form, std::string_view line, int blockCount, int maskSwitch, std::uint32_t l2cMask,
               int boardKind, Use use) {
    const std::size_t body = bodyStart(line.data(), line.size());
    // Must equal the number of fields `readBlock` goes through, because it finds the next block
    // when a field did not read.
    const int fieldsPerBlock = form == ObsForm::Range ? 10 : 11;
    textread::Reader start(line.substr(body));
    // The first field of the body is passed over; the blocks begin after its comma.
    bool haveStart = start.skipCommas(1).ok();
    Block b;
    int locked = 0;
    for (int k = 0; k < blockCount && haveStart; ++k) {
        // Reading works on a copy, so that `start` still marks the block's beginning if the commas
        // have to be counted. The last block has no comma after it: `haveStart` turns false, but
        // the block itself is still handled below.
        textread::Reader c = start;
        if (readBlock<fields>(form, c, b).ok()) {
            // The block's commas were all read: the next one ends its last field.
            start = textread::Reader(c.pos(), line.data() + line.size());
            haveStart = start.skipCommas(1).ok();
        } else {
            haveStart = start.skipCommas(fieldsPerBlock).ok();
        }
        // Counted on the unconverted status and ahead of the tests below, so blocks without a PRN
        // or slot are included.
        if ((b.status >> 10) & 1u) ++locked;

        int prn = b.prn;
        const int rawSystem = static_cast<int>((b.status >> 16) & 7u);
        if (rawSystem == kSystemBds && prn <= 63) {
            // BDS satellites may be numbered from 1. PRN 5 becomes 165, inside the range 161 to
            // 223 that `SlotFromPrn` expects; numbers above 63 are left as they are.
            prn += 160;
        } else if (form == ObsForm::Obsvm && prn >= 141 && prn <= 154) {
            // The OBSVM numbers 141 to 154 become 161 to 174.
            prn += 20;
        }
        if (prn == 0) continue;
        const std::uint32_t word = boardKind == 3 ? ConvertTrackingStatus(b.status) : b.status;
        int system = 0, type = 0, slot = 0;
        if (DecodeTrackingStatus(word, prn, system, type, maskSwitch, l2cMask, slot) != 0) continue;
        // A false result also ends the count of locked blocks, which then covers the line only up
        // to this block.
        if (!use(SlottedBlock{prn, system, type, slot, word}, b)) break;
    }
    return locked;
}

// Counts a signal in its system's slot range.
void countSignal(SignalSlotCounts& counts, int system, int slot) {
    // Each system owns a run of entries beginning at the number given here. System code 1 begins
    // at 5, so its slot 2 is entry 7, and the next run begins at 8. More slots for a system need
    // the later starts moved.
    static constexpr int kFirstCount[8] = {0, 5, -1, 14, 8, -1, 24, 20};  // by GnssSystemCode; -1: not counted
    const int first = kFirstCount[system & 7];
    if (first >= 0) ++counts[static_cast<std::size_t>(first + slot)];
}

int parseObservations(ObsForm form, const char* line, double seconds, int blockCount, int& recordCount,
                      SatObsRecord* records, ObsPrnLists& lists, SignalSlotCounts& counts, RangeObsStats& stats,
                      int maskSwitch, std::uint32_t l2cMask, int boardKind) {
    // Clearing comes before the null test, so a null line leaves empty outputs and not those of
    // the last epoch.
    clearOutputs(records, lists, counts, stats);
    recordCount = 0;
    if (line == nullptr) return 0;
    // These bits decide the lock lists only; the returned count uses bit 10 for both forms.
    const unsigned codeLockBit = form == ObsForm::Range ? 12 : 0;
    const unsigned phaseLockBit = form == ObsForm::Range ? 10 : 1;
    // Blocks with PRN 0 do not reach the callback, so the first block is seen as a new PRN.
    int previousPrn = 0;
    int current = -1;  // index of the current record
    auto use = [&](const SlottedBlock& s, const Block& b) {
        const int prn = s.prn;
        const bool newPrn = prn != previousPrn;
        const bool typeZero = s.type == 0;
        // Comes before the test for a full array, so the block that finds the array full is still
        // counted. `summarizeObservations` keeps the same order.
        countSignal(counts, s.system, s.slot);
        switch (s.system) {
            case kSystemGps:
                // A Range line counts a satellite when the PRN changes, an OBSVM line when its
                // type 0 signal appears. Range blocks for PRN 5, 5 and 7 count two satellites.
                if (form == ObsForm::Range ? newPrn : typeZero) ++stats.gps;
                break;
            case kSystemGlonass:
                if (form == ObsForm::Range ? newPrn : typeZero) ++stats.glonass;
                break;
            case kSystemSbas:
                if (form == ObsForm::Range && newPrn) ++stats.sbas;
                break;
            case kSystemGalileo:
                if (form == ObsForm::Range && newPrn) {
                    ++stats.galileo;
                } else if (s.type == 17) {
                    ++stats.galileoType17;
                } else if (s.type == 1) {
                    ++stats.galileoType1;
                }
                break;
            case kSystemBds:
                if (form == ObsForm::Range ? newPrn : typeZero) ++stats.bds;
                break;
            case kSystemQzss:
                if (form == ObsForm::Range ? newPrn : typeZero) ++stats.qzss;
                break;
            default:
                break;
        }
        previousPrn = prn;

        // Only neighbouring blocks share a record: PRNs 5, 5, 7, 5 give three records. The system
        // is compared as well, because equal PRNs occur in different systems.
        if (current < 0 || records[current].prn != prn || records[current].system != s.system) {
            if (recordCount >= kMaxEpochSatellites) return false;  // the epoch array is full: the line is cut here
            current = recordCount++;
        }
        const int slot = s.slot;
        SatObsRecord& r = records[current];
        r.system = static_cast<std::uint8_t>(s.system);
        r.seconds = seconds;
        r.prn = static_cast<std::int16_t>(prn);
        r.glonassFrequency = static_cast<std::int8_t>(b.glonassFrequency);
        r.cn0[slot] = b.cn0;
        r.lockTime[slot] = b.lockTime;
        r.pseudorange[slot] = b.pseudorange;
        r.pseudorangeDeviation[slot] = b.pseudorangeDeviation;
        r.carrierPhase[slot] = b.carrierPhase;
        r.carrierPhaseDeviation[slot] = b.carrierPhaseDeviation;
        r.doppler[slot] = b.doppler;
        r.trackingStatus[slot] = s.word;
        // Counts blocks, not distinct slots. A second block for the same slot overwrites the
        // values but still adds one.
        ++r.signalCount;
        // The converted word serves here because conversion changes bits 16 to 18 and 21 to 25
        // only, which leaves the lock bits as received.
        if ((s.word >> codeLockBit) & 1u) appendPrn(lists.codeLock[slot], lists.codeLockCount[slot], prn);
        if ((s.word >> phaseLockBit) & 1u) {
            appendPrn(lists.phaseLock[slot], lists.phaseLockCount[slot], prn);
            if (slot == 0) countPhaseLockedSlot0(stats, s.system);
        }
        return true;
    };
    return walkBlocks<BlockFields::All>(form, std::string_view(line), blockCount, maskSwitch, l2cMask, boardKind, use);
}

// The epoch counts of an observation line: the records a full parse starts
// (one per run of blocks of the same PRN and system, at most
// kMaxEpochSatellites), followed one record at a time.
void summarizeObservations(ObsForm form, std::string_view line, int blockCount, EpochObsSummary& summary,
                           int maskSwitch, std::uint32_t l2cMask, int boardKind) {
    summary = EpochObsSummary{};
    // The record being filled: a record keeps its PRN in 16 bits.
    bool open = false;
    std::int16_t prn = 0;
    int system = 0;
    bool cn0Slot0 = false;  // the first slot's C/N0 is above 0
    int signals = 0;
    // Adds the finished record to the summary. It runs when the next record begins and once after
    // the walk, without which the last record would be missing.
    auto close = [&] {
        if (!open) return;
        summary.cn0Count += cn0Slot0 ? 1 : 0;
        summary.multiSignalCount += signals > 1 ? 1 : 0;
    };
    walkBlocks<BlockFields::Counted>(form, line, blockCount, maskSwitch, l2cMask, boardKind,
                                     [&](const SlottedBlock& s, const Block& b) {
        countSignal(summary.counts, s.system, s.slot);
        if (!open || prn != s.prn || system != s.system) {
            // Tested before `close`: the walk ends with the last record still open, and the final
            // call counts it once. In the other order it would be counted twice.
            if (summary.recordCount >= kMaxEpochSatellites) return false;
            close();
            open = true;
            ++summary.recordCount;
            prn = static_cast<std::int16_t>(s.prn);
            system = s.system;
            cn0Slot0 = false;
            signals = 0;
        }
        // The last slot 0 block of a record decides, just as a later block overwrites `cn0[0]` in
        // the full parse.
        if (s.slot == 0) cn0Slot0 = b.cn0AboveZero;
        ++signals;
        return true;
    });
    close();
}

// Index just past the n-th comma within the first `window` characters, or -1.
int pastComma(const char* line, int n, int window) {
    // For "A,b,c" and n = 1 the result is 2. A comma outside the window counts as absent, as does
    // one after the terminating zero.
    int seen = 0;
    for (int i = 0; i < window && line[i] != '\0'; ++i) {
        if (line[i] == ',' && ++seen == n) return i + 1;
    }
    return -1;
}

}  // namespace

// Gives each satellite an index unique across systems, or -1. The runs follow one another without
// gaps: GPS 0 to 31, SBAS 32 to 75, QZSS 76 to 85, GLONASS 86 to 109, BDS 110 to 172, Galileo 173
// to 208, `kSystemFurther` 209 to 462 and NavIC 463 to 477. `PrnFromSlot` repeats these limits and
// has to change together with them.
int SlotFromPrn(int system, int prn) {
    switch (system) {
        case kSystemGps:
            return prn >= 1 && prn <= 32 ? prn - 1 : -1;
        case kSystemSbas:
            if (prn >= 120 && prn <= 158) return prn - 88;
            if (prn >= 183 && prn <= 187) return prn - 112;
            return -1;
        case kSystemQzss:
            return prn >= 193 && prn <= 202 ? prn - 117 : -1;
        case kSystemGlonass:
            return prn >= 38 && prn <= 61 ? prn + 48 : -1;
        case kSystemBds:
            return prn >= 161 && prn <= 223 ? prn - 51 : -1;
        case kSystemGalileo:
            if (prn >= 1 && prn <= 36) return prn + 172;
            // A second numbering of the same satellites: 75 gives 173, the slot of PRN 1.
            if (prn >= 75 && prn <= 110) return prn - 74 + 172;
            return -1;  // other numbers would land in other systems' slots
        case kSystemFurther:
            return prn >= 1 && prn <= 254 ? prn + 208 : -1;
        case kSystemNavic:
            return prn >= 1 && prn <= 15 ? prn + 462 : -1;
        default:
            return -1;
    }
}

// Reverses `SlotFromPrn`, except that Galileo comes back in the numbering 1 to 36: PRN 75 goes to
// slot 173 and returns as 1. The PRN alone does not identify a satellite, since slots 0 and 173
// both give 1.
int PrnFromSlot(int slot) {
    if (slot < 0 || slot >= kSatelliteSlotCount) return -1;
    if (slot <= 31) return slot + 1;
    if (slot <= 70) return slot + 88;
    if (slot <= 75) return slot + 112;
    if (slot <= 85) return slot + 117;
    if (slot <= 109) return slot - 48;
    if (slot <= 172) return slot + 51;
    if (slot <= 208) return slot - 172;
    if (slot <= 462) return slot - 208;
    return slot - 462;
}

// Returns 0 when there is a slot and 1 when there is none. In the second case `slot` keeps its old
// value, so callers must test the result before using it.
int DecodeSignalSlot(int signalType, int prn, int system, int& outSignalType, int maskSwitch, std::uint32_t l2cMask,
                     int& slot) {
    outSignalType = signalType;
    const int s = signalSlot(system, signalType, prn, maskSwitch, l2cMask);
    if (s < 0) return 1;
    slot = s;
    return 0;
}

int DecodeTrackingStatus(std::uint32_t word, int prn, int& system, int& signalType, int maskSwitch,
                         std::uint32_t l2cMask, int& slot) {
    system = static_cast<int>((word >> 16) & 7u);
    signalType = static_cast<int>((word >> 21) & 0x1Fu);
    return DecodeSignalSlot(signalType, prn, system, signalType, maskSwitch, l2cMask, slot);
}

// Renumbers the status word of board kind 3 to the systems and types that `signalSlot` knows. Both
// fields are read before the word is changed, so the tests below see the board's own numbers.
std::uint32_t ConvertTrackingStatus(std::uint32_t word) {
    const std::uint32_t system = (word >> 16) & 7u;
    const std::uint32_t type = (word >> 21) & 0x1Fu;
    if (system == 1 || system == 2) {
        // This board's systems 1 and 2 are GPS and GLONASS; both use the
        // same renumbering of signal types.
        word = setSystem(word, system == 1 ? kSystemGps : kSystemGlonass);
        // A GPS word of type 8 becomes type 14, which has slot 2. Types not listed keep their
        // number but already carry the new system.
        switch (type) {
            case 1: return setSignalType(word, 0);
            case 4: return setSignalType(word, 9);
            case 5: case 6: return setSignalType(word, 17);
            case 8: return setSignalType(word, 14);
            default: return word;
        }
    }
    // The new types 0, 17 and 21 fall into slots 0, 1 and 2. Other types, such as 8 for slot 3,
    // pass unchanged.
    if (system == kSystemBds) {
        switch (type) {
            case 1: case 2: return setSignalType(word, 0);
            case 3: case 4: return setSignalType(word, 17);
            case 5: case 6: return setSignalType(word, 21);
            default: return word;
        }
    }
    return word;
}

// Returns the number of blocks with status bit 10 set; the number of records filled is in
// `recordCount`.
int ParseRangeObs(const char* line, double seconds, int blockCount, int& recordCount, SatObsRecord* records,
                  ObsPrnLists& lists, SignalSlotCounts& counts, RangeObsStats& stats, int maskSwitch,
                  std::uint32_t l2cMask, int boardKind) {
    return parseObservations(ObsForm::Range, line, seconds, blockCount, recordCount, records, lists, counts, stats,
                             maskSwitch, l2cMask, boardKind);
}

int ParseObsvmObs(const char* line, double seconds, int blockCount, int& recordCount, SatObsRecord* records,
                  ObsPrnLists& lists, SignalSlotCounts& counts, RangeObsStats& stats, int maskSwitch,
                  std::uint32_t l2cMask, int boardKind) {
    return parseObservations(ObsForm::Obsvm, line, seconds, blockCount, recordCount, records, lists, counts, stats,
                             maskSwitch, l2cMask, boardKind);
}

// Gives the slot counts and record totals of a full parse without needing a record array.
void SummarizeRangeObs(std::string_view line, int blockCount, EpochObsSummary& summary, int maskSwitch,
                       std::uint32_t l2cMask, int boardKind) {
    summarizeObservations(ObsForm::Range, line, blockCount, summary, maskSwitch, l2cMask, boardKind);
}

void SummarizeObsvmObs(std::string_view line, int blockCount, EpochObsSummary& summary, int maskSwitch,
                       std::uint32_t l2cMask, int boardKind) {
    summarizeObservations(ObsForm::Obsvm, line, blockCount, summary, maskSwitch, l2cMask, boardKind);
}

int ParseSigInfo(const char* line, double seconds, int satelliteCount, SatObsRecord* records, ObsPrnLists& lists,
                 SignalSlotCounts& counts, RangeObsStats& stats, int maskSwitch, std::uint32_t l2cMask) {
    // The lists, counts and stats are only cleared; nothing below fills them.
    clearOutputs(records, lists, counts, stats);
    if (line == nullptr) return satelliteCount;
    const std::size_t length = std::strlen(line);
    const std::size_t body = bodyStart(line, length);
    textread::Reader c(std::string_view(line + body, length - body));
    if (!c.skipCommas(2).ok()) return satelliteCount;
    std::uint32_t word = 0;
    int prn = 0, a = 0, bValue = 0;
    int type = 0, cn0 = 0;
    std::uint32_t f = 0;
    // The record index is the satellite's place in the line, so a satellite that is passed over
    // leaves an empty record.
    for (int i = 0; i < satelliteCount && i < kMaxEpochSatellites && !c.atEnd(); ++i) {
        // Values are read from a copy while `c` moves by commas alone, so an unreadable field does
        // not shift the fields after it.
        textread::Reader read = c;
        read.x(word).ch(',').d(prn).ch(',').d(a).ch(',').d(bValue);
        if (!c.skipCommas(4).ok()) break;
        // The low four bits hold the system and the rest the number of signals: 0x34 is system 4
        // with three signals of three fields each.
        const int system = static_cast<int>(word & 0xFu);
        const std::uint32_t signals = word >> 4;
        if (system == kSystemBds && prn <= 63) prn += 160;
        if (prn == 0) continue;  // its signal entries are not stepped over
        SatObsRecord& r = records[i];
        // The number the line announces, including signals that turn out to have no slot.
        r.signalCount = static_cast<int>(signals);
        for (std::uint32_t s = 0; s < signals; ++s) {
            textread::Reader sig = c;
            sig.d(type).ch(',').d(cn0).ch(',').x(f);
            // The step comes before the values are stored, but its result is tested afterwards:
            // the last signal of a line has no comma after it and must still be kept. The test
            // also ends the loop when the announced number exceeds the signals present.
            const bool more = c.skipCommas(3).ok();
            int outType = 0, slot = 0;
            // A signal outside the slot table has no column of its own: it is
            // passed over rather than written over another signal's column.
            if (DecodeSignalSlot(type, prn, system, outType, maskSwitch, l2cMask, slot) == 0) {
                r.system = static_cast<std::uint8_t>(system);
                r.seconds = seconds;
                r.prn = static_cast<std::int16_t>(prn);
                r.glonassFrequency = static_cast<std::int8_t>(-1);
                r.cn0[slot] = static_cast<float>(cn0);
                // Read once per satellite and repeated for each of its signals.
                r.pseudorangeDeviation[slot] = static_cast<float>(a);
                r.carrierPhaseDeviation[slot] = static_cast<float>(bValue);
                r.doppler[slot] = static_cast<float>(f);
                // These -1 values and the all-ones status fill members for which nothing is read
                // from the line, which tells them apart from the zeros of an empty record.
                r.pseudorange[slot] = -1.0;
                r.carrierPhase[slot] = -1.0;
                r.lockTime[slot] = -1.0;
                r.trackingStatus[slot] = 0xFFFFFFFFu;
            }
            if (!more) break;
        }
    }
    return satelliteCount;
}

// Writes into an array indexed by satellite, not by order in the line. The highest index is 208,
// for PRN 110, so at least 209 entries are needed. The array is not cleared: satellites absent
// from the line keep their earlier data, and `seconds` shows how old an entry is.
void ParseSatVis(const char* line, int blockCount, SatVisRecord* records, double seconds) {
    if (line == nullptr || records == nullptr) return;
    textread::Reader c{std::string_view(line)};
    if (!c.skipCommas(12).ok()) return;
    int prn = 0, frequency = 0, health = 0;
    double elevation = 0, azimuth = 0, trueDoppler = 0, apparentDoppler = 0;
    for (int k = 0; k < blockCount; ++k) {
        textread::Reader read = c;
        read.d(prn).ch(',').d(frequency).ch(',').d(health).ch(',').f64(elevation).ch(',').f64(azimuth)
            .ch(',').f64(trueDoppler).ch(',').f64(apparentDoppler);
        // As the last block has no comma after it, the result is acted on only once the block has
        // been stored.
        const bool more = c.skipCommas(7).ok();
        const int p = static_cast<std::uint8_t>(prn);
        int index = -1;
        if (p >= 1 && p <= 32) index = p - 1;
        else if (p >= 120 && p <= 158) index = p - 88;
        else if (p >= 33 && p <= 66) index = p + 43;
        else if (p >= 161 && p <= 223) index = p - 51;
        else if (p >= 75 && p <= 110) index = p + 98;
        // PRNs outside the ranges above are passed over, and the walk goes on with the next block.
        if (index >= 0) {
            SatVisRecord& r = records[index];
            r.prn = static_cast<std::uint8_t>(prn);
            r.glonassFrequency = static_cast<std::uint8_t>(frequency);
            r.health = static_cast<std::uint8_t>(health);
            r.elevation = elevation;
            r.azimuth = azimuth;
            r.trueDoppler = trueDoppler;
            r.apparentDoppler = apparentDoppler;
            r.seconds = seconds;
        }
        if (!more) break;
    }
}

// Reads the field just before the blocks of `ParseSatVis`, which start one comma later. The result
// has 8 bits, so it holds at most 255.
std::uint8_t GetSatVisCount(const char* line) {
    if (line == nullptr) return 0;
    textread::Reader c{std::string_view(line)};
    int count = 0;
    if (!c.skipCommas(11).d(count).ok()) return 0;
    return static_cast<std::uint8_t>(count);
}

// Tests the fifth header field. Only the exact text "UNKNOWN" gives 0; a null line or one with too
// few fields counts as known.
int IsTimeStatusKnown(const char* line) {
    if (line == nullptr) return 1;
    int from = pastComma(line, 4, kFieldWindow);
    if (from < 0) return 1;
    int to = pastComma(line, 5, kFieldWindow);
    // Without a fifth comma in the window, the status runs to the end of the line or of the
    // window.
    std::size_t length = to < 0 ? strnlen(line + from, static_cast<std::size_t>(kFieldWindow - from))
                                : static_cast<std::size_t>(to - 1 - from);
    return std::string_view(line + from, length) == "UNKNOWN" ? 0 : 1;
}

// Reads the seventh header field. A result of 0.0 can also mean that the line is null, too short
// or has no number there.
double GetHeaderSeconds(const char* line) {
    if (line == nullptr) return 0.0;
    int from = pastComma(line, 6, kFieldWindow);
    if (from < 0) return 0.0;
    textread::Reader c(std::string_view(line + from, strnlen(line + from, kFieldWindow)));
    double seconds = 0.0;
    c.f64(seconds);
    return seconds;
}

int GetObservationCount(const char* line) {
    if (line == nullptr) return 0;
    int commas = 0;
    // Stops at the tenth comma. A line with fewer is treated as incomplete and gives 0, even if a
    // number follows its ";".
    for (const char* p = line; *p != '\0' && commas < 10; ++p) commas += *p == ',';
    if (commas < 10) return 0;
    const char* semicolon = std::strchr(line, ';');
    if (semicolon == nullptr) return 0;
    textread::Reader c(std::string_view(semicolon + 1, strnlen(semicolon + 1, kFieldWindow)));
    int count = 0;
    c.d(count);
    return count;
}

int GetSecondFieldInt(const char* line) {
    if (line == nullptr) return 0;
    int from = pastComma(line, 1, kFieldWindow);
    if (from < 0) return 0;
    textread::Reader c(std::string_view(line + from, strnlen(line + from, kFieldWindow)));
    int value = 0;
    c.d(value);
    return value;
}

// Stores offsets from the start of the line, the first just past the body's first comma and then
// one after every `n` commas. For the body "2,a,b,c,d" and n = 2 these are the places of a and c.
// The result never exceeds `capacity`.
int FindBlockStarts(const char* line, int* positions, int capacity, int n) {
    if (line == nullptr || positions == nullptr || n <= 0) return 0;
    const char* semicolon = std::strchr(line, ';');
    if (semicolon == nullptr) return 0;
    int found = 0;
    int commas = 0;
    bool first = true;
    for (const char* p = semicolon + 1; *p != '\0' && found < capacity; ++p) {
        if (*p != ',') continue;
        ++commas;
        if (first || commas == n) {
            positions[found++] = static_cast<int>(p + 1 - line);
            // Restarting the count at each stored position makes `n` the distance between blocks;
            // the first comma only ends the leading field.
            commas = 0;
            first = false;
        }
    }
    return found;
}
