/*
 * Runs a batch of noise jobs by writing Windows batch files and starting them. RunNoiseProcess
 * checks the input, makes a run folder with one folder per job, and copies in the programs and
 * control files. It then goes through three phases, each fed by the one before: noise batches,
 * plot batches, clean-up batches. The text builders above it only compose batch text, while the
 * run itself writes, starts and waits for the files. Progress, refusals and problems gather in one
 * NoiseRunResult, and a job that fails a step drops out of the later ones while the other jobs go
 * on.
 */
#include "app/pages/noise/noise_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/noise/noise_boards.h"
#include "app/shell/file_util.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"

namespace noise {

namespace {

std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf", value);
    return text;
}


}  // namespace

// A folder that already exists counts as success: the caller hears of it through tell and the job
// goes on. Only a failed creation goes to failed and returns false. In RunNoiseProcess tell merely
// shows a message, while failed also records a problem in the result.
bool MakeJobFolder(const std::string& path, const std::string& prefix,
                   const std::function<void(const std::string&)>& tell,
                   const std::function<void(const std::string&)>& failed) {
    if (platform::folderExists(path)) {
        tell(prefix + path + "is Failed!");
        return true;
    }
    if (platform::createFolder(path)) return true;
    failed(prefix + path + "is Failed!");
    return false;
}

