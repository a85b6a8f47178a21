// The "Static" page's processing run over its settings: the run folder, each
// log's output folder with "realvalue.txt" and log copy, the extraction or
// NMEA conversion of each log, the plot batch files started one after the
// other while the next log is extracted, and the clean-up batch files.
// The page's worker thread calls it; tests call it directly.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/static_generate.h"
#include "app/pages/accuracy/static_run_files.h"

namespace accuracy {

struct StaticLog {
    std::string folder;  // the log's folder
    std::string name;    // base name without extension
    std::string path;    // full path
    int boardType = 0;
    int processType = 0;
};

struct StaticRunSettings {
    std::vector<StaticLog> logs;
    std::string lastPath;       // the log added last; empty: no log chosen
    std::string lastExtension;  // its extension with the dot; used for every copy
    ReferencePosition master;
    ReferencePosition slave;
    bool copyAscii = false;
    int nmeaCrcCheck = 1;
    bool batchMode = false;
    bool reportWanted = false;
    bool ppp = false;
    bool deleteTxt = false;
    bool deleteFig = false;
    std::string saveFolder;
    std::string saveFolderEdit;
    std::string changePath;
    std::string editLatitudeText;  // text of the edited latitude
    // 1 while the position edits hold the degrees-minutes-seconds form
    // ("Transfer"); the ephemeris comparison refuses to run then.
    int transferState = 0;
    int dayOfWeek = 0;  // the page's "DayOfWeek", as it took it
    std::string timeText;
    std::string plotToolPath;        // <working folder>/EXE/Zembrik.exe
    std::string reportTemplatePath;  // <working folder>/Config/Static_report.xlsx
};

// What happened to one log.
struct StaticLogRun {
    std::string outFolder;
    std::string copyPath;
    std::string plotBatchPath;
    std::string cleanupBatchPath;
    bool readable = false;
    // Its copy, conversion or extraction lost something (the log not read
    // whole, a copy or table not written whole): its tables are an
    // incomplete set and are not plotted.
    bool incomplete = false;
    bool plotStarted = false;
    int plotStatus = -1;
    bool cleanupRun = false;
};

struct StaticRunResult {
    bool refused = false;
    std::string message;  // refusal text, or the last status text
    std::string runFolder;
    std::vector<StaticLogRun> logs;
    // What the run lost: a log not read, a folder, table, copy or file not
    // made or not written whole (each also on standard error).
    std::vector<std::string> problems;
    // What kept the run from plotting without losing anything (the missing
    // plotting program); also on standard error.
    std::vector<std::string> notices;
    // The plotting program was not there: the tables were made, no plot.
    bool plotToolMissing = false;
    // The run was stopped (hooks.stop) before every log was processed.
    bool stopped = false;
};

// The output folder's name of each log in the run folder: the log's name; a
// name already taken by an earlier log gets "_" and its extension without the
// dot ("a.log", "a.ASC" -> "a", "a_ASC"), or "_2", "_3", ... when that is
// taken as well.
std::vector<std::string> OutputFolderNames(const std::vector<StaticLog>& logs);

// Words that follow "<out folder> -i <input>" for a process type.
std::vector<std::string> ExtractionOptionWords(int processType);

struct StaticRunHooks {
    ExtractFunction extract;  // the extraction engine
    // Status texts as the page shows them ("Status:Processing", ...).
    std::function<void(const std::string&)> status;
    // Called once the run is past its refusals, right after
    // "Status:Processing" (the page disables its inputs here).
    std::function<void()> started;
    // Set (from another thread) to stop the run: the log being extracted
    // ends after a whole line with its tables closed; nothing more is
    // extracted, plotted or cleaned up. May be null.
    const std::atomic<bool>* stop = nullptr;
};

StaticRunResult RunStaticProcess(const StaticRunSettings& settings, const StaticRunHooks& hooks, ExtractionState& state);

}  // namespace accuracy
