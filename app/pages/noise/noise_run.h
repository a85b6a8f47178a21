// The "Noise" page's noise run ("Process"): one job per base-rover pair (or,
// in self-noise mode, per listed log) under a new run folder; in each job
// folder one or two system-pair sub-folders with a copy of the noise
// processor Trevanik and its control.txt, then per job a noise batch file
// (the processor once per sub-folder), a plot batch file (the noise plotter
// Vimbrel) and a clean-up batch file. The page calls it on its
// user-interface thread; tests call it directly.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace noise {

struct NoiseRunInput {
    // The listed logs (at most 17): file names without folder and extension, full paths.
    std::vector<std::string> fileNames;
    std::vector<std::string> filePaths;
    // Pair members taken so far: member 2k is the base, 2k+1 the rover of
    // pair k (indexes into the log list); pairNames[k] names pair k.
    std::vector<int> pairMemberFile;
    std::vector<std::string> pairNames;
    bool brR = false, rhR = false;  // "BR-R", "RH-R"
    int boardRow = -1;              // board-type combo row at "Process" (-1 none)
    int noiseTypeRow = -1;
    bool sbasIrnss = false;
    int gpsRefPrn = 0, gloRefPrn = 0, bd2RefPrn = 0;
    std::string typedSaveFolder;  // edit 1003 as typed
    std::string saveFolder;       // the page's save folder
    std::string runFolder;        // the page's run folder (a production job leaves it set)
    std::string timeText;         // the run's new time text
    bool report = false, deleteTxt = false, deleteFig = false, onlyTxt = false;
    std::string workFolder;        // Quorvix's working folder (EXE/, Config/)
    std::string previousProcessorExe;
    std::string plotterExe = "Vimbrel.exe";
    std::string pathExt;           // extension of the last path the page split
    double elevationMask = 5, lockTime = -10, cn0Mask = 20;
    int startPauseMs = 1000;       // pause after each noise batch start
};

struct NoiseJobRun {
    std::string name;
    std::string folder;
    std::string baseLog, roverLog;  // pair mode: the pair's logs
    std::string noiseBatch, plotBatch, cleanupBatch;
    bool made = false;              // folders, control files and noise batch written
    bool noiseStarted = false;
    bool plotStarted = false;
    bool cleanupWritten = false;
    bool cleanupRun = false;
};

// A reference PRN of the page.
enum class ReferencePrn { None, Gps, Glonass, Bd2 };

struct NoiseRunResult {
    bool refused = false;
    std::string message;  // refusal text or the last status text
    ReferencePrn refusedPrn = ReferencePrn::None;  // the PRN a refusal is about
    bool selfMode = false;
    std::string runFolder;
    std::string processorExe, processorPath, plotterPath, boardText;
    bool checkIns = false;  // board row 23 ticks "INS"
    std::vector<NoiseJobRun> jobs;
    // What the run could not do (folders or files not made, programs missing).
    std::vector<std::string> problems;
    // Those of the problems that name a missing program or report template;
    // the others are losses.
    std::vector<std::string> missing;
    bool programMissing = false;
};

struct NoiseRunHooks {
    std::function<void(const std::string&)> status;
    // Once past the refusals ("Process" is disabled here).
    std::function<void()> started;
    // A message the page shows and goes on ("Create Folder ...is Failed!").
    std::function<void(const std::string&)> message;
    // Writes control.txt of job `job` at `path` for the system-pair code;
    // `roverLog` is the job's rover ("" when it has none). False when the
    // file could not be made.
    // Writes control.txt at `path`: "" when it was written, else what the
    // job lost ("Cannot write <path>", a log not read whole).
    std::function<std::string(const std::string& path, char code, int job, const std::string& roverLog)> writeControl;
};

// The batch file texts as the program writes them (before the text-mode
// translation of each "\n" into CR LF).
struct NoiseBatchInput {
    std::string jobFolder;
    std::vector<std::string> subFolders;  // full paths
    std::string command;                  // the processor command line
};
std::string NoiseBatchText(const NoiseBatchInput& in);
std::string NoisePlotBatchText(const std::string& jobFolder, const std::string& plotterExe,
                               const std::string& boardText, const std::string& elevText,
                               const std::string& lockText, const std::string& cn0Text, int jobNumber);
struct NoiseCleanupInput {
    std::string jobFolder;
    bool sbasIrnss = false;
    std::string pathExt;
    bool deleteTxt = false, deleteFig = false;
};
// Looks at the job folder for the three tables "Del TXT" keeps.
std::string NoiseCleanupBatchText(const NoiseCleanupInput& in);

// The processor command: pair form with base and rover, or the self form.
std::string ProcessorCommand(const std::string& exe, const std::string& base, const std::string& rover, bool self);

// Makes a job folder or sub-folder. One that existed already is told with
// `tell` (prefix + path + "is Failed!") and used; one that cannot be made
// is handed to `failed` and gives false, so nothing is written into it.
bool MakeJobFolder(const std::string& path, const std::string& prefix,
                   const std::function<void(const std::string&)>& tell,
                   const std::function<void(const std::string&)>& failed);

// The drive of a path: its text before the first separator ("" for "/x").
std::string DriveOf(const std::string& path);

NoiseRunResult RunNoiseProcess(const NoiseRunInput& input, const NoiseRunHooks& hooks);

}  // namespace noise
