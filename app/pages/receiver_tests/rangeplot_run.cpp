#include "app/pages/receiver_tests/rangeplot_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/extraction/log_checks.h"
#include "app/extraction/text_reader.h"
#include "app/pages/common/batch_lines.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/log_reading.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/run_status.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/folder_tree.h"
#include "platform/base/paths.h"
#include "platform/base/whole_read.h"

namespace rangeplot {

namespace {

constexpr double kSecondsPerWeek = 604800.0;
constexpr std::uint64_t kMegabyte = 1048576;

struct FilterRow {
    int dataType;
    std::string_view prefix;
    LineKind kind;
    bool needsFine;  // the line must hold "FINE" anywhere
};
// Data type 0 is matched apart ("#RANGEA" not followed by "_").
constexpr FilterRow kLineFilters[] = {
    {kDataRangeH, "#RANGEHA", LineKind::Range, false},
    {kDataRangeH, "#RANGEA_1", LineKind::Range, false},
    {kDataBaseRange, "#BASERANGEA", LineKind::Range, false},
    {kDataObsvm, "#OBSVMA", LineKind::Obsvm, false},
    {kDataObsvmH, "#OBSVH", LineKind::Obsvm, false},
    {kDataBaseRange2, "#BASERANGE2A", LineKind::Range, false},
    {kDataBaseRange2, "#BASE2R", LineKind::Range, false},
    {kDataPtObsInfo, "#PTOBS", LineKind::PtObsInfo, true},
    {kDataSigInfo, "#SIGINF", LineKind::SigInfo, true},
};

bool Contains(std::string_view line, std::string_view word) {
    return memmem(line.data(), line.size(), word.data(), word.size()) != nullptr;
}

// Lines of a log as the C library's fgets gives them with a 65535-character
// buffer: up to and including the line feed, a longer line in pieces of
// 65534 characters. One fixed read buffer; the piece is copied, with a
// terminating zero, into the caller's line buffer. A read that fails ends
// the lines as the end of the log does: the file tells them apart.
class LogLineReader {
public:
    explicit LogLineReader(platform::WholeFileReader& file) : file_(file), buffer_(new char[kBufferSize]) {}

    // Length of the next piece (0 at the end of the log).
    std::size_t next(char* line) {
        for (;;) {
            const std::size_t available = end_ - begin_;
            const std::size_t window = std::min(available, kLinePiece);
            const char* start = buffer_.get() + begin_;
            const void* nl = std::memchr(start, '\n', window);
            std::size_t n = 0;
            if (nl != nullptr) {
                n = static_cast<std::size_t>(static_cast<const char*>(nl) - start) + 1;
            } else if (available >= kLinePiece || (eof_ && available > 0)) {
                n = window;
            } else if (!eof_) {
                refill();
                continue;
            } else {
                return 0;
            }
            std::memcpy(line, start, n);
            line[n] = '\0';
            begin_ += n;
            return n;
        }
    }

private:
    static constexpr std::size_t kBufferSize = 1 << 20;

    void refill() {
        const std::size_t keep = end_ - begin_;
        std::memmove(buffer_.get(), buffer_.get() + begin_, keep);
        begin_ = 0;
        end_ = keep;
        const std::size_t got = file_.read(buffer_.get() + end_, kBufferSize - end_);
        end_ += got;
        if (got == 0) eof_ = true;
    }

