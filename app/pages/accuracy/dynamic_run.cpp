/*
 * Turns the pairs picked on the page into prepared folders and Fenwarra runs. RunDynamicProcess
 * checks the counts, makes the run folder, then goes over the pairs twice: first for folders and
 * program copies, then for the time window, the batch file and the start. The tables at the top
 * hold both the rows a combo shows and the words DynamicBatchText puts on the command line, so a
 * stored row number links the two. A pair that fails a step loses its prepared flag and is passed
 * over from there on, while the others continue.
 */
#include "app/pages/accuracy/dynamic_run.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "app/pages/common/batch_lines.h"
#include "app/extraction/number_format.h"
#include "app/pages/accuracy/static_run_files.h"
#include "app/pages/common/outside_run.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace accuracy {

namespace {

struct ReferenceRow {
    const char* caption;  // the combo row
    const char* word;     // what it puts on Fenwarra's command line
};

// A pair stores the row's index, so inserting a row in the middle changes what stored numbers
// mean. Caption and word can differ: row 5 shows "Fixed-gga" and gives "gga ", row 6 shows
// "All-gga" and gives "sban ".
constexpr ReferenceRow kPositionRows[] = {
    {"auto", "auto "},          {"matchedpos", "matchedpos "}, {"rtkpos", "rtkpos "},
    {"bestpos", "bestpos "},    {"psrpos", "psrpos "},         {"Fixed-gga", "gga "},
    {"All-gga", "sban "},       {"Drpva", "drpva "},           {"ppppos", "ppppos "},
    {"INS", "INS "},            {"inspva", "inspva "},         {"inspvax", "inspvax "},
    {"inspvas", "inspvas "},    {"ksxt", "ksxt "},             {"BestPosNarrowInt", "BestPosNarrowInt "},
    {"none", "none "},
};
// Row numbers are not shared between the three tables: row 4 is "gnrmc" here, "psrpos" for
// positions and "rtkvel" for attitudes, so a number must be looked up with its own kind.
constexpr ReferenceRow kVelocityRows[] = {
    {"auto", "auto "},       {"bestvel", "bestvel "},   {"rtkvel", "rtkvel "},
    {"psrvel", "psrvel "},   {"gnrmc", "gnrmc "},       {"Drpva", "drpva "},
    {"inspva", "inspva "},   {"rtkdopplervel", "rtkdopplervel "},
    {"inspvax", "inspvax "}, {"inspvas", "inspvas "},   {"ksxt", "ksxt "},
    {"none", "none "},       {"Canspeed", "canspeed "},
};
constexpr ReferenceRow kAttitudeRows[] = {
    {"auto", "auto "},       {"inspva", "inspva "},   {"drpva", "drpva "},
    {"heading", "heading "}, {"rtkvel", "rtkvel "},   {"psrvel", "psrvel "},
    {"inspvax", "inspvax "}, {"inspvas", "inspvas "},
    {"none", "codeangle "},  // Fenwarra takes the attitude from the code angle then
};

template <std::size_t N>
constexpr std::array<const char*, N> Captions(const ReferenceRow (&rows)[N]) {
    std::array<const char*, N> captions{};
    for (std::size_t i = 0; i < N; ++i) captions[i] = rows[i].caption;
    return captions;
}
// These arrays have static storage, which lets DynamicReferenceRows return spans onto them.
constexpr auto kPositionCaptions = Captions(kPositionRows);
constexpr auto kVelocityCaptions = Captions(kVelocityRows);
constexpr auto kAttitudeCaptions = Captions(kAttitudeRows);

constexpr const char* kSourceTypeRows[] = {"Korvana", "Novatel", "Trimble", "Else"};
// Runs parallel to kSourceTypeRows and must keep its length and order. The reference types need no
// second array, because there "Else" is also the text shown.
constexpr const char* kSourceTypeTexts[] = {"Korvana", "Novatel", "Trimble", "Korvana"};
constexpr const char* kReferenceTypeRows[] = {"Novatel", "Trimble", "SiNan", "Else"};

std::span<const ReferenceRow> RowsOf(DynamicReference kind) {
    switch (kind) {
        case DynamicReference::Position: return kPositionRows;
        case DynamicReference::Velocity: return kVelocityRows;
        case DynamicReference::Attitude: return kAttitudeRows;
    }
    return kPositionRows;
}


}  // namespace

std::span<const char* const> DynamicReferenceRows(DynamicReference kind) {
    switch (kind) {
        case DynamicReference::Position: return kPositionCaptions;
        case DynamicReference::Velocity: return kVelocityCaptions;
        case DynamicReference::Attitude: return kAttitudeCaptions;
    }
    return kPositionCaptions;
}

