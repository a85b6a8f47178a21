#include "app/pages/noise/mfg_mode.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/log_reading.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/noise/noise_run.h"
#include "app/shell/file_util.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace noise {

namespace {

MfgStep JobStep(const std::string& base, const std::string& rover, int row, bool onlyRH) {
    return {MfgStep::Job, base, rover, row, onlyRH};
}
MfgStep VerdictStep(const std::string& base, const std::string& rover) {
    return {MfgStep::Verdict, base, rover, 0, false};
}

// The ring's pairs: each log with the next, and the last with the first
// when there are three or more.
std::vector<std::pair<std::string, std::string>> RingPairs(const std::vector<std::string>& logs) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::size_t n = logs.size();
    for (std::size_t i = 0; i + 1 < n; ++i) pairs.emplace_back(logs[i], logs[i + 1]);
    if (n >= 3) pairs.emplace_back(logs[n - 1], logs[0]);
    return pairs;
}

}  // namespace

MfgPlan MfgGoldenPlan(const std::vector<std::string>& logs, const std::string& golden, const MfgBoard& board,
                      bool onlyRH) {
    MfgPlan plan;
    for (const std::string& log : logs) {
        if (log == golden) continue;
        plan.steps.push_back(JobStep(golden, log, board.row, onlyRH));
        if (board.self) plan.steps.push_back(JobStep(log, log, 0, onlyRH));
        if (board.rh || board.rhGoldenOnly) {
            plan.steps.push_back(JobStep(golden, log, board.row, true));
            onlyRH = false;
            plan.steps.push_back(VerdictStep(golden, log));
        }
    }
    plan.onlyRhAfter = onlyRH;
    return plan;
}

MfgPlan MfgRingPlan(const std::vector<std::string>& logs, const MfgBoard& board, bool onlyRH) {
    MfgPlan plan;
    if (!board.rh) {
        for (const auto& [base, rover] : RingPairs(logs)) plan.steps.push_back(JobStep(base, rover, 0, onlyRH));
        if (board.self)
            for (const std::string& log : logs) plan.steps.push_back(JobStep(log, log, 0, onlyRH));
    } else {
        onlyRH = false;
        for (const auto& [base, rover] : RingPairs(logs)) {
            plan.steps.push_back(JobStep(base, rover, 0, false));
            plan.steps.push_back(JobStep(base, rover, board.row, true));
            plan.steps.push_back(VerdictStep(base, rover));
        }
    }
    plan.onlyRhAfter = onlyRH;
    return plan;
}

MfgPlan MfgCommandLinePlan(const std::vector<std::string>& logs, const std::string& golden, bool self,
                           bool onlyRH) {
    MfgPlan plan;
    if (!golden.empty()) {
        for (const std::string& log : logs) {
            if (log == golden) continue;
            plan.steps.push_back(JobStep(golden, log, 0, onlyRH));
            if (self) plan.steps.push_back(JobStep(log, log, 0, onlyRH));
        }
    } else {
        for (const auto& [base, rover] : RingPairs(logs)) plan.steps.push_back(JobStep(base, rover, 0, onlyRH));
        if (self)
            for (const std::string& log : logs) plan.steps.push_back(JobStep(log, log, 0, onlyRH));
    }
    plan.onlyRhAfter = onlyRH;
    return plan;
}

std::string LogStem(const std::string& path) { return platform::fileStem(path); }

std::string SizeText(unsigned long long bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(bytes / 1024) / 1024.0);
    return text;
}

std::string MfgNoiseBatchText(const std::string& j, const std::vector<std::string>& subFolders,
                              const std::string& base, const std::string& rover, bool haldune) {
    const bool self = base == rover;
    std::string text = DriveOf(j);
    for (const std::string& sub : subFolders) {
        text += "\r\n" + pages::BatchCd(platform::joinPath(j, sub)) + "\r\n";
        text += self ? pages::BatchLine("Trevanik.exe -c control.txt -r").Path(base).str() + "\r\n"
                     : pages::BatchLine("Trevanik.exe -c control.txt -b").Path(base).Text(" -r").Path(rover).str() +
                           "\r\n";
        text += "move ADR*.txt ..\r\n";
        text += "move PSR*.txt ..\r\n";
        text += "move pvt.txt ..\r\n";
    }
    if (subFolders.size() != 1) {
        text += "\r\n" + pages::BatchLine("cd").Path(j, "  ").str() + "\r\n";
        // The folder argument ends with a doubled separator, as the tool expects.
        if (haldune) text += pages::BatchLine("Haldune.exe").Path(rover, "  ").Path(j + "//").str() + "\r\n";
    }
    text += "exit\r\n";
    return text;
}

