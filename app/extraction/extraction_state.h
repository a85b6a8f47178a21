// The process-wide values of receiver log extraction, held in ONE object.
//
// Extractors keep values from one line to the next and hand values to each
// other (the latest best position, the latest observation epoch, day
// counters of the NMEA sentences, position sums for mean positions, ...).
// They all live here, in `ExtractionState`, so that the engine, the pages
// and every test can see and reset them. All values are zero at program start
// and keep their values across files and runs unless a reset below is called.
//
// Ownership: one instance for the process, reached with `TheExtractionState()`
// (extractors read and write it through that call and say so in their
// headers). Nothing guards it: one extraction runs at a time in the process.
// Streams held here (the per-satellite series files) are owned by the state;
// `ResetAll` and `CloseSatelliteSeries` close them.
//
// Who writes what:
//   position extractors   PositionMeanSums (add), LastBestPosition (BESTPOS only)
//   event extractor       BestPositionBeforeEvent, BestPositionAtEventLine
//   observation extr.     LatestRangeEpoch (= PreviousEpochTime), LatestRangeEpochH
//   raw IMU extractors    LatestRangeEpoch (read, then set to 0)
//   NMEA extractors       NmeaDayState (day rollovers, LatestGgaEpoch)
//   status extractors     FirstFixEpoch (read, cleared), SlantStaticStart, TaskLoadList
//   RTK position extr.    RtkFixState (the run's record; the engine clears it)
//   engine                LastEpochSeconds (= LastHeaderSeconds), FirstFixEpoch (set),
//                         RtkFixState (clear), LatestRangeEpoch (clear on "-RI")
//   "Static" page         GenerateFlag, PositionMeanSums (zero one kind, average),
//                         NmeaDayState resets after each log
// Several values go by two names in different parts of the system; the
// second name is a reference to the same value (`LastHeaderSeconds` is
// `LastEpochSeconds`, `FirstFixTime` is `FirstFixEpoch`, `PreviousEpochTime`
// is `LatestRangeEpoch`, `RtkFixStatistics` is `RtkFixState`).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

// GPS week and seconds of week of one epoch.
struct EpochTime {
    int week = 0;
    double seconds = 0.0;
};

// Sums of one kind of position log for its mean position: three sums and
// three counts that the extractors always increment together.
struct PositionMeanEntry {
    double latitudeSum = 0.0;
    double longitudeSum = 0.0;
    double heightSum = 0.0;
    int latitudeCount = 0;
    int longitudeCount = 0;
    int heightCount = 0;

    void Add(double latitude, double longitude, double height) {
        latitudeSum += latitude;
        longitudeSum += longitude;
        heightSum += height;
        ++latitudeCount;
        ++longitudeCount;
        ++heightCount;
    }
    void Reset() { *this = PositionMeanEntry{}; }
    // Plain division, as the mean is written: 0 / 0 gives a not-a-number.
    double MeanLatitude() const { return latitudeSum / latitudeCount; }
    double MeanLongitude() const { return longitudeSum / longitudeCount; }
    double MeanHeight() const { return heightSum / heightCount; }
};

// The seven kinds of position log that feed mean positions.
enum class PositionKind : int { BestPos = 0, PsrPos, RtkPos, Match, MatchH, PppPos, Gga };
inline constexpr int kPositionKindCount = 7;

struct PositionMeanSumsRecord {
    std::array<PositionMeanEntry, kPositionKindCount> entries{};
    PositionMeanEntry& operator[](PositionKind kind) { return entries[static_cast<int>(kind)]; }
    const PositionMeanEntry& operator[](PositionKind kind) const { return entries[static_cast<int>(kind)]; }
    void Reset() { entries = {}; }
};

// The latest written best position (degrees, degrees, metres with the
// undulation added; seconds of week and week).
struct BestPositionRecord {
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    double seconds = 0.0;
    int week = 0;
};

// Time of the first navigation fix of a log, for the time-to-PPS column.
// The engine fills week and seconds; the PPS status extractor sets `done`
// (also called "reported") and clears the record again.
struct FirstFixRecord {
    int week = 0;
    std::uint8_t done = 0;
    double seconds = 0.0;
    void Reset() { *this = FirstFixRecord{}; }
};

// The RTK fix record of one extraction run: epochs counted by solution kind,
// first and last epoch time and the code of the latest written line.
// Index of the five kinds: 0 "NARROW_INT", 1 "L1_INT", 2 "L1_FLOAT",
// 3 "NARROW_FLOAT", 4 any other type.
struct RtkFixRecord {
    std::array<int, 5> computedCounts{};
    std::array<int, 5> notComputedCounts{};
    int startWeek = 0;
    double startSeconds = 0.0;
    double lastSeconds = 0.0;
    bool hasPreviousCode = false;
    int previousCode = 0;
    void Reset() { *this = RtkFixRecord{}; }
};