    platform::WholeFileReader& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
};

std::uint32_t ReadMask(const std::string& text) {
    unsigned mask = 0;
    if (textread::ScanText(text, "0x%x", &mask) != 1) return 0;
    return mask;
}

// The bytes of one run of the range reader: everything a pass needs and
// that is too large for the worker's stack.
struct PassState {
    char line[kLinePiece + 2] = {};
    SatObsRecord records[kSatelliteSlotCount];
    ObsPrnLists lists;
    SignalSlotCounts counts{};
    RangeObsStats stats;
    SatVisEpoch vis;
};

struct PassInput {
    std::string path;
    std::uint64_t size = 0;
    int dataType = 0;
    int boardClass = 0;
    std::uint32_t mask = 0;
    int boardType = 0;
};

// One pass over one log. Returns false when the log could not be opened or
// was not read whole (a read that failed, a change while it was read): the
// loss is among the problems, and the series of a part of it are not plotted.
bool RunPass(int pass, const PassInput& in, EpochClock& clock, PassState& st, RangeSeriesWriter& writer,
             const RangeRunHooks& hooks, RangeRunResult& result) {
    st.vis.Reset();
    int satelliteCount = 0;
    platform::WholeFileReader file;
    if (!file.open(in.path)) {
        result.problems.push_back(pages::CannotReadLogText(in.path));
        return false;
    }
    const int totalMb = static_cast<int>((in.size + kMegabyte / 2) / kMegabyte);
    long long lastStep = -1;
    std::uint64_t bytesRead = 0;
    double t = -1.0;
    LogLineReader reader(file);
    const char* const statusFormat = pass == 0 ? "status：Print SourceFile Range... total: %d M, cur: %lld M"
                                               : "status：Print RefFile Range... total: %d M, cur: %lld M";
    for (;;) {
        if (hooks.stop != nullptr && hooks.stop->load(std::memory_order_relaxed)) {
            result.stopped = true;
            break;
        }
        const std::size_t length = reader.next(st.line);
        if (length == 0) break;
        bytesRead += length;
        const std::string_view line(st.line, length);
        const LineKind kind = MatchRangeLine(in.dataType, line);
        if (kind == LineKind::None) {
            if (in.dataType == kDataPtObsInfo && Contains(line, "cn0 recorded")) break;
        } else if (kind == LineKind::PtObsInfo) {
            writer.WritePtObsInfo(st.line);
        } else if (CheckLogLineCrc(line)) {
            if (!Contains(line, "FINE") && !Contains(line, "EXACT") && !Contains(line, "COARSESTEERING")) continue;
            int week = 0;
            double seconds = 0.0;
            int read = 0;
            if (kind == LineKind::Range) {
                read = textread::ScanText(line, "%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%d,%lf", &week, &seconds);
            } else {
                int milliseconds = 0;
                read = textread::ScanText(line, "%*[^,],%*[^,],%*[^,],%*[^,],%d,%d", &week, &milliseconds);
                seconds = milliseconds / 1000.0;
            }
            // A header without its week and time gives no epoch.
            if (read != 2) continue;
            if (!clock.Observe(pass, week, seconds, t)) break;
            const std::size_t semicolon = line.find(';');
            if (semicolon == std::string_view::npos) continue;  // no observation count
            int n = 0;
            satelliteCount = 0;
            textread::ScanText(line.substr(semicolon), ";%d,%d", &n, &satelliteCount);
            if (satelliteCount < 0) satelliteCount = 0;
            int r = 0;
            if (n >= 1) {
                switch (kind) {
                    case LineKind::Range:
                        r = ParseRangeObs(st.line, t, n, satelliteCount, st.records, st.lists, st.counts, st.stats,
                                          in.boardClass, in.mask, in.boardType);
                        break;
                    case LineKind::Obsvm:
                        r = ParseObsvmObs(st.line, t, n, satelliteCount, st.records, st.lists, st.counts, st.stats,
                                          in.boardClass, in.mask, in.boardType);
                        break;
                    default:
                        // n satellite blocks; the result is n.
                        r = ParseSigInfo(st.line, t, n, st.records, st.lists, st.counts, st.stats, in.boardClass,
                                         in.mask);
                        break;
                }
            }
            writer.WriteEpochSummary(t, satelliteCount, st.lists, st.counts, st.stats, false, pass, r);
            writer.WriteSatelliteSeries(st.records, satelliteCount, false, st.vis, pass);
        }
        // Satellite visibility.
        if (line.substr(0, 8) == "#SATVISA" && Contains(line, "FINE") && CheckLogLineCrc(line)) {
            int week = 0;
            double seconds = 0.0;
            if (textread::ScanText(line, "%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%d,%lf", &week, &seconds) != 2) continue;
            clock.Visibility(week, seconds, t);
            st.vis.seconds = t;
            ParseSatVis(st.line, GetSatVisCount(st.line), st.vis.entries, t);
        }
        // Progress, every 5 MB.
        const long long step = static_cast<long long>(static_cast<double>(bytesRead) / kMegabyte / 5.0 + 0.5);
        if (step != lastStep) {
            lastStep = step;
            const int percent = ProgressPercent(bytesRead, in.size);
            char text[160];
            std::snprintf(text, sizeof text, statusFormat, totalMb, step * 5);
            if (hooks.status) hooks.status(text);
            if (hooks.progress) hooks.progress(percent);
        }
    }
    const std::string loss = result.stopped ? std::string() : pages::LogReadLoss(in.path, file.end(), file.error());
    writer.ClosePtObsInfo();
    file.close();
    writer.WriteEpochSummary(t, 0, st.lists, st.counts, st.stats, true, pass, 0);
    writer.WriteSatelliteSeries(st.records, 0, true, st.vis, pass);
    if (hooks.progress) hooks.progress(0);
    st.lists = ObsPrnLists{};
    st.counts.fill(0);
    st.stats = RangeObsStats{};
    st.vis.Reset();
    if (!loss.empty()) {
        result.problems.push_back(loss);
        return false;
    }
    return true;
}

// True when the folder holds a reference series, a regular file named
// "*.rf" in any case, as the plot batch's copy takes them.
bool HasReferenceSeries(const std::string& folder) {
    for (const platform::FolderEntry& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
        if (e.isFolder || e.name.size() < 4) continue;
        const std::string ext = e.name.substr(e.name.size() - 3);
        if ((ext == ".rf" || ext == ".RF" || ext == ".rF" || ext == ".Rf") &&
            platform::fileExists(platform::joinPath(folder, e.name)))
            return true;
    }
    return false;
}

// Texts that name a file of the staging folder name it where it was to go.
void NameAsInPlace(std::vector<std::string>& problems, std::size_t from, const std::string& staging,
                   const std::string& folder) {
    for (std::size_t i = from; i < problems.size(); ++i) {
        for (std::size_t at = problems[i].find(staging); at != std::string::npos;
             at = problems[i].find(staging, at + folder.size()))
            problems[i].replace(at, staging.size(), folder);
    }
}

}  // namespace

// A "ref" run's series are what a later compare takes from the reference
// folder: they are written into a folder of the run's own and put into the
// reference folder only when the log was read whole and every file was
// written, and every plotter of EXE/ there was copied, so a lost or stopped
// run leaves the reference folder as it was. A
// successful run replaces the files of its names there and keeps the others,
// as writing into the folder itself did; a program copy already there is
// kept. An existing reference folder holds the run's own folder itself
// (found through its links), so that only the reference folder must be
// writable and every file goes in by a rename on its file system; a missing
// one is made whole by one rename of the run's folder beside it.
void MakeReference(const RangeRunSettings& settings, const RangeEntry& entry, RangeSeriesWriter& writer,
                   const RangeRunHooks& hooks, RangeEntryOutcome& outcome, RangeRunResult& result) {
    const std::string folder = platform::withoutTrailingSeparator(settings.saveFolder);
    const bool existing = platform::folderExists(folder);
    std::string staging;
    if (existing) {
        const std::string inside = platform::folderThroughLinks(folder);
        std::string why;
        staging = platform::createFolderBeside(inside.empty() ? folder : inside, "." + platform::fileName(folder) + ".",
                                               &why);
        if (staging.empty()) {
            result.problems.push_back("cannot make a folder in " + folder + " for the series of " + entry.sourcePath +
                                      ": " + why);
            return;
        }
    } else {
        std::string parent = platform::parentPath(folder);
        if (parent.empty()) parent = ".";
        std::string why;
        staging = platform::createFolderBeside(parent, "." + platform::fileName(folder) + ".", &why);
        if (staging.empty()) {
            result.problems.push_back("cannot create the folder " + folder + ": " + why);
            return;
        }
    }
    const std::size_t firstProblem = result.problems.size();
    ProcessLogPair(settings, entry, platform::withTrailingSeparator(staging), writer, hooks, outcome, result);
    writer.Reset();
    if (hooks.stop != nullptr && hooks.stop->load(std::memory_order_relaxed)) result.stopped = true;
    NameAsInPlace(result.problems, firstProblem, staging, folder);
    // A plotter whose copy failed is a loss as a series not written is: the
    // program copies go in with the series, so nothing goes in.
    if (result.stopped || !outcome.read || !outcome.seriesWritten || !outcome.programsCopied) {
        result.problems.push_back("the series of " + entry.sourcePath + " were not put into " + folder +
                                  ", which holds what it held before");
    } else if (!existing && platform::moveFolderIntoPlace(staging, folder)) {
        return;  // the run's folder is the reference folder now
    } else if (const int error = errno; !existing && !platform::folderExists(folder)) {
        result.problems.push_back("cannot create the folder " + folder + ": " + platform::readErrorWords(error));
    } else {
        // (A reference folder made meanwhile takes the files as an existing
        // one does.) The move removes the run's folder itself: it may hold
        // an earlier series that a failed take back left there, named.
        std::string failure, left;
        const std::vector<std::string> kept(std::begin(kRangePlotters), std::end(kRangePlotters));
        bool heldAsBefore = true;
        if (!platform::moveFilesInto(staging, folder, kept, failure, heldAsBefore, &left))
            result.problems.push_back(failure + (heldAsBefore ? "; " + folder + " holds what it held before" : ""));
        // The series are in place: what could not be removed is a note, no loss.
        platform::noteLeftBehind(left);
        return;
    }
    if (!platform::deleteFolderTree(staging)) result.problems.push_back("cannot remove the folder " + staging);
}

int ProgressPercent(std::uint64_t bytesRead, std::uint64_t fileSize) {
    return fileSize > 0 ? static_cast<int>(bytesRead * 100 / fileSize) : 0;
}

int BoardClassOf(int boardType) {
    if (boardType == 0) return 0;
    if (boardType == 1) return 1;
    return 2;
}

LineKind MatchRangeLine(int dataType, std::string_view line) {
    if (dataType < 1 || dataType > 7) {
        if (line.substr(0, 7) == "#RANGEA" && (line.size() < 8 || line[7] != '_')) return LineKind::Range;
        return LineKind::None;
    }
    for (const FilterRow& row : kLineFilters) {
        if (row.dataType != dataType || line.substr(0, row.prefix.size()) != row.prefix) continue;
        if (row.needsFine && !Contains(line, "FINE")) continue;
        return row.kind;
    }
    return LineKind::None;
}

bool EpochClock::timeFor(int week, double seconds, double& t) const {
    if (base != 0) {
        t = seconds + (week - base) * kSecondsPerWeek;
    } else if (source != kWeekUnknown && reference == kWeekUnknown) {
        t = seconds + (week - source) * kSecondsPerWeek;
    } else if (reference != kWeekUnknown) {
        t = seconds + (week - reference) * kSecondsPerWeek;
    } else {
        return false;
    }
    return true;
}

bool EpochClock::Observe(int pass, int week, double seconds, double& t) {
    if (pass == 0 && source == kWeekUnknown && base == 0) {
        source = week;
        if (passes == 1) base = week;
    }
    if (pass == 1 && reference == kWeekUnknown && base == 0) reference = week;
    if (reference != kWeekUnknown && source != kWeekUnknown && reference != source) {
        base = std::min(reference, source);
        source = 0;
        reference = 0;
        return false;
    }
    timeFor(week, seconds, t);
    if (source == 0 && base != 0) source = kWeekUnknown;
    return true;
}

void EpochClock::Visibility(int week, double seconds, double& t) {
    timeFor(week, seconds, t);
    if (source == 0 && base != 0) source = kWeekUnknown;
}

const char* const kRangePlotters[4] = {"Skellard.exe", "Skellwyn.exe", "Marrowen.exe", "Questany.exe"};

const char* PlotterFor(int mode, int sourceDataType) {
    if (mode == kModeCompare) return "Skellwyn.exe";
    if (sourceDataType == kDataPtObsInfo) return "Marrowen.exe";
    if (sourceDataType == kDataSigInfo) return "Questany.exe";
    return "Skellard.exe";
}

std::string RangePlotBatchText(const PlotBatchInputs& in) {
    const std::size_t slash = in.outFolder.find('/');
    std::string text = (slash == std::string::npos ? in.outFolder : in.outFolder.substr(0, slash)) + "\r\n";
    text += pages::BatchCd(in.outFolder) + "\r\n";
    if (in.useRefFolder) text += "copy  ../../REF/*.rf\r\n";
    pages::BatchLine plot(PlotterFor(in.mode, in.sourceDataType));
    plot.Path(platform::withTrailingSeparator(in.outFolder));
    if (in.mode == kModeCompare) {
        plot.Path(in.sourceName, "  ").Path(in.refName).Text(" ");
    } else if (in.sourceDataType == kDataPtObsInfo) {
        plot.Text(" ");
    } else {
        plot.Text(std::string("  ") + (in.simplify ? "1" : "0"));
    }
    text += plot.str() + "\r\n";
    text += "exit\r\n";
    return text;
}

void ProcessLogPair(const RangeRunSettings& settings, const RangeEntry& entry, const std::string& outFolder,
                    RangeSeriesWriter& writer, const RangeRunHooks& hooks, RangeEntryOutcome& outcome,
                    RangeRunResult& result) {
    const bool compare = settings.mode == kModeCompare;
    PassInput inputs[2];
    inputs[0].path = entry.sourcePath;
    inputs[0].dataType = entry.sourceDataType >= 1 && entry.sourceDataType <= 7 ? entry.sourceDataType : 0;
    inputs[0].boardClass = BoardClassOf(entry.sourceBoardType);
    inputs[0].mask = ReadMask(entry.sourceMaskText);
    inputs[0].boardType = entry.sourceBoardType;
    inputs[1].path = entry.refPath;
    inputs[1].dataType = entry.refDataType >= 1 && entry.refDataType <= 5 ? entry.refDataType : 0;
    inputs[1].boardClass = BoardClassOf(entry.refBoardType);
    inputs[1].mask = ReadMask(entry.refMaskText);
    inputs[1].boardType = entry.refBoardType;
    for (PassInput& in : inputs) in.size = platform::fileSize(in.path).value_or(0);

    const std::string exeFolder = platform::joinPath(settings.workFolder, "EXE");
    pages::RunStatus copies;
    std::vector<std::string> notCopied;  // plotters whose copy failed: none of them is started
    for (const char* plotter : kRangePlotters) {
        if (!pages::CopyProgramToStart(copies, platform::joinPath(exeFolder, plotter),
                                       platform::joinPath(outFolder, plotter), false))
            notCopied.emplace_back(plotter);
    }
    for (const std::string& text : copies.losses()) result.problems.push_back(text);
    outcome.programsCopied = copies.losses().empty();

    EpochClock clock;
    clock.passes = compare ? (settings.useRefFolder ? 1 : 2) : 1;
    if (compare && entry.refPath.empty()) return;
    // The plot batch copies the reference series of an earlier "ref" run
    // ("copy ../../REF/*.rf"); without them there is nothing to compare with.
    if (compare && settings.useRefFolder) {
        const std::string refFolder = platform::joinPath(platform::parentPath(platform::parentPath(outFolder)), "REF");
        if (!HasReferenceSeries(refFolder)) {
            result.problems.push_back("no reference series (*.rf) in " + refFolder +
                                      ": a \"ref\" run makes them; nothing was compared in " + outFolder);
            return;
        }
    }

    writer.SetOutput(outFolder, settings.mode == kModeRef);
    auto state = std::make_unique<PassState>();
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (int pass = 0; pass < clock.passes; ++pass) {
            if (!RunPass(pass, inputs[pass], clock, *state, writer, hooks, result)) {
                for (const std::string& problem : writer.problems()) result.problems.push_back(problem);
                writer.ClearProblems();
                return;
            }
            if (result.stopped) break;
        }
        if (result.stopped || !clock.NeedsSecondSweep()) break;
    }
    const bool written = writer.problems().empty();
    for (const std::string& problem : writer.problems()) result.problems.push_back(problem);
    writer.ClearProblems();
    // Stopped: what was read is written out; nothing is plotted.
    if (result.stopped) return;
    outcome.read = true;
    outcome.seriesWritten = written;
    if (settings.mode == kModeRef) return;

