// Satellites of all systems in one range of slots, the tracking status word
// of a receiver channel (system, signal type, signal slot), and the block
// parsers of the observation logs (RANGE, OBSVM), the signal information log
// (SIGINFO) and the satellite visibility log (SATVIS).
//
// The parsers keep no state: every result goes to the caller's arrays.
// Records arrays hold kMaxEpochSatellites entries (SatVis: kSatelliteSlotCount);
// a line with more satellites is cut there. Lines are read up to their
// terminating zero and never past it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Bits 16-18 of a tracking status word.
enum GnssSystemCode : int {
    kSystemGps = 0,
    kSystemGlonass = 1,
    kSystemSbas = 2,
    kSystemGalileo = 3,
    kSystemBds = 4,
    kSystemQzss = 5,
    kSystemNavic = 6,
    kSystemFurther = 7,
};

inline constexpr int kSatelliteSlotCount = 478;
inline constexpr int kSignalSlots = 6;
inline constexpr int kMaxEpochSatellites = 56;

// One satellite's observations of an epoch, one column per signal slot.
struct SatObsRecord {
    std::uint8_t system = 0;
    std::int16_t prn = 0;
    std::int8_t glonassFrequency = 0;
    double seconds = 0.0;
    int signalCount = 0;
    double pseudorange[kSignalSlots] = {};
    float pseudorangeDeviation[kSignalSlots] = {};
    double carrierPhase[kSignalSlots] = {};
    float carrierPhaseDeviation[kSignalSlots] = {};
    double lockTime[kSignalSlots] = {};
    float cn0[kSignalSlots] = {};
    float doppler[kSignalSlots] = {};
    std::uint32_t trackingStatus[kSignalSlots] = {};  // 0: the slot is empty
};

// Observations counted per system and slot: GPS slots at 0-4, GLONASS at
// 5-7, BDS at 8-13, Galileo at 14-19, the further system at 20-23, NavIC at
// 24-27.
using SignalSlotCounts = std::array<int, 28>;

// Per slot, the PRNs with code lock and (behind them) with phase lock, then
// the six code-lock counts and the six phase-lock counts.
struct ObsPrnLists {
    std::uint16_t codeLock[kSignalSlots][kMaxEpochSatellites] = {};
    std::uint16_t phaseLock[kSignalSlots][kMaxEpochSatellites] = {};
    std::uint16_t codeLockCount[kSignalSlots] = {};
    std::uint16_t phaseLockCount[kSignalSlots] = {};
};
static_assert(sizeof(ObsPrnLists) == 684 * sizeof(std::uint16_t));

// Satellite counts of an epoch, filled by the range parsers.
struct RangeObsStats {
    int gps = 0;
    int glonass = 0;
    int bds = 0;
    int galileo = 0;
    int galileoType17 = 0;  // Galileo signals of type 17 after the first
    int galileoType1 = 0;   // Galileo signals of type 1 after the first
    int qzss = 0;
    int sbas = 0;
    int total = 0;  // not written by the parsers (the pages' summaries fill it)
    std::int16_t gpsPhaseLockedSlot0 = 0;
    std::int16_t bdsPhaseLockedSlot0 = 0;
    std::int16_t glonassPhaseLockedSlot0 = 0;
    std::int16_t galileoPhaseLockedSlot0 = 0;
};

// One satellite of a SATVIS line.
struct SatVisRecord {
    double seconds = 0.0;
    std::uint8_t prn = 0;
    std::uint8_t glonassFrequency = 0;
    std::uint8_t health = 0;
    double elevation = 0.0;
    double azimuth = 0.0;
    double trueDoppler = 0.0;
    double apparentDoppler = 0.0;
};

// Slot of a satellite, or -1 outside the table. Galileo PRNs 1-36 (also
// given as 75-110) give 173-208; other Galileo numbers give -1.
int SlotFromPrn(int system, int prn);
// PRN of a slot (the table read backwards); -1 outside 0-477.
int PrnFromSlot(int slot);

