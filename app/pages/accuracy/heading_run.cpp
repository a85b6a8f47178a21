#include "app/pages/accuracy/heading_run.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/run_under_way.h"
#include "app/extraction/number_format.h"
#include "app/pages/accuracy/dynamic_run.h"
#include "app/pages/accuracy/static_run_files.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/run_status.h"
#include "app/shell/file_util.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace accuracy {

namespace {


// The whole printf text, however long (a height of -1e308 has 316 characters).
std::string PositionLine(const char* label, const StationPosition& p) {
    std::string line;
    AppendRow(line, "%s %.9lf %.9lf %.6lf\n", label, p.latitude, p.longitude, p.height);
    return line;
}

// Writes text in text mode (each "\n" as CR LF). False on failure.
bool WriteTextFile(const std::string& path, const std::string& text) { return WriteBatchFile(path, text); }

// One run of the page: the pieces both kinds share.
class HeadingRun {
public:
    HeadingRun(const HeadingRunSettings& s, const HeadingRunHooks& hooks, HeadingRunResult& result)
        : s_(s), hooks_(hooks), result_(result) {}

    void status(const std::string& text) {
        if (hooks_.status) hooks_.status(text);
    }
    void message(const std::string& text) {
        if (hooks_.message) hooks_.message(text);
    }
    void problem(const std::string& text) {
        outcome_.Lost(text);
        message(text);
    }
    void lost(const std::string& text) { outcome_.Lost(text); }
    std::string exe(const std::string& name) const {
        return platform::joinPath(s_.workingFolder, "EXE/" + name);
    }
    std::string config(const std::string& name) const {
        return platform::joinPath(s_.workingFolder, "Config/" + name);
    }

    // The output folder, made; false (told) when it cannot be made.
    bool makeOutputFolder() {
        result_.outputFolder = HeadingOutputFolder(s_);
        if (s_.outputFolder.empty()) {
            // Named by the time text: a folder of this run's own, "_2", "_3",
            // ... after the name when a run of the same time text made it already.
            const std::string made = MakeOwnRunFolder(result_.outputFolder);
            if (!made.empty()) {
                result_.outputFolder = made;
                return true;
            }
        } else if (platform::createFolder(result_.outputFolder)) {
            return true;
        }
        problem(FolderFailedMessage(result_.outputFolder));
        return false;
    }

    // A run folder with copies of Caskaro and Molvane; false when the folder
    // cannot be made or a program there could not be copied. One that exists
    // already is told and used.
    bool makeRunFolder(const std::string& folder) {
        const bool existed = platform::folderExists(folder);
        if (existed || !platform::createFolder(folder)) {
            message(FolderFailedMessage(folder));
            if (!existed) {
                lost(FolderFailedMessage(folder));
                return false;
            }
        }
        for (const char* name : {"Caskaro.exe", "Molvane.exe"}) {
            const std::string from = exe(name);
            const std::string copy = platform::joinPath(folder, name);
            // Missing ones are told once, by programsThere; a copy already there is kept.
            pages::RunStatus copied;
            const bool made = pages::CopyProgramToStart(copied, from, copy, false);
            for (const std::string& text : copied.losses()) lost(text);
            // Nothing is started from a copy that failed.
            if (!made) return false;
        }
        return true;
    }

    // Tells which of the programs is missing; true when all are there.
    bool programsThere(std::initializer_list<const char*> names) {
        bool all = true;
        for (const char* name : names) {
            if (!pages::ProgramMissing(exe(name))) continue;
            outcome_.Missing(std::string(name) + " not found: " + exe(name));
            all = false;
        }
        if (!all) result_.programMissing = true;
        return all;
    }

    // Copies a report template into the output folder. A template that is
    // not there is missing (it is not part of this program); one that is
    // there but cannot be copied is a loss.
    void copyReportTemplate(const std::string& from, const std::string& to) {
        if (!platform::pathExists(from)) {
            outcome_.Missing("Report template not found: " + from);
        } else {
            bool stopped = false;
            if (const std::string loss = pages::CopyTemplateWhole("report template", from, to, true, stopped);
                !loss.empty())
                lost(loss);
        }
    }

    // Writes, starts and waits for one batch file; its status, -1 when not
    // run. A program that is there must start and end with 0.
    int runBatch(const std::string& path, const std::string& text, bool start, const char* program) {
        result_.batchFiles.push_back(path);
        if (const std::string notWritten = pages::WriteBatchFile(path, text); !notWritten.empty()) {
            lost(notWritten);
            return -1;
        }
        if (!start) return -1;
        return pages::FinishRun(outcome_, std::string(program) + " (" + path + ")", platform::StartBatchFile(path));
    }