std::string MfgPlotBatchText(const MfgJobInput& in, const std::string& j, const std::string& baseSize,
                             const std::string& roverSize) {
    std::string text = DriveOf(j);
    text += "\n" + pages::BatchCd(j) + "\n";
    if (in.boardRow == 30) {
        text += pages::BatchLine("Pextral.exe -r").Path(in.rover).Text(" -c config.txt").str() + "\r\n";
        text += "Sorvelin.exe\r\n";
    }
    const std::string board = in.boardRow == 26 && in.onlyRH   ? "KE242V"
                              : in.boardRow == 32 && in.onlyRH ? "KED242V"
                                                               : in.boardText;
    pages::BatchLine plot(in.plotterExe);
    plot.Path(j).Path(board).Text(" " + in.elevText + " 0 " + in.lockText + " " + in.cn0Text + " " + baseSize + " " +
                                  roverSize + " ");
    for (const std::string* t : {&in.subSatNum, &in.subObsNum, &in.subMaxCno, &in.subTotalCno, &in.clockDrift})
        plot.Text(*t + " ");
    plot.Text(in.insState + " 0").Path(in.mfgResultPath).Path(in.programVersion, "   ");
    text += plot.str() + "\n";
    text += "exit\n";
    return text;
}

std::string MfgCleanupBatchText(const std::string& j, const std::vector<std::string>& subs, bool sbasIrnss,
                                const std::string& pathExt, bool deleteTxt, bool deleteFig) {
    const std::string d = DriveOf(j);
    const std::string del = "del Trevanik.exe /s /q\n";
    // The job folder is quoted: a blank, "&" or "|" in its name is part of it.
    const std::string enter = d + "\n" + pages::BatchCd(j) + "\n";
    // Into each sub-folder the job has and back: a "cd .." after a "cd" into
    // a folder that is not there would climb out of the job folder, and the
    // deletions after it would hit the production folder.
    std::string subFolders;
    for (std::size_t i = 0; i < subs.size(); ++i) subFolders += (i > 0 ? "cd ..\n" : "") + ("cd " + subs[i] + "\n") + del;
    std::string text;
    if (sbasIrnss) {
        text += enter;
        // "del *" alone would name every file of the job folder.
        if (!pathExt.empty()) text += "del *" + pathExt + "\n";
    }
    if (!deleteTxt && !deleteFig) {
        text += enter + subFolders + "\n" + pages::BatchCd(j) + "\n" + "exit\n";
        return text;
    }
    static const char* const kKept[3] = {"half_cycle.txt", "half_cycle_glo.txt", "big_psr_res.txt"};
    if (deleteTxt) {
        text += enter + subFolders + "cd ..\n";
        bool present[3] = {};
        for (int i = 0; i < 3; ++i) {
            present[i] = platform::fileExists(platform::joinPath(j, kKept[i]));
            if (present[i])
                text += pages::BatchCopy(platform::joinPath(j, kKept[i]),
                                         platform::joinPath(j, std::string("JPG/") + kKept[i])) +
                        "\n";
        }
        text += "del *.txt\n";
        text += "del Trevanik.exe\n";
        for (int i = 0; i < 3; ++i) {
            if (!present[i]) continue;
            text += pages::BatchCopy(platform::joinPath(j, std::string("JPG/") + kKept[i]),
                                     platform::joinPath(j, kKept[i])) +
                    "\n";
            text += pages::BatchDel(platform::joinPath(j, std::string("JPG/") + kKept[i])) + "\n";
        }
    }
    if (deleteFig) {
        text += "del Vimbrel.exe\n";
        text += enter + subFolders + "cd ..\n" + "cd JPG/FIG\n" + "del *.fig\n";
    }
    text += "exit\n";
    return text;
}

