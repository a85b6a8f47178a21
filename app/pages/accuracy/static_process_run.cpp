#include "app/pages/accuracy/static_process_run.h"

#include <cstdio>
#include <cstdlib>

#include "app/pages/accuracy/gga_converters.h"
#include "app/pages/accuracy/process_options.h"
#include "app/pages/accuracy/reference_positions.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace accuracy {

namespace {



bool IsNmeaBoard(int boardType) {
    return boardType == kBoardTrimble || boardType == kBoardNema || boardType == kBoardGga;
}

}  // namespace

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
    if (!platform::folderExists(result.runFolder) && !platform::createFolder(result.runFolder)) {
        result.problems.push_back("Cannot create the folder " + result.runFolder);
    }
    const bool plotToolFound = platform::fileExists(s.plotToolPath);
    result.plotToolMissing = !plotToolFound;
    if (!plotToolFound) result.problems.push_back("Plotting program not found: " + s.plotToolPath);
    if (s.reportWanted || s.batchMode) {
        if (!platform::copyFile(s.reportTemplatePath, platform::joinPath(result.runFolder, "Static_report.xlsx"), true)) {
            result.problems.push_back("Cannot copy the report template " + s.reportTemplatePath);
        }
    }

    const std::size_t n = s.logs.size();
    result.logs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const StaticLog& log = s.logs[i];
        StaticLogRun& run = result.logs[i];
        run.outFolder = platform::joinPath(result.runFolder, log.name);
        if (!platform::folderExists(run.outFolder) && !platform::createFolder(run.outFolder)) {
            result.problems.push_back("Cannot create the folder " + run.outFolder);
        }
        WriteRealValueFile(platform::joinPath(run.outFolder, "realvalue.txt"), s.master, s.slave);
        if (s.copyAscii || IsNmeaBoard(log.boardType)) {
            run.copyPath = platform::joinPath(run.outFolder, log.name + s.lastExtension);
            if (!platform::fileExists(run.copyPath)) platform::copyFile(log.path, run.copyPath, false);
        }
    }

    std::vector<platform::ProcessHandle> plots(n);
    for (std::size_t j = 0; j < n; ++j) {
        const StaticLog& log = s.logs[j];
        StaticLogRun& run = result.logs[j];
        std::FILE* probe = platform::openFile(log.path, "rb");
        if (probe == nullptr) {
            result.problems.push_back("Cannot read the log " + log.path);
            continue;
        }
        std::fclose(probe);
        run.readable = true;
        if (log.boardType == kBoardTrimble || log.boardType == kBoardNema) {
            ConvertGgaZdaToTxt(run.copyPath, s.nmeaCrcCheck);
        } else if (log.boardType == kBoardGga) {
            ConvertGgaToTxt(run.copyPath, s.nmeaCrcCheck, std::atoi(s.dayOfWeekText.c_str()));
        } else if (hooks.extract) {
            std::vector<std::string> words = {run.outFolder, "-i", s.copyAscii ? run.copyPath : log.path};
            for (auto& w : ExtractionOptionWords(log.processType)) words.push_back(std::move(w));
            hooks.extract(words, log.boardType);
        }
        state.NmeaDayState.Reset();
        run.plotBatchPath = platform::joinPath(run.outFolder, "RTKSPlot" + s.timeText + ".bat");
        PlotCommand cmd;
        cmd.outFolder = run.outFolder;
        cmd.plotToolPath = s.plotToolPath;
        cmd.boardType = log.boardType;
        cmd.processType = log.processType;
        cmd.reportPosition = s.reportWanted ? static_cast<int>(j) + 1 : 0;
        const bool written = WriteBatchFile(run.plotBatchPath, PlotBatchText(cmd));
        // One plotting run at a time: the previous log's plot ran while this log was extracted.
        if (j > 0 && plots[j - 1].started()) result.logs[j - 1].plotStatus = plots[j - 1].wait();
        if (written) plots[j] = platform::StartBatchFile(run.plotBatchPath);
        run.plotStarted = plots[j].started();
    }

    for (std::size_t j = 0; j < n; ++j) {
        StaticLogRun& run = result.logs[j];
        if (plots[j].started()) run.plotStatus = plots[j].wait();
        CleanupInputs in;
        in.outFolder = run.outFolder;
        in.logName = s.logs[j].name;
        in.copyExtension = s.lastExtension;
        in.copyAscii = s.copyAscii;
        in.deleteTxt = s.deleteTxt;
        in.deleteFig = s.deleteFig;
        const CleanupBatch batch = CleanupBatchFor(in);
        run.cleanupBatchPath = platform::joinPath(run.outFolder, "Del" + s.timeText + ".bat");
        if (!WriteBatchFile(run.cleanupBatchPath, batch.text) || !batch.run) continue;
        if (batch.deletePlotBatch) platform::deleteFile(run.plotBatchPath);
        platform::ProcessHandle cleanup = platform::StartBatchFile(run.cleanupBatchPath);
        if (cleanup.started()) {
            cleanup.wait();
            run.cleanupRun = true;
            platform::deleteFile(run.cleanupBatchPath);
        }
    }
    for (const auto& p : result.problems) std::fprintf(stderr, "%s\n", p.c_str());
    status(plotToolFound ? "Status:Finished" : "Status:Finished, plotting program not found");
    return result;
}

}  // namespace accuracy