    // The plot run.
    if (hooks.status) hooks.status("status：Plot Range ...");
    PlotBatchInputs batch;
    batch.mode = settings.mode;
    batch.sourceDataType = inputs[0].dataType;
    batch.useRefFolder = settings.useRefFolder;
    batch.simplify = settings.simplify;
    batch.outFolder = outFolder;
    batch.sourceName = entry.sourceName;
    batch.refName = entry.refName;
    outcome.batchPath = platform::joinPath(outFolder, "Skellard.bat");
    if (const std::string notWritten = pages::WriteBatchFile(outcome.batchPath, RangePlotBatchText(batch));
        !notWritten.empty()) {
        result.problems.push_back(notWritten);
        outcome.batchPath.clear();
        return;
    }
    const char* plotter = PlotterFor(settings.mode, inputs[0].dataType);
    // Missing only when neither the program nor an earlier copy of it is
    // there; one that is there but cannot be started fails its run below.
    if (pages::ProgramMissing(platform::joinPath(exeFolder, plotter)) &&
        pages::ProgramMissing(platform::joinPath(outFolder, plotter))) {
        result.plotterMissing = true;
        ++result.missingCount;
        result.problems.push_back(std::string("the range plotter ") + plotter + " is missing (" +
                                  platform::joinPath(exeFolder, plotter) + "): " + outFolder +
                                  " holds the series files but no plot");
        return;
    }
    // Its copy failed (named above): nothing is started from it.
    if (std::find(notCopied.begin(), notCopied.end(), plotter) != notCopied.end()) return;
    platform::ProcessHandle run = platform::StartBatchFile(outcome.batchPath);
    if (!run.started()) {
        result.problems.push_back("cannot start " + outcome.batchPath);
        return;
    }
    outcome.plotStarted = true;
    outcome.plotStatus = pages::WaitFor(run);
    if (outcome.plotStatus != 0) {
        result.problems.push_back(pages::ProgramEndText(std::string("the range plotter ") + plotter,
                                                        outcome.plotStatus) +
                                  " in " + outFolder);
    }
}

