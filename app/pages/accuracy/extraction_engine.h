// The extraction engine of the "Static" page: cuts one receiver log file into
// per-kind text tables, one table file per log kind, in an output folder.
// It is driven like a command-line program: output folder, "-i", the log's
// path, then option words, each followed by its output file name where the
// option takes one. The page's `llherroRTKStatic::ExtractLogs` forwards here
// with its settings.
//
// The engine runs on the caller's thread and uses the process-wide extraction
// state (one run at a time). Every table it opens it also closes before it
// returns; it never ends the process.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ExtractionState;

// What the engine reads of the page that owns it.
struct ExtractionSettings {
    // The page's "CRC" box: "#" and "%" lines must pass their CRC-32.
    int crcFlag = 1;
    // The page's "NEMACRC" box: "$" sentences must pass their checksum.
    int nmeaCrcFlag = 1;
    // Board type of the log being read; chooses the raw IMU scale factors.
    int rawImuBoardType = 0;
    // The page's PERFSTAT header flag: handed to the PERFSTAT extractor and
    // set to 1 at the end of every run. Null: the engine keeps its own.
    int* headerPendingFlag = nullptr;
};

// How a run ended. The page ignores it; tests and batch callers read it.
enum class ExtractionOutcome {
    Extracted,       // the log was read to its end
    UsageShown,      // fewer than two words: the usage text was printed
    NoOutputFile,    // no option asked for a table: "no out file !"
    LogNotReadable,  // the log could not be opened or mapped (or is no regular file); tables closed empty
    Stopped,         // the caller asked the run to stop: it ended at a line boundary, tables closed
    LogChanged,      // the log was cut, removed or replaced while it was read; tables closed
    LogReadFailed,   // a read of the log failed partway (an input/output error); tables closed
};

// Sizes of the read loop. Defaults are the engine's own; tests make them
// small to put line ends across piece and view boundaries.
struct ExtractionBufferSizes {
    std::uint64_t viewBytes = 0;       // 0: 1000 allocation granules
    std::size_t pieceBytes = 204800;   // bytes appended to the work buffer per cut
};

// Seams for tests: every kept line (after the line tests, before dispatch).
struct ExtractionHooks {
    std::function<void(std::string_view line)> onKeptLine;
    // Called for every table that could not be made or written whole (a
    // full disk, an error on closing); a cut table is removed first.
    std::function<void(const std::string& table)> onTableNotWritten;
    // Set from another thread to stop the run: it is read between pieces of
    // the log, so the run ends after a whole line and closes its tables.
    const std::atomic<bool>* stop = nullptr;
    // Called once for a log that was opened but not read whole (LogChanged,
    // LogReadFailed) with the loss in the words every mode uses.
    std::function<void(const std::string& loss)> onLogNotReadWhole;
};

// Runs the engine over the vector `argv[0 .. argc-1]`. Messages go to
// standard output as the receiver tools always printed them.
ExtractionOutcome RunExtractionEngine(int argc, const char* const* argv, const ExtractionSettings& settings,
                                      ExtractionState& state, const ExtractionBufferSizes& sizes = {},
                                      const ExtractionHooks& hooks = {});

// Longest output path the engine forms; a longer one is not opened.
inline constexpr std::size_t kMaxTablePathLength = 1023;
// Lines of this length or more are passed over.
inline constexpr std::size_t kMaxKeptLineLength = 51200;
// Longest line the engine rebuilds from a navigation log.
inline constexpr std::size_t kMaxRebuiltLineLength = 1023;

// Rebuilds a navigation-form line into the classic layout. `classicName`
// ("BESTPOSA") names the header template; the body is everything after the
// line's first ";" (single form). Returns false when the line has no header
// fields to read or the result would exceed kMaxRebuiltLineLength.
bool RebuildSingleLine(std::string_view line, std::string_view classicName, char* out, std::size_t outSize);
// Pair form: the position line (body up to the 21st comma, then
// "*abcdef12\r\n") and the velocity line (the body after the 21st comma).
// False when the body holds fewer than 21 commas or a result is too long.
bool RebuildLinePair(std::string_view line, std::string_view positionName, std::string_view velocityName,
                     char* positionOut, char* velocityOut, std::size_t outSize);