const char* DynamicReferenceWord(DynamicReference kind, int row) {
    const std::span<const ReferenceRow> rows = RowsOf(kind);
    // Also covers -1, a combo with nothing selected. With the 16 position rows, 15 is the last
    // index taken and 16 gives "auto ".
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return "auto ";
    return rows[static_cast<std::size_t>(row)].word;
}

std::span<const char* const> DynamicSourceTypeRows() { return kSourceTypeRows; }
std::span<const char* const> DynamicReferenceTypeRows() { return kReferenceTypeRows; }

const char* DynamicSourceTypeText(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kSourceTypeTexts)) ? kSourceTypeTexts[type]
                                                                             : kSourceTypeTexts[0];
}

const char* DynamicReferenceTypeText(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kReferenceTypeRows)) ? kReferenceTypeRows[type]
                                                                               : kReferenceTypeRows[0];
}

std::string DurationText(int fromWeek, double fromSeconds, int toWeek, double toSeconds) {
    std::string text;
    // Week 2200 from 100.5 to 3600 seconds gives the lines "2200,100.500" and "2200,3600.000".
    AppendRow(text, "%d,%.3lf\n%d,%.3lf\n", fromWeek, fromSeconds, toWeek, toSeconds);
    return text;
}

std::string DynamicBatchText(const std::string& pairFolder, const DynamicPair& pair, int pairNumber) {
    pages::BatchLine command("Fenwarra.exe");
    // The reference log goes before the source log, the reverse of the pair's name. Each word
    // brings its own closing blank and the pair number a leading one.
    command.Path(pair.referencePath).Path(pair.sourcePath).Text(" ");
    command.Text(DynamicReferenceWord(DynamicReference::Position, pair.positionType));
    command.Text(DynamicReferenceWord(DynamicReference::Velocity, pair.velocityType));
    command.Text(DynamicReferenceWord(DynamicReference::Attitude, pair.attitudeType));
    // In cmd a plain cd does not change the current drive, so the drive line has to come first.
    std::string text = DriveLine(pairFolder) + "\n";
    text += pages::BatchCd(pairFolder) + "\n";
    text += command.Text(" " + std::to_string(pairNumber)).str() + "\n";
    text += pages::BatchCd(pairFolder) + "\n";
    text += "move *.fig ./FIG\n";
    text += "exit\n";
    return text;
}

std::string FolderFailedMessage(const std::string& folder) { return "Creat Folder" + folder + "is Failed!"; }