// Day counting of one NMEA extractor across UTC midnight.
struct DayRollover {
    int dayCount = 0;
    double previousEpochTime = 0.0;
    void Reset() { *this = DayRollover{}; }
};

// The time of the latest GGA epoch (epoch time in seconds and the time
// field as read), stamped by the VTG extractor on its line and then zeroed.
struct GgaEpochRecord {
    double time = 0.0;
    double utc = 0.0;
    void Reset() { *this = GgaEpochRecord{}; }
};

// Day counters and previous times that the NMEA extractors carry from line
// to line and from log to log. GGAH and GGABASE2 share one rollover.
struct NmeaDayStateRecord {
    DayRollover gga;
    DayRollover ggaH;  // GGAH and GGABASE2
    DayRollover gns;
    DayRollover gst;
    DayRollover gbs;
    DayRollover rmc;
    DayRollover ntr;
    DayRollover rtk;   // "$RTK"
    DayRollover ksxt;
    GgaEpochRecord LatestGgaEpoch;
    void Reset() { *this = NmeaDayStateRecord{}; }
};

// One task of the receiver firmware's load log.
struct TaskLoadRecord {
    char name[20] = {};  // at most 19 characters
    int count = 0;
    double load = 0.0;
};

// Previous values of one satellite for the per-satellite series extractors,
// and its series file (opened on first use, owned by the state).
struct SatelliteSeries {
    double previousSeconds = 0.0;
    double previousPseudorange = 0.0;
    double previousCarrierPhase = 0.0;
    std::FILE* stream = nullptr;
};

class ExtractionState {
public:
    ExtractionState() = default;
    ~ExtractionState();
    ExtractionState(const ExtractionState&) = delete;
    ExtractionState& operator=(const ExtractionState&) = delete;

    // --- Position logs -------------------------------------------------
    PositionMeanSumsRecord PositionMeanSums;
    BestPositionRecord LastBestPosition;
    BestPositionRecord BestPositionBeforeEvent;
    BestPositionRecord BestPositionAtEventLine;

    // --- Observation and IMU logs --------------------------------------
    // Latest RANGEA / OBSVMA / OBSVMHA epoch; raw IMU lines carry it once.
    EpochTime LatestRangeEpoch;
    EpochTime& PreviousEpochTime = LatestRangeEpoch;
    // Latest RANGEHA epoch (second antenna); nothing reads it.
    EpochTime LatestRangeEpochH;
    // Per-satellite series, indexed by PRN (0-255).
    std::array<SatelliteSeries, 256> RangeCheckedSeries{};
    std::array<SatelliteSeries, 256> RangesBySatelliteSeries{};

    // --- Engine values ---------------------------------------------------
    // Seconds of week of the latest RANGEA, PSRPOSA, RTKPOSA or BESTPOSA line.
    double LastEpochSeconds = 0.0;
    double& LastHeaderSeconds = LastEpochSeconds;
    FirstFixRecord FirstFixEpoch;
    FirstFixRecord& FirstFixTime = FirstFixEpoch;
    // 1 only while the "Static" page's "Generate" runs the engine.
    int GenerateFlag = 0;
    // The RTK fix record of the current run (cleared by the engine when it
    // opens the RTK tables).
    RtkFixRecord RtkFixState;
    RtkFixRecord& RtkFixStatistics = RtkFixState;

    // --- NMEA sentences ----------------------------------------------------
    NmeaDayStateRecord NmeaDayState;
    GgaEpochRecord& LatestGgaEpoch = NmeaDayState.LatestGgaEpoch;

    // --- Status logs -------------------------------------------------------
    EpochTime SlantStaticStart;
    // Tasks of the latest PERFSTAT line (emptied at every call of its
    // extractor; capacity is kept, so lines allocate nothing once warm).
    std::vector<TaskLoadRecord> TaskLoadList;

    // --- Resets ------------------------------------------------------------
    // Everything back to program start (tests call this first).
    void ResetAll();
    // What the "Static" page's worker does after each log it extracted: the
    // GGA and RMC day rollovers and LatestGgaEpoch back to zero.
    void ResetAfterLogRun();
    // What the "Static" page does at the end of a processing run: the RMC
    // rollover and LatestGgaEpoch back to zero.
    void ResetAtEndOfProcessing();
    // The six values of the GGA and RMC counters and LatestGgaEpoch.
    void ResetGgaRmcDayState();
    // Before "Generate" extracts one kind of position log.
    void ResetPositionMeanSums(PositionKind kind) { PositionMeanSums[kind].Reset(); }
    // The engine, when it opens the RTK tables of a run.
    void ResetRtkFixState() { RtkFixState.Reset(); }
    // The engine's option "-RI": LatestRangeEpoch to week 0, seconds 0.0.
    void ResetLatestRangeEpoch() { LatestRangeEpoch = EpochTime{}; }
    // Closes the per-satellite series files and clears their values.
    void CloseSatelliteSeries();
};

// The one instance of the process.
ExtractionState& TheExtractionState();
