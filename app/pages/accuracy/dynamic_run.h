// The "Dynamic" page's run over its pairs of logs: the run folder, one pair
// folder per pair with copies of the dynamic data processor Fenwarra and its
// companion Molvane, "duration.txt" with the time window, and the batch file
// "RTKDPlot<time>.bat" that starts Fenwarra on the pair and moves its ".fig"
// files into "FIG". The page's worker thread calls it with a copy of the
// page's settings; tests call it directly. The page itself reads no log.
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/process.h"

namespace accuracy {

// Pairs a run handles (the page refuses a 33rd pair).
inline constexpr int kDynamicMaxPairs = 32;

// The three reference-solution combos of the page.
enum class DynamicReference { Position, Velocity, Attitude };

// Rows of a reference combo, in row order.
std::span<const char* const> DynamicReferenceRows(DynamicReference kind);
// The word (with its closing blank) that a combo row gives on Fenwarra's
// command line; "auto " for a row outside the table.
const char* DynamicReferenceWord(DynamicReference kind, int row);

// Rows of the source-type combo ("SrcFileType") and the reference-type combo ("RefFileType").
std::span<const char* const> DynamicSourceTypeRows();
std::span<const char* const> DynamicReferenceTypeRows();
// The "TYPE" text of a listed source or reference log of the given type
// (a source of type 3 shows "Korvana"; a value outside 0..3 counts as 0).
const char* DynamicSourceTypeText(int type);
const char* DynamicReferenceTypeText(int type);

struct DynamicPair {
    std::string name;           // source name, "-", reference name
    std::string sourcePath;     // full paths of the two logs
    std::string referencePath;
    int positionType = 0;       // rows of the three reference combos
    int velocityType = 0;
    int attitudeType = 0;
};

// "duration.txt": "%d,%.3lf\n" of the start, then of the end of the window.
std::string DurationText(int fromWeek, double fromSeconds, int toWeek, double toSeconds);

// The six lines of a pair's batch file, each ending in "\n" (CR LF once
// written in text mode): the drive line, cd into the pair folder, Fenwarra's
// command line (reference log, source log, the three reference words and the
// 1-based pair number), cd again, "move *.fig ./FIG", "exit". Paths are quoted,
// so blanks, quotes, "%", "$" and backticks in them reach Fenwarra literally.
std::string DynamicBatchText(const std::string& pairFolder, const DynamicPair& pair, int pairNumber);

struct DynamicRunSettings {
    int sourceCount = 0;     // listed logs and picks, for the refusals
    int referenceCount = 0;
    int pairPicks = 0;
    std::vector<DynamicPair> pairs;  // the complete pairs, in pair order
    std::string saveFolder;          // chosen with "SaveAs" (holds "RTKDynamic" and the time); may be empty
    std::string firstSourceFolder;   // folder of source log 0
    std::string timeText;
    int fromWeek = 0, toWeek = 0;
    double fromSeconds = 0.0, toSeconds = 0.0;
    bool reportWanted = false;
    std::string toolPath;            // <working folder>/EXE/Fenwarra.exe
    std::string extractToolPath;     // <working folder>/EXE/Molvane.exe
    std::string reportTemplatePath;  // <working folder>/Config/Dynamic_report.xlsx
};

struct DynamicPairRun {
    std::string folder;
    std::string batchPath;
    bool prepared = false;  // folder, "duration.txt" and batch file made
    bool started = false;
    platform::ProcessHandle process;
    int status = -1;
};

struct DynamicRunResult {
    bool refused = false;
    std::string message;  // refusal text, or the last status text
    std::string runFolder;
    std::vector<DynamicPairRun> pairs;
    // What the run could not do (folders or files not made, a program missing).
    std::vector<std::string> problems;
    bool toolMissing = false;  // Fenwarra was not there: the files stay, nothing ran
    bool stopped = false;      // the stop flag ended the run before every pair was begun
};

struct DynamicRunHooks {
    std::function<void(const std::string&)> status;   // "Status: Processing", "Status: Finished"
    std::function<void()> started;                    // past the refusals ("Process" is disabled here)
    std::function<void(const std::string&)> message;  // a message box ("Creat Folder...is Failed!")
    // Looked at before every pair is prepared or started: once set, no more
    // pair is begun (the started ones are waited for, and so ended). Null:
    // never stops.
    const std::atomic<bool>* stop = nullptr;
};

// Refuses ("Please Choose ASCII File Firstly!", "Please Choose Ref File
// Firstly!", "Please Set DD Files Firstly!", in this order) or runs every
// pair. With the report wanted the template is copied into the run folder and
// the pairs run one after the other; otherwise side by side, waited for in
// pair order. A folder or file that cannot be made is reported (a pair folder
// by its message box) and nothing is written through it: that pair is passed
// over, and a run folder that cannot be made ends the run.
DynamicRunResult RunDynamicProcess(const DynamicRunSettings& settings, const DynamicRunHooks& hooks);

// "Creat Folder" + folder + "is Failed!".
std::string FolderFailedMessage(const std::string& folder);

}  // namespace accuracy