DynamicRunResult RunDynamicProcess(const DynamicRunSettings& s, const DynamicRunHooks& hooks) {
    DynamicRunResult result;
    // Keeps the latest status as the result's message, so a run past the refusals ends with
    // "Status: Finished" there even when no status hook is set.
    const auto status = [&](const std::string& text) {
        result.message = text;
        if (hooks.status) hooks.status(text);
    };
    const auto message = [&](const std::string& text) {
        result.problems.push_back(text);
        if (hooks.message) hooks.message(text);
    };
    const char* refusal = s.sourceCount <= 0      ? "Please Choose ASCII File Firstly!"
                          : s.referenceCount <= 0 ? "Please Choose Ref File Firstly!"
                          : s.pairPicks <= 0      ? "Please Set DD Files Firstly!"
                                                  : nullptr;
    if (refusal != nullptr) {
        // A refusal returns before any hook is called or anything is written; its text comes back
        // only in the result.
        result.refused = true;
        result.message = refusal;
        return result;
    }
    if (hooks.started) hooks.started();

    result.runFolder = !s.saveFolder.empty() ? s.saveFolder
                                             : platform::joinPath(s.firstSourceFolder, "RTKDynamic" + s.timeText);
    if (!platform::createFolder(result.runFolder)) {
        // Nothing can be written without the run folder.
        message(FolderFailedMessage(result.runFolder));
        status("Status: Finished");
        return result;
    }
    if (s.reportWanted) {
        pages::RunStatus copied;
        // A large template takes a while to copy: the run's stop ends the copy.
        pages::CopyTemplate(copied, "report template", s.reportTemplatePath,
                            platform::joinPath(result.runFolder, "Dynamic_report.xlsx"), true, hooks.stop);
        for (const std::string& text : copied.Texts()) result.problems.push_back(text);
    }
    status("Status: Processing");

    result.toolMissing = pages::ProgramMissing(s.toolPath);
    if (result.toolMissing) result.problems.push_back("Fenwarra.exe not found: " + s.toolPath);
    const bool companionMissing = pages::ProgramMissing(s.extractToolPath);
    if (companionMissing) result.problems.push_back("Molvane.exe not found: " + s.extractToolPath);

    // The answer is latched in result.stopped, so the second loop sees a stop met in the first.
    // Both loops test k < n before asking, so a stop that comes after the last pair was begun does
    // not mark the run as stopped.
    const auto stopped = [&] {
        if (hooks.stop != nullptr && hooks.stop->load(std::memory_order_relaxed)) result.stopped = true;
        return result.stopped;
    };
    const std::size_t n = std::min<std::size_t>(s.pairs.size(), kDynamicMaxPairs);
    // Sized once, before references into it are taken; growing it later could leave them dangling.
    // Entries that a stop keeps from being reached stay unprepared with status -1.
    result.pairs.resize(n);
    for (std::size_t k = 0; k < n && !stopped(); ++k) {
        DynamicPairRun& run = result.pairs[k];
        run.folder = platform::joinPath(result.runFolder, s.pairs[k].name);
        if (!platform::createFolder(run.folder)) {
            message(FolderFailedMessage(run.folder));
            continue;
        }
        // Set before the copies because a failed copy takes it back. A missing program is skipped
        // and leaves the flag alone.
        run.prepared = true;
        const struct {
            const std::string& from;
            bool missing;
        } tools[] = {{s.toolPath, result.toolMissing}, {s.extractToolPath, companionMissing}};
        for (const auto& tool : tools) {
            if (tool.missing) continue;
            const std::string copy = platform::joinPath(run.folder, platform::fileName(tool.from));
            // A copy already there is kept.
            pages::RunStatus copied;
            // Nothing is started from a copy that failed.
            if (!pages::CopyProgramToStart(copied, tool.from, copy, false)) run.prepared = false;
            for (const std::string& text : copied.losses()) result.problems.push_back(text);
        }
    }

    for (std::size_t k = 0; k < n && !stopped(); ++k) {
        DynamicPairRun& run = result.pairs[k];
        if (!run.prepared) continue;
        const std::string duration = platform::joinPath(run.folder, "duration.txt");
        std::FILE* f = platform::openFile(duration, "wb");
        const std::string window = DurationText(s.fromWeek, s.fromSeconds, s.toWeek, s.toSeconds);
        bool written = f != nullptr && std::fwrite(window.data(), 1, window.size(), f) == window.size();
        // fclose stands before written in the condition, so the file is closed after a short write
        // too, and an error that shows only when the buffer is flushed still counts.
        written = f != nullptr && std::fclose(f) == 0 && written;
        if (!written) {
            result.problems.push_back("Cannot write " + duration);
            run.prepared = false;
            continue;
        }
        run.batchPath = platform::joinPath(run.folder, "RTKDPlot" + s.timeText + ".bat");
        // The number is the place in s.pairs, not a count of started pairs: if pair 2 was passed
        // over, the third still gets 3. An empty answer means the batch file was written.
        if (const std::string notWritten = pages::WriteBatchFile(
                run.batchPath, DynamicBatchText(run.folder, s.pairs[k], static_cast<int>(k) + 1));
            !notWritten.empty()) {
            result.problems.push_back(notWritten);
            run.prepared = false;
            continue;
        }
        // Without Fenwarra the prepared files stay and nothing is started.
        if (result.toolMissing) continue;
        run.process = platform::StartBatchFile(run.batchPath);
        run.started = run.process.started();
        if (!run.started) result.problems.push_back("Cannot start " + run.batchPath);
        // Waiting inside the loop is what keeps report runs from overlapping; the loop below waits
        // only once all pairs have been started.
        if (s.reportWanted && run.started) run.status = pages::WaitFor(run.process);
    }
    if (!s.reportWanted) {
        for (DynamicPairRun& run : result.pairs)
            if (run.started) run.status = pages::WaitFor(run.process);
    }
    // Without Molvane the batch cannot start it: that is told as missing.
    for (const DynamicPairRun& run : result.pairs) {
        // A pair that was not started still has status -1, so started has to be tested as well.
        if (run.started && run.status != 0 && !companionMissing)
            result.problems.push_back(pages::ProgramEndText("Fenwarra.exe (" + run.batchPath + ")", run.status));
    }
    for (const std::string& p : result.problems) std::fprintf(stderr, "%s\n", p.c_str());
    status("Status: Finished");
    return result;
}

}  // namespace accuracy