    // The run's last step, also after a stop: a stopped run ends the program
    // here (5, the reason), before its losses would be told as failures.
    void finish() {
        runUnderWay_.end();
        result_.problems = outcome_.Texts();
        result_.status = outcome_.Status();
        outcome_.Tell();
        status("Status: Finished");
    }

private:
    const HeadingRunSettings& s_;
    const HeadingRunHooks& hooks_;
    HeadingRunResult& result_;
    pages::RunStatus outcome_;
    // The whole run is under the stop rule, not only its waits for Caskaro
    // and Ruskell: a stop while run folders are made and programs copied
    // ends the run after the log it is at, and no program starts after it.
    pages::RunUnderWay runUnderWay_;
};

}  // namespace

bool IsHeadingNumber(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

std::string HeadingControlText(const StationPosition& base, const StationPosition& ant1, const StationPosition& ant2) {
    return "Tpye:BLH\n" + PositionLine("Base:", base) + PositionLine("Rover:", ant1) + PositionLine("Rover2:", ant2);
}

std::string HeadingStaticBatchText(const std::string& runFolder, const std::string& logPath,
                                   const std::string& trueHeading, int logNumber) {
    std::string text = DriveLine(runFolder);
    text += "\n" + pages::BatchCd(runFolder) + "\n";
    text += pages::BatchLine("Caskaro.exe static yes")
                .Path(logPath)
                .Path(platform::joinPath(runFolder, "HeadingControl.txt"))
                .Text("   " + trueHeading + "  " + std::to_string(logNumber) + "  ")
                .str() +
            "\n";
    text += "exit\n";
    return text;
}

std::string HeadingDynamicBatchText(const std::string& runFolder, const std::string& referencePath,
                                    const std::string& sourcePath, const std::string& sourceKind,
                                    const std::string& referenceKind) {
    std::string text = DriveLine(runFolder);
    text += "\n" + pages::BatchCd(runFolder) + " \n";
    text += pages::BatchLine("Caskaro.exe dynamic yes")
                .Path(referencePath)
                .Path(sourcePath)
                .Text(" " + sourceKind + "  " + referenceKind)
                .str() +
            "\n";
    text += pages::BatchCd(runFolder) + "\n";
    text += "exit\n";
    return text;
}

std::string RuskellBatchText(const std::string& outputFolder) {
    std::string text = DriveLine(outputFolder);
    text += "\n" + pages::BatchCd(outputFolder) + "\n";
    text += pages::BatchLine("Ruskell.exe Heading")
                .Path(platform::joinPath(outputFolder, "HeadingReport.xlsx"))
                .Path(platform::joinPath(outputFolder, "DirlistFile.txt"))
                .str();
    return text;
}

std::vector<std::string> HeadingRunFolderNames(const std::vector<HeadingLog>& logs) {
    std::vector<std::string> names;
    const auto taken = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const HeadingLog& log : logs) {
        std::string name = log.name;
        for (int n = 2; taken(name); ++n) name = log.name + "_" + std::to_string(n);
        names.push_back(name);
    }
    return names;
}

std::string HeadingOutputFolder(const HeadingRunSettings& s) {
    if (!s.outputFolder.empty()) return s.outputFolder;
    return platform::joinPath(s.firstSourceFolder, "Heading" + s.timeText);
}

HeadingRunResult RunHeadingStatic(const HeadingRunSettings& s, const HeadingRunHooks& hooks) {
    HeadingRunResult result;
    if (s.logs.empty()) {
        result.refused = true;
        result.message = "Please Choose ASCII File Firstly!";
        return result;
    }
    // The text goes into a batch line and a control file: a number only.
    if (!IsHeadingNumber(s.trueHeading)) {
        result.refused = true;
        result.trueHeadingRefused = true;
        result.message = "The true heading must be a number of degrees, not \"" + s.trueHeading + "\"";
        return result;
    }
    if (hooks.started) hooks.started();
    HeadingRun run(s, hooks, result);
    run.status("Status: Processing");
    if (!run.makeOutputFolder()) {
        run.finish();
        return result;
    }
    run.copyReportTemplate(run.config("Heading_report.xlsx"),
                           platform::joinPath(result.outputFolder, "Heading_report.xlsx"));
    const bool caskaro = run.programsThere({"Caskaro.exe"});
    run.programsThere({"Molvane.exe"});

    const std::size_t n = std::min<std::size_t>(s.logs.size(), kHeadingMaxRuns);
    // The page refuses more logs than it runs; a log past them is lost.
    for (std::size_t i = n; i < s.logs.size(); ++i) run.lost("Not run (more than 32 logs): " + s.logs[i].path);
    const std::vector<std::string> names = HeadingRunFolderNames(s.logs);
    for (std::size_t i = 0; i < n && !pages::RunsStopped(); ++i) {
        const std::string folder = platform::joinPath(result.outputFolder, names[i]);
        result.runFolders.push_back(folder);
        result.statuses.push_back(-1);
        if (!run.makeRunFolder(folder) || pages::RunsStopped()) continue;
        const std::string control = platform::joinPath(folder, "HeadingControl.txt");
        if (!WriteTextFile(control, HeadingControlText(s.base, s.ant1, s.ant2))) {
            run.lost("Cannot write " + control);
            continue;
        }
        const std::string batch = platform::joinPath(folder, "Plot" + s.timeText + ".bat");
        result.statuses.back() = run.runBatch(
            batch, HeadingStaticBatchText(folder, s.logs[i].path, s.trueHeading, static_cast<int>(i) + 1), caskaro,
            "Caskaro.exe");
    }
    run.finish();
    return result;
}

