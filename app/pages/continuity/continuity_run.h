// The "Continue" page's run over its settings: the run's output root, one
// output folder per log with the log's time files and subframe folders, a
// copy of the continuity tool Jorvenna and the batch file that starts it on
// the folder; the tool runs while the next log is read, and the run waits
// for all of them at the end. The page's worker calls it; tests call it
// directly.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/pages/continuity/line_times.h"
#include "app/pages/continuity/log_reader.h"

namespace continuity {

struct ContinuityLog {
    std::string folder;  // the log's folder (with its final "/")
    std::string name;    // file name without extension
    std::string path;    // the path as listed
};

struct ContinuityRunSettings {
    std::vector<ContinuityLog> logs;
    LineSettings lines;       // log-kind mask and the three check boxes
    BoxTicks ticked{};        // the log-kind boxes as they are ticked
    std::string timeText;     // six digits
    std::string outputRoot;   // empty: made from the first log's folder and the time text
    std::string toolPath;     // <working folder>/EXE/Jorvenna.exe
    LogReadSizes sizes;
};

struct ContinuityLogRun {
    std::string outFolder;
    std::string batchPath;
    std::string secondBatchPath;  // named for every log; nothing is written or started there
    int readResult = kCannotOpen;
    bool batchWritten = false;
    bool toolStarted = false;
    int toolStatus = -1;
};

struct ContinuityRunResult {
    bool refused = false;
    std::string message;  // the refusal
    std::string outputRoot;
    std::vector<ContinuityLogRun> logs;
    // What the run could not do, one text each (also on standard error):
    // the losses first, then the missing tool.
    std::vector<std::string> problems;
    bool toolMissing = false;  // no continuity tool in the working folder's "EXE"
    bool stopped = false;      // hooks.stop ended the run before its end
    // The run's end status (see run_status.h): 5 with a loss, else 4
    // without the tool, else 0.
    int status = 0;
};

struct ContinuityRunHooks {
    std::function<void(const std::string&)> status;  // "Status:Processing..."
    std::function<void()> started;                   // past the refusals (the page disables "Process")
    // Set (from another thread or a signal) to stop the run after the line
    // being read: that log's files are closed, no later log is read and no
    // more tools are started. Null: the run cannot be stopped.
    const std::atomic<bool>* stop = nullptr;
};

inline constexpr const char* kToolName = "Jorvenna.exe";
inline constexpr const char* kSecondToolName = "Trasmodi.exe";

// The batch file's text before the text-mode write (each "\n" becomes CR LF
// on disk): the drive of the folder, "cd" into it, the tool on it, a line
// of one blank with a carriage return, " exit".
std::string ContinuityBatchText(const std::string& logOutputFolder);

// The output folder of each log: output root + "/" + the log's name; a
// name met before in the same run gets "_2", "_3" ... so no two logs share
// a folder.
std::vector<std::string> LogOutputFolders(const std::string& outputRoot, const std::vector<ContinuityLog>& logs);

ContinuityRunResult RunContinuity(const ContinuityRunSettings& settings, const ContinuityRunHooks& hooks);

}  // namespace continuity
