// The production-line mode of the "Noise" page: the job plans over a folder
// of logs (each against a golden log, or each against its neighbour in a
// ring), one production noise job (job folder, tool copies, control files,
// and the noise, plot and clean-up batch files run one after the other) and
// the verdict line that closes a pair of result lines. The page calls them
// on its user-interface thread; tests call them directly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/pages/noise/noise_boards.h"

namespace noise {

// One step of a production plan: a job (base, rover, board row argument,
// with "OnlyRH" in the given state while it runs) or a verdict over the
// last two result lines of a pair.
struct MfgStep {
    enum Kind { Job, Verdict } kind = Job;
    std::string base, rover;
    int row = 0;
    bool onlyRH = false;
};

struct MfgPlan {
    std::vector<MfgStep> steps;
    bool onlyRhAfter = false;  // the "OnlyRH" box once the plan is done
};

// With a golden log: every listed log but the golden one (compared
// case-sensitively) against the golden log.
MfgPlan MfgGoldenPlan(const std::vector<std::string>& logs, const std::string& golden, const MfgBoard& board,
                      bool onlyRhAtStart);
// Without: each log against the next, the last against the first when
// there are three or more.
MfgPlan MfgRingPlan(const std::vector<std::string>& logs, const MfgBoard& board, bool onlyRhAtStart);
// The production batch of the "-N" start: no "OnlyRH" jobs, no verdicts.
MfgPlan MfgCommandLinePlan(const std::vector<std::string>& logs, const std::string& golden, bool self,
                           bool onlyRhAtStart);

struct MfgJobInput {
    std::string folder;  // the production folder F
    std::string base, rover;
    int boardRow = 0;   // K, the board row argument
    int comboRow = -1;  // the board-type combo's current row
    std::string timeText;
    // The production run's folder made by an earlier job of the same run;
    // empty for the run's first job, which makes a folder of the run's own.
    std::string runFolder;
    std::string workFolder;
    std::string plotterExe = "Vimbrel.exe";
    std::string processorPath, haldunePath, mfgResultTemplate, mfgResultPath;
    std::string programVersion;
    std::string insState = "0";
    std::string boardText;
    bool onlyRH = false, haldune = false, deleteTxt = false, deleteFig = false, sbasIrnss = false;
    std::string pathExt;
    std::string subSatNum = "10", subObsNum = "20", subMaxCno = "2", subTotalCno = "0.5", clockDrift = "1";
    std::string elevText = "5.00", lockText = "-10.00", cn0Text = "20.00";
    int startPauseMs = 1000;
};

struct MfgJobResult {
    std::string name, runFolder, folder;
    std::string noiseBatch, plotBatch, cleanupBatch;
    bool made = false, noiseStarted = false, plotStarted = false, cleanupRun = false;
    bool logsUnreadable = false;
    // What the job lost (a folder or file not made, a log not read, a batch
    // of outside programs that failed), and the outside programs missing.
    std::vector<std::string> problems;
    std::vector<std::string> missing;
    bool programMissing = false;
};

struct MfgJobHooks {
    std::function<void(const std::string&)> status;
    std::function<void(const std::string&)> message;
    // Writes control.txt at `path`: "" when it was written, else what the
    // job lost ("Cannot write <path>", a log not read whole).
    std::function<std::string(const std::string& path, char code)> writeControl;
    // A self job ticks "RH-R" while its control files are written.
    std::function<void(bool)> setRangeH;
};

// name(X): the file name of a path without folder and extension.
std::string LogStem(const std::string& path);
// "%.5f" of the size in MiB (bytes / 1024 with the remainder dropped, / 1024.0).
std::string SizeText(unsigned long long bytes);

std::string MfgNoiseBatchText(const std::string& jobFolder, const std::vector<std::string>& subFolders,
                              const std::string& base, const std::string& rover, bool haldune);
std::string MfgPlotBatchText(const MfgJobInput& in, const std::string& jobFolder, const std::string& baseSize,
                             const std::string& roverSize);
// Looks at the job folder for the three tables "Del TXT" keeps. `subFolders`
// are the job's system-pair sub-folders in the order the clean-up visits
// them ("BD2GLO", "GPSGAL"; or "GPSBD2").
std::string MfgCleanupBatchText(const std::string& jobFolder, const std::vector<std::string>& subFolders,
                                bool sbasIrnss, const std::string& pathExt, bool deleteTxt, bool deleteFig);

// The caller holds the run's guard (pages::RunUnderWay) for the whole run.
MfgJobResult RunMfgJob(const MfgJobInput& in, const MfgJobHooks& hooks);

// The verdict line of two result-line verdict words (field 3 of the
// second-to-last and of the last line) and the name (field 2 of the last).
std::string MfgVerdictLine(const std::string& name, const std::string& before, const std::string& last);
// Appends the verdict line when the last two lines of the result file carry
// three fields each whose names occur in the rover path; false when nothing
// was appended. A result file that was not read whole as it was opened (a
// read that failed partway, a file that changed meanwhile) gets no verdict:
// `loss` (when given) names it in the words of every reader of a log; it is
// "" otherwise.
bool AppendMfgVerdict(const std::string& resultPath, const std::string& baseLog, const std::string& roverLog,
                      std::string* loss = nullptr);

}  // namespace noise
