#include "app/pages/continuity/continuity_run.h"

#include <cstdio>
#include <set>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/log_reading.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/run_status.h"
#include "app/shell/file_util.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace continuity {

std::string ContinuityBatchText(const std::string& folder) {
    CFileUtil util;
    const std::string drive = util.GetPathPart(CString(folder), 1).str();
    return drive + "\n" + pages::BatchCd(folder) + "\n" + pages::BatchLine(kToolName).Path(folder).str() + "\n \r\n " +
           "exit\n";
}

std::vector<std::string> LogOutputFolders(const std::string& outputRoot, const std::vector<ContinuityLog>& logs) {
    std::vector<std::string> folders;
    std::set<std::string> used;
    for (const ContinuityLog& log : logs) {
        std::string name = log.name;
        for (int n = 2; used.count(name) != 0; ++n) name = log.name + "_" + std::to_string(n);
        used.insert(name);
        folders.push_back(platform::joinPath(outputRoot, name));
    }
    return folders;
}

ContinuityRunResult RunContinuity(const ContinuityRunSettings& s, const ContinuityRunHooks& hooks) {
    ContinuityRunResult result;
    if (s.logs.empty()) {
        result.refused = true;
        result.message = "Please choose ascii file firstly!";
        return result;
    }
    if (s.lines.mask.empty()) {
        result.refused = true;
        result.message = "Please choose LogType !";
        return result;
    }
    if (hooks.status) hooks.status("Status:Processing...");
    if (hooks.started) hooks.started();

    pages::RunStatus outcome;
    result.outputRoot = s.outputRoot;
    if (result.outputRoot.empty()) {
        // A folder of this run's own: a run started in the same folder with
        // the same time text gets "_2", "_3", ... after the name.
        const std::string wanted = platform::joinPath(s.logs[0].folder, "Continue" + s.timeText);
        result.outputRoot = MakeOwnRunFolder(wanted);
        if (result.outputRoot.empty()) {
            result.outputRoot = wanted;
            outcome.Lost("Cannot create the folder " + wanted);
        }
    } else if (!platform::folderExists(result.outputRoot) && !platform::createFolder(result.outputRoot)) {
        outcome.Lost("Cannot create the folder " + result.outputRoot);
    }
    result.toolMissing = pages::ProgramMissing(s.toolPath);
    if (result.toolMissing) outcome.Missing("Continuity tool not found: " + s.toolPath);

    const std::vector<std::string> folders = LogOutputFolders(result.outputRoot, s.logs);
    std::vector<platform::ProcessHandle> tools(s.logs.size());
    result.logs.resize(s.logs.size());
    LineTimeRecord carried;  // the line record lives from log to log
    LogLineReader reader(s.sizes);
    reader.setStop(hooks.stop);
    const auto stopped = [&hooks] { return hooks.stop != nullptr && hooks.stop->load(); };
    for (std::size_t i = 0; i < s.logs.size() && !stopped(); ++i) {
        const ContinuityLog& log = s.logs[i];
        ContinuityLogRun& run = result.logs[i];
        run.outFolder = folders[i];
        if (!platform::folderExists(run.outFolder) && !platform::createFolder(run.outFolder))
            outcome.Lost("Cannot create the folder " + run.outFolder);
        {
            TimeFileSet files;
            files.Open(run.outFolder, s.lines.mask, s.ticked);
            LogTimeWriter writer(files, s.lines);
            writer.record = carried;
            writer.ResetRmcDay();
            writer.ResetGgaDay();
            run.readResult = reader.ReadLogFile(log.path, [&writer](const char* line, int length) {
                writer.ProcessLine(line, length);
            });
            carried = writer.record;
            files.Close();
            for (const std::string& path : files.notWritten()) outcome.Lost("Cannot write the time file " + path);
        }
        if (run.readResult == kCannotOpen) outcome.Lost(pages::CannotReadLogText(log.path));
        if (run.readResult == kReadFailed) outcome.Lost(pages::CannotReadAllText(log.path, reader.readError()));
        if (run.readResult == kReadChanged) outcome.Lost(pages::LogChangedText(log.path));
        if (stopped()) break;  // the log's files are closed; its tool is not started
        // A log that could not be opened left nothing for the tool to look at;
        // one not read whole (a read that failed, a change under the reader)
        // left time files of a part of it, which no tool looks at as if they
        // were the log's.
        if (run.readResult == kCannotOpen || run.readResult == kReadFailed || run.readResult == kReadChanged) continue;

        // A copy already in the folder is kept; a copy that failed starts nothing.
        if (!pages::CopyProgramToStart(outcome, s.toolPath, platform::joinPath(run.outFolder, kToolName), false))
            continue;
        run.batchPath = platform::joinPath(run.outFolder, "Plot" + s.timeText + ".bat");
        run.secondBatchPath = platform::joinPath(run.outFolder, "Plot" + s.timeText + "2.bat");
        const std::string notWritten = pages::WriteBatchFile(run.batchPath, ContinuityBatchText(run.outFolder));
        run.batchWritten = notWritten.empty();
        if (!run.batchWritten) {
            outcome.Lost(notWritten);
            continue;
        }
        tools[i] = platform::StartBatchFile(run.batchPath);
        run.toolStarted = tools[i].started();
        if (!run.toolStarted) outcome.Lost("Cannot start " + run.batchPath);
    }
    // A tool still running when the run is stopped is ended by its wait.
    for (std::size_t i = 0; i < tools.size(); ++i) {
        if (!tools[i].started()) continue;
        ContinuityLogRun& run = result.logs[i];
        run.toolStatus = pages::WaitFor(tools[i]);
        if (run.toolStatus != 0 && !result.toolMissing && !stopped()) {
            outcome.Lost(pages::ProgramEndText("The continuity tool", run.toolStatus) + " on " + run.outFolder);
        }
    }
    if (stopped()) {
        result.stopped = true;
        outcome.Lost("The run was stopped before its end");
    }
    result.problems = outcome.Texts();
    result.status = outcome.Status();
    outcome.Tell();
    return result;
}

}  // namespace continuity