HeadingRunResult RunHeadingDynamic(const HeadingRunSettings& s, const HeadingRunHooks& hooks) {
    HeadingRunResult result;
    const char* refusal = s.sourceCount <= 0      ? "Please Choose ASCII File Firstly!"
                          : s.referenceCount <= 0 ? "Please Choose Ref File Firstly!"
                          : s.pickCount <= 0      ? "Please Set DD Files Firstly!"
                                                  : nullptr;
    if (refusal != nullptr) {
        result.refused = true;
        result.message = refusal;
        return result;
    }
    if (hooks.started) hooks.started();
    HeadingRun run(s, hooks, result);
    run.status("Status: Processing");
    if (!run.makeOutputFolder()) {
        run.finish();
        return result;
    }
    const std::string out = result.outputFolder;
    const std::string dirList = platform::joinPath(out, "DirlistFile.txt");
    std::FILE* list = nullptr;
    bool report = s.reportWanted;
    bool ruskellCopied = true;  // a failed copy of the report program starts no report
    if (report) {
        run.copyReportTemplate(run.config("HeadingReport.xlsx"), platform::joinPath(out, "HeadingReport.xlsx"));
        const std::string ruskell = run.exe("Ruskell.exe");
        pages::RunStatus copied;
        ruskellCopied = pages::CopyProgramToStart(copied, ruskell, platform::joinPath(out, "Ruskell.exe"), false);
        for (const std::string& text : copied.losses()) run.lost(text);
        list = platform::openFile(dirList, "w");
        if (list == nullptr) {
            run.message("Error occur when generating report,clock ok to continue without report!");
            run.lost("Cannot write " + dirList + "; no report was made");
            report = false;
        }
    }
    const bool caskaro = run.programsThere({"Caskaro.exe"});
    run.programsThere({"Molvane.exe"});
    const bool ruskell = report && run.programsThere({"Ruskell.exe"}) && ruskellCopied;

    const std::size_t n = std::min<std::size_t>(s.pairs.size(), kHeadingMaxRuns);
    std::vector<bool> prepared;
    for (std::size_t j = 0; j < n && !pages::RunsStopped(); ++j) {
        const std::string folder = platform::joinPath(out, s.pairs[j].name);
        result.runFolders.push_back(folder);
        prepared.push_back(run.makeRunFolder(folder));
        if (list != nullptr) std::fprintf(list, "%s\n", folder.c_str());
    }
    if (list != nullptr && std::fclose(list) != 0) run.lost("Cannot write " + dirList);

    for (std::size_t j = 0; j < prepared.size() && !pages::RunsStopped(); ++j) {
        result.statuses.push_back(-1);
        if (!prepared[j]) continue;
        const HeadingPair& pair = s.pairs[j];
        const std::string folder = result.runFolders[j];
        result.statuses.back() = run.runBatch(
            platform::joinPath(folder, "Plot" + s.timeText + ".bat"),
            HeadingDynamicBatchText(folder, pair.referencePath, pair.sourcePath, s.sourceKind, s.referenceKind),
            caskaro, "Caskaro.exe");
    }
    // A stopped run makes no report of the pairs it did not run.
    if (report && !pages::RunsStopped()) {
        const std::string batch = platform::joinPath(out, "Ruskell.bat");
        run.runBatch(batch, RuskellBatchText(out), ruskell, "Ruskell.exe");
        // Without the report program its inputs stay for a later try.
        if (ruskell) {
            platform::deleteFile(dirList);
            platform::deleteFile(batch);
            platform::deleteFile(platform::joinPath(out, "Ruskell.exe"));
        }
    }
    run.finish();
    return result;
}

}  // namespace accuracy
