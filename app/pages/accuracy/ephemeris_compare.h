// The "Static" page's ephemeris comparison ("CompareEphema"): the first two
// listed logs are extracted into their ephemeris tables, the plotting program
// turns each log's tables into per-satellite listings "Sat_<n>.txt", and the
// epochs at which the two logs' listings differ are written to
// "Result<n>.txt" in the run folder. The page calls RunCompareEphemeris from
// its Process handler; tests call both functions directly.
#pragma once

#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/static_process_run.h"

namespace accuracy {

// Satellite numbers whose listings are compared: 1 .. 197 (receiver numbers:
// 1-32 GPS, 38-61 GLONASS, 161-197 BDS; the others are never compared).
inline constexpr int kEphemerisSatelliteCount = 197;

// Appends one record "%i,%10.3f" (week and time of week of the first
// listing's line) to `resultPath` for every line of the first listing whose
// epoch has an exact counterpart in the second listing and whose compared
// fields differ there. Records follow one another with no line end between
// them; no file is made when nothing differs.
//
// Listings are blank-separated tables read in text mode; fields are taken as
// CFileUtil::ReadTableCell takes them for the separator " " (leading blanks of
// every cell dropped, a missing cell reads as ""), integers as atoi and reals
// as atof read them, and compared for exact equality. Only lines that end with
// a line feed take part. The counterpart of a line is the first line of the
// second listing whose week and time are both at least the line's; it counts
// only when both are equal (so an unsorted second listing can hide a match).
// Each listing is read once.
//
// Returns the number of records appended; 0 also when a listing cannot be
// opened or both are empty, and when a listing was not read whole as it was
// opened (a read that failed, a change while it was read): that loss goes
// into `lost`, in the words every reader of a log uses.
int WriteEphemerisDiff(const std::string& resultPath, const std::string& firstListing,
                       const std::string& secondListing, std::string* lost = nullptr);

// What happened to one listed log.
struct EphemerisLogRun {
    std::string outFolder;      // <run folder>/<log name>
    std::string copyPath;       // the log copy, when one was asked for
    std::string plotBatchPath;  // "RTKSPlot<time>.bat", first two logs only
    bool extracted = false;     // handed to the engine (first two logs only)
    bool lost = false;          // its copy or extraction lost something: not plotted, not compared
    bool plotStarted = false;
    int plotStatus = -1;        // the plot batch's status once waited for
};

struct EphemerisCompareResult {
    bool refused = false;
    // The refusal text, or the last status text.
    std::string message;
    // The page must clear its log list (and with it the save folder and the
    // time text): after a board-type refusal and at the end of every run.
    bool clearList = false;
    std::string runFolder;
    std::vector<EphemerisLogRun> logs;
    // Satellite numbers for which both listings existed and were compared.
    std::vector<int> comparedSatellites;
    // "Result<n>.txt" files that hold at least one record.
    std::vector<std::string> resultFiles;
    // What the comparison lost (a log not read, a folder, copy or file not
    // made or not written whole); also written to standard error.
    std::vector<std::string> problems;
    // The missing plotting program; also written to standard error.
    std::vector<std::string> notices;
};

// The comparison as the page runs it for "CompareEphema" on the first listed
// log. Reads from `settings`: the logs, lastPath/lastExtension, master and
// slave, copyAscii, transferState, saveFolder, saveFolderEdit, timeText and
// plotToolPath (ChangePath, PPP, the report and the clean-up boxes take no
// part). Refusals ("Please click transfer button, transfer the value to
// original", "Please Choose ASCII File Firstly!", "Please make sure you have
// choose 2 files!", "Please make sure the board type is korvana!") change
// nothing on disk; only the board-type refusal sets clearList.
//
// The run folder is "<save folder | typed save folder | first log's
// folder>/CompareEphem<time>". Every listed log gets its output folder, a
// copy "Zembrik.exe" of the plotting program (an existing copy stays),
// "realvalue.txt" ("%.9lf,%.9lf,%.6lf\n" master then slave) and, when asked
// for, its log copy. The first two logs are extracted with "-EG", "-EB" and
// "-EL" through hooks.extract, one after the other, and each one's plot batch
// is started as soon as it is written, so both plots run together; both are
// waited for, then satellites 1 .. 197 are compared from
// "<out folder>/<log name>/Sat_<n>.txt" of each log. hooks.status receives
// "Status:Processing" and the final status. `state` is the engine's
// process-wide state that hooks.extract works on; the comparison itself does
// not change it.
EphemerisCompareResult RunCompareEphemeris(const StaticRunSettings& settings, const StaticRunHooks& hooks,
                                           ExtractionState& state);

}  // namespace accuracy