// System (bits 16-18) and signal type (bits 21-25) of a status word, always
// set; the slot of the pair. 0, or 1 when the pair is not in the slot table.
// GPS types 5 and 9 go to slot 3 when the mask switch is 0 and the PRN's bit
// of the L2C mask is set (bit n - 1 for PRN 1-32), else to slot 1.
int DecodeTrackingStatus(std::uint32_t word, int prn, int& system, int& signalType, int maskSwitch,
                         std::uint32_t l2cMask, int& slot);
int DecodeSignalSlot(int signalType, int prn, int system, int& outSignalType, int maskSwitch, std::uint32_t l2cMask,
                     int& slot);

// The status word of board kind 3 in the common layout.
std::uint32_t ConvertTrackingStatus(std::uint32_t word);

// Reads `blockCount` RANGE blocks of a line; returns the number of blocks
// whose status word has bit 10 set. `recordCount` is the number of records
// started. Board kind 3 converts the status words first.
int ParseRangeObs(const char* line, double seconds, int blockCount, int& recordCount, SatObsRecord* records,
                  ObsPrnLists& lists, SignalSlotCounts& counts, RangeObsStats& stats, int maskSwitch,
                  std::uint32_t l2cMask, int boardKind);
// The same for OBSVM lines (eleven fields a block, scaled deviations and
// C/N0, code and phase lock in bits 0 and 1).
int ParseObsvmObs(const char* line, double seconds, int blockCount, int& recordCount, SatObsRecord* records,
                  ObsPrnLists& lists, SignalSlotCounts& counts, RangeObsStats& stats, int maskSwitch,
                  std::uint32_t l2cMask, int boardKind);
// What the per-epoch tables of the observation logs keep of an epoch: the
// values ParseRangeObs / ParseObsvmObs give for the same line (the record
// count, the per-slot counts) and two counts over its records: first-slot
// C/N0 above 0, and more than one signal.
struct EpochObsSummary {
    int recordCount = 0;
    int cn0Count = 0;
    int multiSignalCount = 0;
    SignalSlotCounts counts{};
};
// The summary of a RANGE (or OBSVM) line, read without converting the
// fields it does not need; `line` need not be zero-terminated.
void SummarizeRangeObs(std::string_view line, int blockCount, EpochObsSummary& summary, int maskSwitch,
                       std::uint32_t l2cMask, int boardKind);
void SummarizeObsvmObs(std::string_view line, int blockCount, EpochObsSummary& summary, int maskSwitch,
                       std::uint32_t l2cMask, int boardKind);
// SIGINFO: one record per satellite in line order; returns the satellite
// count given. Lists, counts and stats are cleared and stay empty.
int ParseSigInfo(const char* line, double seconds, int satelliteCount, SatObsRecord* records, ObsPrnLists& lists,
                 SignalSlotCounts& counts, RangeObsStats& stats, int maskSwitch, std::uint32_t l2cMask);

// SATVIS: fills records[index] (kSatelliteSlotCount entries) of each block's
// satellite: PRN 1-32 -> PRN - 1, 120-158 -> PRN - 88, 33-66 -> PRN + 43,
// 161-223 -> PRN - 51, 75-110 -> PRN + 98; other PRNs are passed over.
void ParseSatVis(const char* line, int blockCount, SatVisRecord* records, double seconds);
// The satellite count of a SATVIS line (field after the eleventh comma).
std::uint8_t GetSatVisCount(const char* line);

// Field readers of the first 256 characters of a line.
// 0 when the field after the fourth comma reads "UNKNOWN", else 1.
int IsTimeStatusKnown(const char* line);
// The real number after the sixth comma (0 when there is none).
double GetHeaderSeconds(const char* line);
// The integer that starts the body (after the first ";"); 0 when the whole
// line holds fewer than ten commas.
int GetObservationCount(const char* line);
// The integer after the first comma.
int GetSecondFieldInt(const char* line);

// Block starts of an observation line: after the first ";", the index just
// past the first comma, then just past every n-th comma after it. Writes at
// most `capacity` indexes; returns how many were found.
int FindBlockStarts(const char* line, int* positions, int capacity, int n);