namespace {

// A pause after a start waits while the started programs run: a stop
// meanwhile is one during a wait, and the waits that follow end them.
void Pause(int milliseconds) {
    // Zero or less returns before the wait object is made, so such a start is not counted as a
    // wait.
    if (milliseconds <= 0) return;
    const pages::OutsideProgramWait waiting;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

std::string DriveOf(const std::string& path) {
    CFileUtil util;
    return util.GetPathPart(CString(path), 1).str();
}

// The executable and control.txt are named without a folder, so the line works only from the
// subfolder that holds both; NoiseBatchText changes into it first. With self set, the one log
// follows -r and rover is ignored. Otherwise base follows -b and rover follows -r.
std::string ProcessorCommand(const std::string& exe, const std::string& base, const std::string& rover, bool self) {
    if (self) return pages::BatchLine(exe + " -c control.txt -r").Path(base);
    return pages::BatchLine(exe + " -c control.txt -b").Path(base).Text(" -r").Path(rover);
}

// One batch handles a job's subfolders one after another. For two subfolders the text is the
// drive, then cd, command and three moves for the first, a blank line, the same five lines for the
// second, and exit.
std::string NoiseBatchText(const NoiseBatchInput& in) {
    // The drive gets a line of its own because a plain cd in the Windows command shell does not
    // change the current drive.
    std::string text = DriveOf(in.jobFolder) + "\r\n";
    for (std::size_t i = 0; i < in.subFolders.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += pages::BatchCd(in.subFolders[i]) + "\r\n";
        text += in.command + "\r\n";
        // The moves lift the results from the subfolder into the job folder, which is the folder
        // the plot batch enters and hands to the plotter.
        text += "move ADR*.txt ..\r\n";
        text += "move PSR*.txt ..\r\n";
        text += "move pvt.txt ..\r\n";
    }
    text += "exit\r\n";
    return text;
}

// The arguments are positional, so their order and the fixed 1 between elevation and lock time
// must stay. With masks 15, 5 and 30 and job 2, the tail reads "15.00 1 5.00 30.00    2 ".
std::string NoisePlotBatchText(const std::string& jobFolder, const std::string& plotterExe,
                               const std::string& boardText, const std::string& elevText, const std::string& lockText,
                               const std::string& cn0Text, int jobNumber) {
    std::string text = DriveOf(jobFolder) + "\n";
    text += pages::BatchCd(jobFolder) + "\n";
    text += pages::BatchLine(plotterExe)
                .Path(jobFolder)
                .Path(boardText, "  ")
                .Text(" " + elevText + " 1 " + lockText + " " + cn0Text + "    " + std::to_string(jobNumber) + " ")
                .str() +
            "\n";
    text += "exit\n";
    return text;
}

// Builds the text from the flags and from which files exist at the time of the call, so it has to
// be called after the job's programs have ended. The sections share one running shell: each relies
// on the folder the one before left current.
std::string NoiseCleanupBatchText(const NoiseCleanupInput& in) {
    const std::string& j = in.jobFolder;
    const std::string d = DriveOf(j);
    // The job folder is quoted: a blank, "&" or "|" in its name is part of it.
    const std::string enter = d + "\n" + pages::BatchCd(j) + "\n";
    std::string text;
    // Remembers that an earlier section has already entered the job folder, so the figure section
    // does not enter it again.
    bool inJobFolder = false;
    if (in.sbasIrnss) {
        text += enter;
        // "del *" alone would name every file of the job folder: only a
        // pattern with an extension is written.
        if (!in.pathExt.empty()) text += "del *" + in.pathExt + "\n";
        inJobFolder = true;
    }
    if (!in.deleteTxt && !in.deleteFig) {
        // These steps use relative cd, so each "cd.." must pair with the cd before it. The section
        // leaves the shell in JPG, which is harmless to the figure section because the two never
        // appear together.
        text += enter + "cd GPSGAL\n" + "del Trevanik.exe\n" + "cd..\n" + "cd BD2GLO\n" + "del Trevanik.exe\n" +
                "cd..\n" + "\n" + "cd JPG\n" + "del *.fig\n";
    }
    // These three files survive "del *.txt": they are copied into JPG first, copied back
    // afterwards, and then the JPG copies are deleted.
    static const char* const kKept[3] = {"half_cycle.txt", "half_cycle_glo.txt", "big_psr_res.txt"};
    if (in.deleteTxt) {
        text += enter;
        inJobFolder = true;
        // Presence is noted once, before the delete line, so the restoring loop names exactly the
        // files that were saved. If only big_psr_res.txt exists, one copy out, one copy back and
        // one del are written.
        bool present[3] = {};
        for (int i = 0; i < 3; ++i) {
            present[i] = platform::fileExists(platform::joinPath(j, kKept[i]));
            if (present[i]) {
                text += pages::BatchCopy(platform::joinPath(j, kKept[i]),
                                         platform::joinPath(j, std::string("JPG/") + kKept[i])) +
                        "\n";
            }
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
    if (in.deleteFig) {
        if (!inJobFolder) text += enter;
        // This must come before the change into JPG, since it deletes the program by bare name
        // from the job folder. The kept-file copies above use full paths and leave the current
        // folder alone.
        text += "del Vimbrel.exe\n";
        text += d + "\n" + pages::BatchCd(j + "/JPG") + "\n";
        text += "del *.fig\n";
    }
    text += "exit\n";
    return text;
}

NoiseRunResult RunNoiseProcess(const NoiseRunInput& in, const NoiseRunHooks& hooks) {
    pages::RunUnderWay runUnderWay;  // its outside programs are waited for here
    NoiseRunResult result;
    // The latest status also becomes the result's message, so a run that gets past the checks ends
    // with "Status: Finished" there even when problems were recorded.
    const auto status = [&](const std::string& text) {
        result.message = text;
        if (hooks.status) hooks.status(text);
    };
    // Used as "return refuse(...)": it fills the result and hands back a copy. Refusals come
    // before hooks.started and before any folder is made, so a refused run leaves nothing on disk.
    const auto refuse = [&](const std::string& text) {
        result.refused = true;
        result.message = text;
        return result;
    };
    // A stopped run shows no message: the stop's reason is named once, and
    // the run names only what ran.
    const auto problem = [&](const std::string& text) {
        // The problem is recorded even after a stop; only the message to the user is held back.
        result.problems.push_back(text);
        if (hooks.message && !pages::RunsStopped()) hooks.message(text);
    };
    if (in.filePaths.empty() || in.filePaths[0].empty()) return refuse("Please Choose Binary File Firstly!");
    const auto refusePrn = [&](ReferencePrn prn, const char* text) {
        result.refusedPrn = prn;
        return refuse(text);
    };
    // A reference PRN of 0 skips its range check; this holds for all three systems.
    if (in.gpsRefPrn != 0 && (in.gpsRefPrn < 1 || in.gpsRefPrn > 32))
        return refusePrn(ReferencePrn::Gps, "Please Check GPS Ref PRN , 1~37");
    if (in.gloRefPrn != 0 && (in.gloRefPrn < 38 || in.gloRefPrn > 61))
        return refusePrn(ReferencePrn::Glonass, "Please Check GLONASS PRN, 38~69");
    if (in.bd2RefPrn != 0 && (in.bd2RefPrn < 161 || in.bd2RefPrn > 223))
        return refusePrn(ReferencePrn::Bd2, "Please Check BD2 Ref PRN, 161-223");

    const bool selfCommand = in.brR || in.rhR;
    result.processorExe = NoiseProcessorExe(in.noiseTypeRow, in.sbasIrnss, in.previousProcessorExe);
    result.processorPath = platform::joinPath(in.workFolder, "EXE/" + result.processorExe);
    result.plotterPath = platform::joinPath(in.workFolder, "EXE/" + in.plotterExe);
    result.boardText = NoiseBoardText(in.boardRow);
    result.checkIns = in.boardRow == 23;

    // A flat list of file indexes, two per job: base at 2k, rover at 2k + 1. The list 0, 1, 0, 2
    // gives two jobs, the second with file 0 as base and file 2 as rover.
    std::vector<int> members = in.pairMemberFile;
    std::vector<std::string> pairNames = in.pairNames;
    if (members.empty()) {
        if (!selfCommand) return refuse("Please Set DD Files Firstly!");
        result.selfMode = true;
        // Without pairs, each file name becomes a job of its own. The zeros only give the list its
        // length, so that jobCount comes out as the number of names; self mode never reads them as
        // indexes.
        members.assign(2 * in.fileNames.size(), 0);
        pairNames = in.fileNames;
    }
    const std::size_t jobCount = members.size() / 2;
    // Every log a job reads is named before anything is made when it cannot
    // be read (a name typed into the file dialog, a log moved away since, a
    // folder, a log this program may not read).
    std::vector<std::string> missing;
    std::string text;
    for (std::size_t m = 0; m < members.size(); ++m) {
        // In self mode entries 0 and 1 stand for file 0, entries 2 and 3 for file 1. A negative
        // index turns into a huge unsigned value here and is skipped by the bounds check that
        // follows.
        const std::size_t file = result.selfMode ? m / 2 : static_cast<std::size_t>(members[m]);
        if (file >= in.filePaths.size()) continue;
        const std::string& log = in.filePaths[file];
        // A log shared by several pairs is named once.
        if (std::find(missing.begin(), missing.end(), log) != missing.end()) continue;
        // Inside this loop the name problem is the reason text and hides the lambda of the same
        // name. Reasons are gathered over all logs so that one refusal lists them together.
        const std::string problem = pages::LogReadProblem(log);
        if (problem.empty()) continue;
        missing.push_back(log);
        text += "The log \"" + log + "\" " + problem + ".\n";
    }
    if (!missing.empty()) return refuse(text + "Nothing was run.");
    if (hooks.started) hooks.started();

    // The run folder: under the typed save folder, else beside the first log.
    // A run folder left by a production job goes under the save folder; with
    // no save folder it would land in the root folder, so the first log's
    // folder takes its place then.
    const std::string base = !in.runFolder.empty() && !in.saveFolder.empty() ? in.saveFolder
                             : !in.typedSaveFolder.empty()                  ? in.typedSaveFolder
                                                                            : platform::parentPath(in.filePaths[0]);
    result.runFolder = platform::joinPath(base, "Noise" + in.timeText);
    if (!platform::folderExists(result.runFolder) && !platform::createFolder(result.runFolder)) {
        problem("Create Folder" + result.runFolder + "is Failed!");
        status("Status: Finished");
        return result;
    }
    // What is copied and what the batch files end with reaches the problems.
    pages::RunStatus found;
    // Moves what has gathered in found into the result, then resets it so that the next call does
    // not report the same texts again. Missing programs go into both missing and problems.
    const auto takeFound = [&] {
        for (const std::string& text : found.losses()) problem(text);
        for (const std::string& text : found.missingTexts()) {
            result.missing.push_back(text);
            problem(text);
        }
        found = pages::RunStatus();
    };
    const auto programMissing = [&](const std::string& text) {
        result.missing.push_back(text);
        problem(text);
    };
    if (in.report) {
        pages::CopyTemplate(found, "report template", platform::joinPath(in.workFolder, "Config/Noise_report.xlsx"),
                            platform::joinPath(result.runFolder, "Noise_report.xlsx"));
        takeFound();
    }
    status("Status: Processing");
    const bool processorFound = !pages::ProgramMissing(result.processorPath);
    const bool plotterFound = !pages::ProgramMissing(result.plotterPath);
    if (!processorFound) programMissing("The noise processor " + result.processorPath + " does not exist");
    if (!plotterFound && !in.onlyTxt) programMissing("The noise plotter " + result.plotterPath + " does not exist");
    // A missing plotter does not count when only text output is wanted.
    result.programMissing = !processorFound || (!plotterFound && !in.onlyTxt);
    // Without a program its batch cannot start it: that is told as missing;
    // the programs that are there must start and end with 0.
    const auto finish = [&](const std::string& what, platform::ProcessHandle run) {
        // The outcome goes into its own status first, so it can be dropped when a program is
        // missing; the wait in FinishRun takes place either way.
        pages::RunStatus ended;
        pages::FinishRun(ended, what, std::move(run));
        if (!result.programMissing) found.Merge(ended);
        takeFound();
    };

    const std::vector<SystemPairFolder> kinds = NoiseJobFolders(in.boardRow);
    result.jobs.resize(jobCount);
    for (std::size_t k = 0; k < jobCount; ++k) {
        NoiseJobRun& job = result.jobs[k];
        job.name = k < pairNames.size() ? pairNames[k] : std::string();
        job.folder = platform::joinPath(result.runFolder, job.name);
        if (!result.selfMode) {
            const int b = members[2 * k], r = members[2 * k + 1];
            if (b >= 0 && static_cast<std::size_t>(b) < in.filePaths.size()) job.baseLog = in.filePaths[b];
            if (r >= 0 && static_cast<std::size_t>(r) < in.filePaths.size()) job.roverLog = in.filePaths[r];
        }
        // In self mode job k reads file k; past the end of the list the path stays empty.
        const std::string selfLog = k < in.filePaths.size() ? in.filePaths[k] : std::string();
        const auto tell = [&](const std::string& text) {
            if (hooks.message && !pages::RunsStopped()) hooks.message(text);
        };
        // An empty name is caught before the call, because joining it would not give the job a
        // folder of its own. The job folder comes first, as the subfolders are made inside it.
        bool ok = !job.name.empty() && MakeJobFolder(job.folder, "Create Folder", tell, problem);
        if (job.name.empty()) problem("Create Folder" + job.folder + "is Failed!");
        std::vector<std::string> subFolders;
        for (const SystemPairFolder& kind : kinds) {
            const std::string sub = platform::joinPath(job.folder, kind.name);
            // Pushed even after a failure, so subFolders[i] keeps matching kinds[i].
            subFolders.push_back(sub);
            if (ok) ok = MakeJobFolder(sub, "Create Folder", tell, problem);
        }
        // Nothing is written into a folder that could not be made.
        if (!ok) continue;
        // A program whose copy failed is not started: the job's batch is not made.
        ok = pages::CopyProgramToStart(found, result.plotterPath, platform::joinPath(job.folder, in.plotterExe), false);
        for (std::size_t i = 0; i < kinds.size() && ok; ++i) {
            if (!pages::CopyProgramToStart(found, result.processorPath,
                                           platform::joinPath(subFolders[i], result.processorExe), false)) {
                ok = false;
                break;
            }
            const std::string control = platform::joinPath(subFolders[i], "control.txt");
            // An empty string from the hook means success, and so does having no hook. Any other
            // text is the reason, and it takes the job out of the run.
            if (const std::string lost =
                    hooks.writeControl ? hooks.writeControl(control, kinds[i].code, static_cast<int>(k), job.roverLog)
                                       : "";
                !lost.empty()) {
                problem(lost);
                ok = false;
            }
        }
        // Done before the ok check so that copy losses of a failed job are reported too.
        takeFound();
        if (!ok) continue;
        NoiseBatchInput batch;
        batch.jobFolder = job.folder;
        batch.subFolders = subFolders;
        batch.command = selfCommand ? ProcessorCommand(result.processorExe, selfLog, "", true)
                                    : ProcessorCommand(result.processorExe, job.baseLog, job.roverLog, false);
        job.noiseBatch = platform::joinPath(job.folder, "Noise" + in.timeText + ".bat");
        if (const std::string notWritten = pages::WriteBatchFile(job.noiseBatch, NoiseBatchText(batch));
            !notWritten.empty()) {
            problem(notWritten);
            continue;
        }
        // Set only once folders, programs, control files and batch are all in place; the start
        // loop goes by this flag.
        job.made = true;
    }

    std::vector<platform::ProcessHandle> noiseRuns(jobCount);
    // Once the run is stopped nothing more is written or started: only what
    // ran is waited for (and so ended) and named.
    for (std::size_t k = 0; k < jobCount && !pages::RunsStopped(); ++k) {
        if (!result.jobs[k].made) continue;
        noiseRuns[k] = platform::StartBatchFile(result.jobs[k].noiseBatch);
        result.jobs[k].noiseStarted = noiseRuns[k].started();
        if (!noiseRuns[k].started() && !pages::RunsStopped())
            problem("Cannot start the batch file " + result.jobs[k].noiseBatch);
        Pause(in.startPauseMs);
    }
    const std::string elevText = Fixed2(in.elevationMask);
    const std::string lockText = Fixed2(in.lockTime);
    const std::string cn0Text = Fixed2(in.cn0Mask);
    std::vector<platform::ProcessHandle> plotRuns(jobCount);
    // Waits in job order and starts each job's plot as soon as its own noise batch has ended, so
    // plots can run while later noise batches are still being waited for.
    for (std::size_t k = 0; k < jobCount; ++k) {
        NoiseJobRun& job = result.jobs[k];
        if (!noiseRuns[k].started()) continue;
        finish("the batch file " + job.noiseBatch, noiseRuns[k]);
        // The stop may have come during the wait, so it is checked again before another file is
        // written.
        if (pages::RunsStopped()) continue;
        job.plotBatch = platform::joinPath(job.folder, "Vimbrel" + in.timeText + ".bat");
        if (const std::string notWritten =
                pages::WriteBatchFile(job.plotBatch, NoisePlotBatchText(job.folder, in.plotterExe, result.boardText,
                                                                        elevText, lockText, cn0Text,
                                                                        static_cast<int>(k) + 1));
            !notWritten.empty()) {
            problem(notWritten);
            continue;
        }
        // With onlyTxt the plot batch is left written but not started. The next loop then skips
        // the job, so it gets no clean-up either.
        if (!in.onlyTxt) {
            plotRuns[k] = platform::StartBatchFile(job.plotBatch);
            job.plotStarted = plotRuns[k].started();
            if (!job.plotStarted && !pages::RunsStopped()) problem("Cannot start the batch file " + job.plotBatch);
        }
    }
    for (std::size_t k = 0; k < jobCount; ++k) {
        NoiseJobRun& job = result.jobs[k];
        if (!plotRuns[k].started()) continue;
        finish("the batch file " + job.plotBatch, plotRuns[k]);
        if (pages::RunsStopped()) continue;
        NoiseCleanupInput cleanup;
        cleanup.jobFolder = job.folder;
        cleanup.sbasIrnss = in.sbasIrnss;
        cleanup.pathExt = in.pathExt;
        cleanup.deleteTxt = in.deleteTxt;
        cleanup.deleteFig = in.deleteFig;
        job.cleanupBatch = platform::joinPath(job.folder, "Del" + in.timeText + ".bat");
        if (const std::string notWritten = pages::WriteBatchFile(job.cleanupBatch, NoiseCleanupBatchText(cleanup));
            !notWritten.empty()) {
            problem(notWritten);
            continue;
        }
        job.cleanupWritten = true;
        // Both batches have been waited for by now, so their files are no longer needed by a
        // running shell.
        if (in.deleteTxt) platform::deleteFile(job.noiseBatch);
        if (in.deleteFig) platform::deleteFile(job.plotBatch);
        // With neither delete flag set, the clean-up batch stays in the job folder without being
        // run.
        if (!in.deleteTxt && !in.deleteFig) continue;
        platform::BatchOptions options;
        options.workingFolder = job.folder;
        platform::ProcessHandle run = platform::StartBatchFile(job.cleanupBatch, options);
        job.cleanupRun = run.started();
        // A clean-up line the runner refuses or that fails is a loss.
        finish("the clean-up batch file " + job.cleanupBatch, run);
        // Comes after finish has waited, because the command shell reads a batch file while it
        // runs it. A clean-up that did not start keeps its file.
        if (job.cleanupRun) platform::deleteFile(job.cleanupBatch);
    }
    status("Status: Finished");
    return result;
}

}  // namespace noise
