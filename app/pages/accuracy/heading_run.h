// The "Heading" page's two runs of the outside heading processor Caskaro.
// A static run judges each source log against the base and the two antenna
// positions and the true heading ("HeadingControl.txt" and one batch file per
// log); a dynamic run judges each pair, source log against reference log, and
// can have the report program Ruskell fill "HeadingReport.xlsx" from
// "DirlistFile.txt". Every outside program runs alone and is waited for. The
// page calls these on its user-interface thread with a copy of its settings;
// tests call them directly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/process.h"

namespace accuracy {

// Logs a static run and pairs a dynamic run handle (the page refuses more).
inline constexpr int kHeadingMaxRuns = 32;

struct StationPosition {
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double height = 0.0;     // metres
};

// True when the true-heading text is a plain decimal number ("0", "-12.5",
// "359.99"): the only text that goes into a batch line and a control file.
bool IsHeadingNumber(const std::string& text);

// "HeadingControl.txt": "Tpye:BLH" (the processor reads it spelled so), then
// "Base:", "Rover:" and "Rover2:" lines, each "%s %.9lf %.9lf %.6lf\n".
std::string HeadingControlText(const StationPosition& base, const StationPosition& ant1, const StationPosition& ant2);

// The batch file of a static run for log `logNumber` (1-based): drive line,
// cd into the run folder, Caskaro's "static yes" line, "exit".
std::string HeadingStaticBatchText(const std::string& runFolder, const std::string& logPath,
                                   const std::string& trueHeading, int logNumber);
// The batch file of a dynamic run for one pair: drive line, cd, Caskaro's
// "dynamic yes" line (reference log, source log, the two heading kinds), cd, "exit".
std::string HeadingDynamicBatchText(const std::string& runFolder, const std::string& referencePath,
                                    const std::string& sourcePath, const std::string& sourceKind,
                                    const std::string& referenceKind);
// "Ruskell.bat": drive line, cd into the output folder, the report program's
// line without a line end and without "exit".
std::string RuskellBatchText(const std::string& outputFolder);

struct HeadingLog {
    std::string name;  // file name without extension: names the run folder
    std::string path;
};

struct HeadingPair {
    std::string name;  // source name, "-", reference name: names the run folder
    std::string sourcePath;
    std::string referencePath;
};

struct HeadingRunSettings {
    std::string outputFolder;       // chosen with "SaveAs" (holds "Heading" and the time); may be empty
    std::string firstSourceFolder;  // folder of source log 0
    std::string timeText;
    std::string workingFolder;      // holds "EXE" and "Config"
    // Static runs.
    std::vector<HeadingLog> logs;
    StationPosition base, ant1, ant2;
    std::string trueHeading;
    // Dynamic runs.
    int sourceCount = 0, referenceCount = 0, pickCount = 0;
    std::vector<HeadingPair> pairs;  // complete pairs, in pair order
    std::string sourceKind = "heading", referenceKind = "heading";
    bool reportWanted = false;
};

struct HeadingRunResult {
    bool refused = false;
    std::string message;  // the refusal
    bool trueHeadingRefused = false;  // the refusal is of the true heading's text
    std::string outputFolder;
    std::vector<std::string> runFolders;
    std::vector<std::string> batchFiles;
    std::vector<int> statuses;  // batch statuses, -1 when not started
    // What the run could not do: folders or files not made, a program run
    // that failed, then what is missing (a program, a report template).
    std::vector<std::string> problems;
    bool programMissing = false;  // Caskaro (or Ruskell for a report) was not there
    // The run's end status (see run_status.h): 5 with a loss, else 4 with
    // something missing, else 0.
    int status = 0;
};

struct HeadingRunHooks {
    std::function<void(const std::string&)> status;   // "Status: Processing", "Status: Finished"
    std::function<void()> started;                    // past the refusals
    std::function<void(const std::string&)> message;  // a message box
};

// The static run ("Please Choose ASCII File Firstly!", or a true heading that
// is not a number, refuse it). A run folder that exists already is told with
// the folder message and written into; one that cannot be made is told and
// its log passed over. Without Caskaro the prepared files stay and nothing runs.
HeadingRunResult RunHeadingStatic(const HeadingRunSettings& settings, const HeadingRunHooks& hooks);
// The dynamic run ("Please Choose ASCII File Firstly!", "Please Choose Ref
// File Firstly!", "Please Set DD Files Firstly!" refuse it, in this order).
HeadingRunResult RunHeadingDynamic(const HeadingRunSettings& settings, const HeadingRunHooks& hooks);

// The output folder of a run: the chosen one, else "<first source folder>/Heading<time>".
std::string HeadingOutputFolder(const HeadingRunSettings& settings);

// The run folder's name of each log of a static run: the log's name; a name
// an earlier log took gets "_2", "_3", ... so no run writes over another's files.
std::vector<std::string> HeadingRunFolderNames(const std::vector<HeadingLog>& logs);

}  // namespace accuracy