MfgJobResult RunMfgJob(const MfgJobInput& in, const MfgJobHooks& hooks) {
    // No run guard of its own: the production run that calls it holds one
    // for the whole run, and a second would make a stop during the job's
    // programs look like a stop in the middle of a line.
    MfgJobResult result;
    const auto status = [&](const std::string& text) {
        if (hooks.status) hooks.status(text);
    };
    // A stopped run shows no message: the stop's reason is named once, and
    // the job names only what ran.
    const auto tell = [&](const std::string& text) {
        if (hooks.message && !pages::RunsStopped()) hooks.message(text);
    };
    const auto problem = [&](const std::string& text) {
        result.problems.push_back(text);
        tell(text);
    };
    // Once the run is stopped the job writes and starts nothing more.
    const auto stoppedHere = [&] {
        if (!pages::RunsStopped()) return false;
        status("Status: Finished");
        return true;
    };
    const bool self = in.base == in.rover;
    result.name = self ? LogStem(in.base) : LogStem(in.base) + "--" + LogStem(in.rover) + (in.onlyRH ? "--H" : "");
    result.runFolder = in.runFolder;
    if (result.runFolder.empty()) {
        // The run's first job: a folder of the run's own, "_2", "_3", ...
        // after the name when a run of the same time text made it already.
        const std::string wanted = platform::joinPath(in.folder, "Noise" + in.timeText);
        result.runFolder = MakeOwnRunFolder(wanted);
        if (result.runFolder.empty()) {
            problem("Creat Folder" + wanted + "is Failed!");
            status("Status: Finished");
            return result;
        }
    } else if (!platform::folderExists(result.runFolder) && !platform::createFolder(result.runFolder)) {
        problem("Creat Folder" + result.runFolder + "is Failed!");
        status("Status: Finished");
        return result;
    }
    status("Status: Processing");
    result.folder = platform::joinPath(result.runFolder, result.name);
    const std::string& j = result.folder;
    if (!MakeJobFolder(j, "Creat Folder", tell, problem)) {
        status("Status: Finished");
        return result;
    }
    // What is copied into the job and what the programs run in it end with
    // reaches the job's problems and missing programs.
    pages::RunStatus found;
    const auto takeFound = [&] {
        for (const std::string& text : found.losses()) problem(text);
        for (const std::string& text : found.missingTexts()) {
            result.missing.push_back(text);
            tell(text);
        }
        found = pages::RunStatus();
    };
    for (const char* table : {"drpva.txt", "gyoacc.txt"})
        pages::CopyNeeded(found, platform::joinPath(in.folder, table), platform::joinPath(j, table), true);
    const std::vector<SystemPairFolder> kinds = MfgJobFolders(in.comboRow);
    std::vector<std::string> subNames;
    for (const SystemPairFolder& kind : kinds) {
        subNames.push_back(kind.name);
        if (!MakeJobFolder(platform::joinPath(j, kind.name), "Creat Folder", tell, problem)) {
            status("Status: Finished");
            return result;
        }
    }
    const std::string exe = platform::joinPath(in.workFolder, "EXE");
    const std::string plotterPath = platform::joinPath(exe, in.plotterExe);
    const std::string pextral = platform::joinPath(exe, "Pextral.exe");
    const std::string sorvelin = platform::joinPath(exe, "Sorvelin.exe");
    // A program whose copy failed is not started: the job's batch is not made.
    bool programsCopied = pages::CopyProgramToStart(found, plotterPath, platform::joinPath(j, in.plotterExe), false);
    // A job folder made already keeps what its earlier job filled in.
    pages::CopyTemplate(found, "result template", in.mfgResultTemplate, platform::joinPath(j, "MFGResult.xlsx"), false);
    programsCopied = pages::CopyProgramToStart(found, in.haldunePath, platform::joinPath(j, "Haldune.exe"), false) &&
                     programsCopied;
    programsCopied = pages::CopyProgramToStart(found, pextral, platform::joinPath(j, "Pextral.exe"), false) &&
                     programsCopied;
    programsCopied = pages::CopyProgramToStart(found, sorvelin, platform::joinPath(j, "Sorvelin.exe"), false) &&
                     programsCopied;
    // Only Pextral.exe (board row 30) reads the configuration: without it
    // that board's job lacks a program input, any other job goes on as it is.
    const std::string config = platform::joinPath(in.workFolder, "Config/config.txt");
    if (in.boardRow == 30 || platform::pathExists(config)) {
        pages::CopyTemplate(found, "configuration", config, platform::joinPath(j, "config.txt"), false);
    } else if (in.runFolder.empty()) {
        tell("The configuration " + config + " is missing: the job folders get no config.txt (only Pextral.exe, run "
             "for the board of row 30, reads it); the run goes on without it");
    }
    takeFound();
    std::vector<std::string> needed = {in.processorPath, plotterPath};
    if (in.haldune && kinds.size() != 1) needed.push_back(in.haldunePath);
    if (in.boardRow == 30) {
        needed.push_back(pextral);
        needed.push_back(sorvelin);
    }
    for (const std::string& program : needed) {
        if (!pages::ProgramMissing(program)) continue;
        const std::string text = "The outside program " + program + " does not exist";
        result.missing.push_back(text);
        tell(text);
        result.programMissing = true;
    }

    if (self && hooks.setRangeH) hooks.setRangeH(true);
    bool controlsWritten = true;
    for (const SystemPairFolder& kind : kinds) {
        const std::string sub = platform::joinPath(j, kind.name);
        if (!pages::CopyProgramToStart(found, in.processorPath, platform::joinPath(sub, "Trevanik.exe"), false)) {
            programsCopied = false;
            break;
        }
        const std::string control = platform::joinPath(sub, "control.txt");
        if (const std::string lost = hooks.writeControl ? hooks.writeControl(control, kind.code) : "";
            !lost.empty()) {
            problem(lost);
            controlsWritten = false;
            break;
        }
    }
    if (self && hooks.setRangeH) hooks.setRangeH(false);
    takeFound();
    if (!controlsWritten || !programsCopied) {
        status("Status: Finished");
        return result;
    }
    if (stoppedHere()) return result;

    platform::BatchOptions inJob;
    inJob.workingFolder = j;
    result.noiseBatch = platform::joinPath(j, "Noise" + in.timeText + ".bat");
    if (const std::string notWritten =
            pages::WriteBatchFile(result.noiseBatch, MfgNoiseBatchText(j, subNames, in.base, in.rover, in.haldune));
        !notWritten.empty()) {
        problem(notWritten);
        status("Status: Finished");
        return result;
    }
    result.made = true;
    platform::ProcessHandle noiseRun = platform::StartBatchFile(result.noiseBatch, inJob);
    if (in.startPauseMs > 0) {
        // The pause waits while the programs run: a stop meanwhile is one
        // during a wait, and the wait below ends them.
        const pages::OutsideProgramWait waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(in.startPauseMs));
    }
    result.noiseStarted = noiseRun.started();
    if (!result.noiseStarted) {
        if (stoppedHere()) return result;  // a stop starts nothing: no program ran
        problem("Cannot start the batch file " + result.noiseBatch);
        status("Status: Finished");
        return result;
    }
    const int noiseStatus = pages::WaitFor(noiseRun);
    // Without a program the batch cannot start it: that is told as missing.
    // Programs that are there must start and end with 0.
    if (noiseStatus != 0 && !result.programMissing)
        problem(pages::ProgramEndText(result.noiseBatch, noiseStatus));
    if (stoppedHere()) return result;
    const auto baseSize = platform::fileSize(in.base);
    const auto roverSize = platform::fileSize(in.rover);
    if (!baseSize || !roverSize) {
        result.logsUnreadable = true;
        problem("Cannot read the log " + (!baseSize ? in.base : in.rover));
        return result;
    }
    result.plotBatch = platform::joinPath(j, "Vimbrel" + in.timeText + ".bat");
    if (const std::string notWritten =
            pages::WriteBatchFile(result.plotBatch, MfgPlotBatchText(in, j, SizeText(*baseSize), SizeText(*roverSize)));
        !notWritten.empty()) {
        problem(notWritten);
        status("Status: Finished");
        return result;
    }
    platform::ProcessHandle plotRun = platform::StartBatchFile(result.plotBatch, inJob);
    result.plotStarted = plotRun.started();
    if (!result.plotStarted) {
        if (stoppedHere()) return result;  // a stop starts nothing: no program ran
        problem("Cannot start the batch file " + result.plotBatch);
        status("Status: Finished");
        return result;
    }
    const int plotStatus = pages::WaitFor(plotRun);
    if (plotStatus != 0 && !result.programMissing)
        problem(pages::ProgramEndText(result.plotBatch, plotStatus));
    if (stoppedHere()) return result;
    result.cleanupBatch = platform::joinPath(j, "Del" + in.timeText + ".bat");
    // The clean-up visits the sub-folders last made first.
    const std::vector<std::string> cleanupOrder(subNames.rbegin(), subNames.rend());
    const std::string cleanupNotWritten = pages::WriteBatchFile(
        result.cleanupBatch, MfgCleanupBatchText(j, cleanupOrder, in.sbasIrnss, in.pathExt, in.deleteTxt, in.deleteFig));
    if (in.deleteTxt) platform::deleteFile(result.noiseBatch);
    if (in.deleteFig) platform::deleteFile(result.plotBatch);
    if (!cleanupNotWritten.empty()) {
        problem(cleanupNotWritten);
    } else {
        // A clean-up line the runner refuses or that fails is a loss.
        // Without a program there are no figures to clear, as told above.
        platform::ProcessHandle cleanup = platform::StartBatchFile(result.cleanupBatch, inJob);
        result.cleanupRun = cleanup.started();
        pages::RunStatus ended;
        pages::FinishRun(ended, "the clean-up batch file " + result.cleanupBatch, cleanup);
        if (!result.programMissing) found.Merge(ended);
        if (result.cleanupRun) platform::deleteFile(result.cleanupBatch);
        takeFound();
    }
    status("Status: Finished");
    return result;
}

