#include "app/pages/accuracy/static_process_run.h"

#include <cstdio>

#include "app/pages/accuracy/gga_converters.h"
#include "app/pages/accuracy/process_options.h"
#include "app/pages/accuracy/reference_positions.h"
#include "app/pages/common/batch_lines.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/log_reading.h"
#include "app/pages/common/outside_run.h"
#include "app/shell/file_util.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace accuracy {

namespace {



bool IsNmeaBoard(int boardType) {
    return boardType == kBoardTrimble || boardType == kBoardNema || boardType == kBoardGga;
}

}  // namespace

std::vector<std::string> OutputFolderNames(const std::vector<StaticLog>& logs) {
    std::vector<std::string> names;
    const auto taken = [&names](const std::string& name) {
        for (const std::string& n : names)
            if (n == name) return true;
        return false;
    };
    for (std::size_t i = 0; i < logs.size(); ++i) {
        std::string name = logs[i].name;
        if (taken(name)) {
            const std::string extension = platform::fileExtension(logs[i].path);
            if (extension.size() > 1) name = logs[i].name + "_" + extension.substr(1);
            for (int n = 2; taken(name); ++n) name = logs[i].name + "_" + std::to_string(n);
        }
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> ExtractionOptionWords(int processType) {
    std::vector<std::string> words;
    for (const std::string_view w : ProcessOptionWords(processType)) words.emplace_back(w);
    return words;
}

StaticRunResult RunStaticProcess(const StaticRunSettings& s, const StaticRunHooks& hooks, ExtractionState& state) {
    StaticRunResult result;
    const auto status = [&](const std::string& text) {
        result.message = text;
        if (hooks.status) hooks.status(text);
    };
    if (HoldsMarkedText(s.editLatitudeText)) {
        result.refused = true;
        result.message = "Please click transfer button, transfer the value to original";
        return result;
    }
    if (s.lastPath.empty() || s.logs.empty()) {
        result.refused = true;
        result.message = "Please Choose ASCII File Firstly!";
        return result;
    }
    status("Status:Processing");
    if (hooks.started) hooks.started();

    RunFolderInputs folderInputs;
    folderInputs.saveFolder = s.saveFolder;
    folderInputs.saveFolderEdit = s.saveFolderEdit;
    folderInputs.changePath = s.changePath;
    folderInputs.firstLogFolder = s.logs[0].folder;
    folderInputs.firstProcessType = s.logs[0].processType;
    folderInputs.timeText = s.timeText;
    folderInputs.ppp = s.ppp;
    result.runFolder = StaticRunFolder(folderInputs);
    if (s.changePath.empty() || !s.saveFolder.empty() || !s.saveFolderEdit.empty()) {
        // Named by the time text: a folder of this run's own, "_2", "_3", ...
        // after the name when a run of the same time text made it already.
        const std::string made = MakeOwnRunFolder(result.runFolder);
        if (made.empty()) {
            result.problems.push_back("Cannot create the folder " + result.runFolder);
        } else {
            result.runFolder = made;
        }
    } else if (!platform::folderExists(result.runFolder) && !platform::createFolder(result.runFolder)) {
        result.problems.push_back("Cannot create the folder " + result.runFolder);
    }
    const bool plotToolFound = !pages::ProgramMissing(s.plotToolPath);
    result.plotToolMissing = !plotToolFound;
    // The report template is not part of this program, like the plotting
    // program: without it no report is made, and nothing is lost.
    // A template that is there but is no regular file cannot be read: that
    // copy fails below and is a loss.
    const bool reportTemplateFound = platform::pathExists(s.reportTemplatePath);
    if ((s.reportWanted || s.batchMode) && reportTemplateFound) {
        bool copyStopped = false;
        const std::string loss = pages::CopyTemplateWhole("report template", s.reportTemplatePath,
                                                          platform::joinPath(result.runFolder, "Static_report.xlsx"),
                                                          true, copyStopped, hooks.stop);
        if (!loss.empty()) result.problems.push_back(loss);
    }

    const std::size_t n = s.logs.size();
    const std::vector<std::string> folderNames = OutputFolderNames(s.logs);
    const auto stopped = [&hooks] { return hooks.stop != nullptr && hooks.stop->load(); };
    result.logs.resize(n);
    for (std::size_t i = 0; i < n && !stopped(); ++i) {
        const StaticLog& log = s.logs[i];
        StaticLogRun& run = result.logs[i];
        // Only a regular file this program may read is a log: a folder, a
        // FIFO or a device is refused at once (opening or copying a FIFO
        // would block), and so is a log the system does not let it read,
        // which would leave its tables empty and be plotted all the same.
        run.readable = platform::checkFileToRead(log.path) == platform::FileToRead::Readable;
        run.outFolder = platform::joinPath(result.runFolder, folderNames[i]);
        if (!platform::folderExists(run.outFolder) && !platform::createFolder(run.outFolder)) {
            result.problems.push_back("Cannot create the folder " + run.outFolder);
        }
        const std::string realValuePath = platform::joinPath(run.outFolder, "realvalue.txt");
        if (!WriteRealValueFile(realValuePath, s.master, s.slave)) {
            result.problems.push_back("Cannot write " + realValuePath);
        }
        if (s.copyAscii || IsNmeaBoard(log.boardType)) {
            run.copyPath = platform::joinPath(run.outFolder, log.name + s.lastExtension);
            // The copy is read as every log is: a log not read whole as it
            // was opened leaves no copy, and nothing is made of it.
            if (run.readable && !platform::fileExists(run.copyPath)) {
                bool copyStopped = false;
                const std::string lost = pages::CopyLog(log.path, run.copyPath, hooks.stop, copyStopped);
                if (!lost.empty()) {
                    result.problems.push_back(lost);
                    run.incomplete = true;
                }
            }
        }
    }

    std::vector<platform::ProcessHandle> plots(n);
    for (std::size_t j = 0; j < n && !stopped(); ++j) {
        const StaticLog& log = s.logs[j];
        StaticLogRun& run = result.logs[j];
        if (!run.readable) {
            result.problems.push_back(pages::CannotReadLogText(log.path));
            continue;
        }
        // A log whose copy was not made is lost (named above): nothing is
        // made of it.
        if (run.incomplete) continue;
        if (log.boardType == kBoardTrimble || log.boardType == kBoardNema || log.boardType == kBoardGga) {
            std::string lost;
            const int converted = log.boardType == kBoardGga
                                      ? ConvertGgaToTxt(run.copyPath, s.nmeaCrcCheck, s.dayOfWeek, hooks.stop, &lost)
                                      : ConvertGgaZdaToTxt(run.copyPath, s.nmeaCrcCheck, hooks.stop, &lost);
            if (converted != 1 && !stopped()) {
                result.problems.push_back(!lost.empty() ? lost
                                                        : "Cannot convert the log " + run.copyPath + " into " +
                                                              GgaTablePath(run.copyPath));
                run.incomplete = true;
            }
        } else if (hooks.extract) {
            std::vector<std::string> words = {run.outFolder, "-i", s.copyAscii ? run.copyPath : log.path};
            for (auto& w : ExtractionOptionWords(log.processType)) words.push_back(std::move(w));
            for (const std::string& lost : hooks.extract(words, log.boardType)) {
                result.problems.push_back(lost);
                run.incomplete = true;
            }
        }
        state.NmeaDayState.Reset();
        if (stopped()) break;  // the log's tables are closed; no plot is started
        // The tables of a part of the log (not read whole) or an incomplete
        // set of them (a full disk) are not plotted, as those of a log that
        // could not be read are not: the loss is named above.
        if (run.incomplete) continue;
        run.plotBatchPath = platform::joinPath(run.outFolder, "RTKSPlot" + s.timeText + ".bat");
        PlotCommand cmd;
        cmd.outFolder = run.outFolder;
        cmd.plotToolPath = s.plotToolPath;
        cmd.boardType = log.boardType;
        cmd.processType = log.processType;
        cmd.reportPosition = s.reportWanted ? static_cast<int>(j) + 1 : 0;
        const std::string notWritten = pages::WriteBatchFile(run.plotBatchPath, PlotBatchText(cmd));
        const bool written = notWritten.empty();
        if (!written) result.problems.push_back(notWritten);
        // One plotting run at a time: the previous log's plot ran while this log was extracted.
        if (j > 0 && plots[j - 1].started()) result.logs[j - 1].plotStatus = pages::WaitFor(plots[j - 1]);
        if (written) plots[j] = platform::StartBatchFile(run.plotBatchPath);
        run.plotStarted = plots[j].started();
        if (written && !run.plotStarted) result.problems.push_back("Cannot start " + run.plotBatchPath);
    }
    if (stopped()) {
        result.stopped = true;
        result.problems.push_back("The run was stopped before every log was processed");
    }

    for (std::size_t j = 0; j < n && !result.stopped; ++j) {
        StaticLogRun& run = result.logs[j];
        if (plots[j].started()) run.plotStatus = pages::WaitFor(plots[j]);
        // Without the program the batch cannot start it: that is told as
        // missing below. A program that is there must run and end with 0.
        if (plots[j].started() && plotToolFound && run.plotStatus != 0) {
            result.problems.push_back(pages::ProgramEndText("The plotting program", run.plotStatus) + " in " +
                                      run.outFolder);
        }
        CleanupInputs in;
        in.outFolder = run.outFolder;
        in.logName = s.logs[j].name;
        in.copyExtension = s.lastExtension;
        in.copyAscii = s.copyAscii;
        in.deleteTxt = s.deleteTxt;
        in.deleteFig = s.deleteFig;
        const CleanupBatch batch = CleanupBatchFor(in);
        run.cleanupBatchPath = platform::joinPath(run.outFolder, "Del" + s.timeText + ".bat");
        if (const std::string notWritten = pages::WriteBatchFile(run.cleanupBatchPath, batch.text);
            !notWritten.empty()) {
            result.problems.push_back(notWritten);
            continue;
        }
        if (!batch.run) continue;
        if (batch.deletePlotBatch) platform::deleteFile(run.plotBatchPath);
        platform::ProcessHandle cleanup = platform::StartBatchFile(run.cleanupBatchPath);
        run.cleanupRun = cleanup.started();
        // A clean-up line the runner refuses or that fails is a loss; without
        // the plotting program there are no figures to clear, as told above.
        pages::RunStatus ended;
        pages::FinishRun(ended, "the clean-up batch file " + run.cleanupBatchPath, cleanup);
        if (plotToolFound)
            for (const std::string& text : ended.losses()) result.problems.push_back(text);
        if (run.cleanupRun) platform::deleteFile(run.cleanupBatchPath);
    }
    // The missing plotting program is told beside the losses, after them.
    if (!plotToolFound) result.notices.push_back("Plotting program not found: " + s.plotToolPath);
    if ((s.reportWanted || s.batchMode) && !reportTemplateFound)
        result.notices.push_back("Report template not found: " + s.reportTemplatePath);
    for (const auto& p : result.problems) std::fprintf(stderr, "%s\n", p.c_str());
    for (const auto& p : result.notices) std::fprintf(stderr, "%s\n", p.c_str());
    status("Status:Finished");
    return result;
}

}  // namespace accuracy