int RangeRunStatus(const RangeRunResult& result) {
    if (result.openFailed) return pages::kRunRefused;
    if (result.stopped) return pages::kRunLost;
    if (result.problems.size() > static_cast<std::size_t>(result.missingCount)) return pages::kRunLost;
    if (result.plotterMissing) return pages::kRunProgramMissing;
    return pages::kRunDone;
}

RangeRunResult RunRangePlot(const RangeRunSettings& settings, RangeSeriesWriter& writer, const RangeRunHooks& hooks) {
    RangeRunResult result;
    for (const RangeEntry& entry : settings.entries) {
        if (result.stopped) break;
        if (settings.mode == kModeCompare && entry.refPath.empty()) continue;
        RangeEntryOutcome outcome;
        if (settings.mode == kModeRef) {
            // The series go in once the log was read whole (MakeReference).
            outcome.outFolder = platform::withTrailingSeparator(settings.saveFolder);
        } else {
            const std::string leaf =
                settings.mode == kModeCompare ? entry.sourceName + "-" + entry.refName + "Compare" : entry.sourceName;
            outcome.outFolder = platform::joinPath(settings.saveFolder, leaf);
            if (!platform::createFolder(outcome.outFolder)) {
                if (hooks.message) hooks.message("Make DIR is Failed! Enter OK continue.");
                result.problems.push_back("cannot create the folder " + outcome.outFolder);
                result.entries.push_back(outcome);
                continue;
            }
        }
        bool opened = true;
        for (const std::string* path : {&entry.sourcePath, &entry.refPath}) {
            if (path == &entry.refPath && settings.mode != kModeCompare) break;
            // A folder opens for reading here but is no log.
            if (!pages::LogReadProblem(*path).empty()) {
                if (hooks.message) hooks.message("Open " + *path + " is Failed!");
                if (hooks.status) hooks.status("status:");
                result.problems.push_back(pages::CannotReadLogText(*path));
                opened = false;
                break;
            }
        }
        if (!opened) {
            result.openFailed = true;
            result.entries.push_back(outcome);
            break;
        }
        if (settings.mode == kModeRef) {
            MakeReference(settings, entry, writer, hooks, outcome, result);
        } else {
            ProcessLogPair(settings, entry, outcome.outFolder, writer, hooks, outcome, result);
            writer.Reset();
        }
        result.entries.push_back(outcome);
    }
    return result;
}

}  // namespace rangeplot
