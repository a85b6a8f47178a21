// A "RangePlot" run over a copy of the page's settings: per entry the output
// folder, the reading of the source log (and in compare mode the reference
// log) line by line, the CRC-32 and time-status gate, one continuous epoch
// time across GPS weeks, the observation parsers filling one epoch, the
// series and summary files (rangeplot_series.h), and the plot run that
// starts an outside range plotter through "Skellard.bat".
//
// The page's worker thread calls RunRangePlot; tests call it and the pieces
// below directly. Logs are read with one fixed line buffer; sizes and byte
// counts are 64-bit, so logs above 4 GiB are read whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/pages/receiver_tests/rangeplot_series.h"

namespace rangeplot {

// RangePlotMode values.
enum : int { kModeSingle = 0, kModeCompare = 1, kModeRef = 2 };

// Rows of the data-type combos (the reference combo has rows 0 to 5).
enum : int {
    kDataRange = 0,
    kDataRangeH,
    kDataBaseRange,
    kDataObsvm,
    kDataObsvmH,
    kDataBaseRange2,
    kDataPtObsInfo,
    kDataSigInfo,
    kDataTest,
};
inline constexpr int kDataTypeCount = 9;
inline constexpr int kRefDataTypeCount = 6;
// Rows of the board-type combos.
inline constexpr int kBoardTypeCount = 4;
// Board class of a board-type row: 0, 1, 2, 2 for rows 0 to 3.
int BoardClassOf(int boardType);

// The lines one pass reads, by the pass's data type.
enum class LineKind { None, Range, Obsvm, PtObsInfo, SigInfo };
// The kind a line has for a data type (0 also for any type outside 1..7).
LineKind MatchRangeLine(int dataType, std::string_view line);

// Longest piece of a line handled at a time; a longer line is read as
// several pieces.
inline constexpr std::size_t kLinePiece = 65534;

// Percent of a log read, counted in 64 bits (logs above 4 GiB included).
int ProgressPercent(std::uint64_t bytesRead, std::uint64_t fileSize);

// The continuous epoch time of a run entry: base week B, first source week
// S and first reference week R (kWeekUnknown until seen), pass count P.
inline constexpr int kWeekUnknown = 99999;
struct EpochClock {
    int passes = 1;
    int base = 0;
    int source = kWeekUnknown;
    int reference = kWeekUnknown;

    // An observation line of pass `pass` (0 source, 1 reference) at `week`
    // and `seconds`: false when the first weeks of the two logs differ and
    // the pass must end (the sweep is then run again from the base week);
    // otherwise `t` is the epoch time.
    bool Observe(int pass, int week, double seconds, double& t);
    // The epoch time of a visibility line (no first week is taken from it;
    // `t` keeps its value while no week is known).
    void Visibility(int week, double seconds, double& t);
    // True after a sweep that found the two first weeks differ.
    bool NeedsSecondSweep() const { return base != 0 && source == 0 && reference == 0 && passes == 2; }

private:
    bool timeFor(int week, double seconds, double& t) const;
};

// One job: the source log and, in compare mode, its reference log.
struct RangeEntry {
    std::string sourcePath;
    std::string sourceName;
    std::string sourceMaskText;  // "0x..." or empty
    int sourceDataType = 0;
    int sourceBoardType = 0;
    std::string refPath;
    std::string refName;
    std::string refMaskText;
    int refDataType = 0;
    int refBoardType = 0;
};

struct RangeRunSettings {
    int mode = kModeSingle;
    bool useRefFolder = false;
    bool simplify = true;     // the "Simplify" box
    std::string saveFolder;   // every entry's output folder goes under it
    std::string workFolder;   // its "EXE" holds the range plotters
    std::vector<RangeEntry> entries;
};

struct RangeRunHooks {
    std::function<void(const std::string&)> status;   // the status line
    std::function<void(int)> progress;                // the progress bar, 0..100
    std::function<void(const std::string&)> message;  // a message box
    // Looked at before every line: once set, the pass ends after the line it
    // was reading, its series files are written out and closed on whole
    // rows, and no further pass, entry or plot run follows. Null: never stops.
    const std::atomic<bool>* stop = nullptr;
};

struct RangeEntryOutcome {
    std::string outFolder;
    bool read = false;          // the passes ran
    bool seriesWritten = false; // every series and summary file of the passes was written whole
    bool programsCopied = true; // no copy of a plotter failed (one absent from EXE/ is no failure)
    std::string batchPath;      // the plot run's batch file ("" without one)
    bool plotStarted = false;
    int plotStatus = -1;
};

struct RangeRunResult {
    std::vector<RangeEntryOutcome> entries;
    bool openFailed = false;      // a log could not be opened: the run stopped there
    bool plotterMissing = false;  // a plot run found no plotter (the series files stay)
    std::vector<std::string> problems;  // what could not be done, one text each
    int missingCount = 0;               // how many of the problems are missing plotters
    bool stopped = false;               // the stop flag ended the run before its end
};

// The end status of a run (see run_status.h): 1 when a log could not be
// opened, 5 when it was stopped or something was lost (a folder, series or batch file not
// made, a plot run that could not start or ended with a status other than
// 0), else 4 when a plotter was missing, else 0.
int RangeRunStatus(const RangeRunResult& result);

// The four outside plotters, copied from "<work>/EXE" into every output folder.
extern const char* const kRangePlotters[4];

// The plotter a plot run starts: Skellwyn.exe in compare mode, else
// Marrowen.exe (data type 6), Questany.exe (7) or Skellard.exe.
const char* PlotterFor(int mode, int sourceDataType);

struct PlotBatchInputs {
    int mode = kModeSingle;
    int sourceDataType = 0;
    bool useRefFolder = false;
    bool simplify = true;
    std::string outFolder;
    std::string sourceName;
    std::string refName;
};
// The text of "Skellard.bat" as handed to the text-mode stream (lines end
// in "\r\n"). The folder reaches the plotter with a trailing separator.
std::string RangePlotBatchText(const PlotBatchInputs& in);

// One entry: the passes over its logs and, except in ref mode, the plot run.
void ProcessLogPair(const RangeRunSettings& settings, const RangeEntry& entry, const std::string& outFolder,
                    RangeSeriesWriter& writer, const RangeRunHooks& hooks, RangeEntryOutcome& outcome,
                    RangeRunResult& result);

// One entry of a ref run: the passes write into a folder of the run's own
// (inside the save folder when it exists, else beside it), whose files go
// into the save folder only when the log was read whole and every file was
// written (see rangeplot_run.cpp).
void MakeReference(const RangeRunSettings& settings, const RangeEntry& entry, RangeSeriesWriter& writer,
                   const RangeRunHooks& hooks, RangeEntryOutcome& outcome, RangeRunResult& result);

// The whole run (what the page's worker does between disabling "Process"
// and resetting the page).
RangeRunResult RunRangePlot(const RangeRunSettings& settings, RangeSeriesWriter& writer, const RangeRunHooks& hooks);

}  // namespace rangeplot