std::string MfgVerdictLine(const std::string& name, const std::string& before, const std::string& last) {
    const char* verdict = before.find("NG") != std::string::npos && last.find("NG") != std::string::npos ? "NG"
                          : before.find("Yes") != std::string::npos && last.find("Yes") != std::string::npos
                              ? "Yes"
                              : "No";
    return "***********" + name + "," + verdict + ",**************\n";
}

namespace {

struct ResultFields {
    char field1[256] = {};
    char field2[256] = {};
    char field3[8] = {};
};

// The first three comma-ended fields of a line; false unless all three were read.
bool ReadFields(const std::string& line, ResultFields& f) {
    return std::sscanf(line.c_str(), "%255[^,],%255[^,],%7[^,],", f.field1, f.field2, f.field3) == 3;
}

}  // namespace

bool AppendMfgVerdict(const std::string& resultPath, const std::string& baseLog, const std::string& roverLog,
                      std::string* loss) {
    if (loss != nullptr) loss->clear();
    if (resultPath.empty() || baseLog.empty() || roverLog.empty()) return false;
    pages::TextModeLogLines file;
    if (!file.open(resultPath)) return false;
    // Lines as they are read, in pieces of at most 1023 characters: a longer
    // line counts as more than one, so the last two pieces are the last two
    // lines. A last line without a line end is not counted.
    std::vector<std::string> lines;
    char piece[1024];
    while (file.gets(piece, sizeof piece)) lines.emplace_back(piece);
    // The verdict is made of the whole file only: the last two lines of a
    // part of it are not the plotter's last two.
    if (const std::string lost = file.loss(resultPath); !lost.empty()) {
        if (loss != nullptr) *loss = lost;
        return false;
    }
    std::size_t count = lines.size();
    if (count > 0 && lines.back().back() != '\n') --count;
    if (count < 2) return false;
    ResultFields before;
    ResultFields last;
    if (!ReadFields(lines[count - 2], before) || roverLog.find(before.field2) == std::string::npos) return false;
    if (!ReadFields(lines[count - 1], last) || roverLog.find(last.field2) == std::string::npos) return false;
    std::FILE* out = platform::openFile(resultPath, "a");
    if (out == nullptr) return false;
    const std::string line = MfgVerdictLine(last.field2, before.field3, last.field3);
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace noise
