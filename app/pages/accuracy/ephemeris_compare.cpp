#include "app/pages/accuracy/ephemeris_compare.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string_view>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/log_reading.h"
#include "app/pages/common/outside_run.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/whole_read.h"

namespace accuracy {

namespace {

// One compared field of a listing line: its column and whether it is read as
// an integer (atoi) rather than a real (atof).
struct ComparedField {
    int column;
    bool integer;
};

struct SystemFields {
    int firstSatellite;
    int lastSatellite;
    ComparedField fields[9];
    int count;
};

constexpr SystemFields kSystems[] = {
    // GPS
    {1, 32, {{3, false}, {12, false}, {13, false}, {14, false}, {20, false}, {24, false}, {25, false}, {28, false}, {29, false}}, 9},
    // BDS
    {161, 197, {{3, false}, {12, false}, {13, false}, {14, false}, {20, false}, {24, false}, {25, false}, {28, false}, {30, false}}, 9},
    // GLONASS
    {38, 61, {{9, true}, {24, true}, {3, false}, {12, false}, {14, false}, {21, false}, {23, false}}, 7},
};

constexpr int kWeekColumn = 0;
constexpr int kTimeColumn = 1;
constexpr int kSatelliteColumn = 5;

const SystemFields* SystemOf(int satellite) {
    for (const SystemFields& system : kSystems) {
        if (satellite >= system.firstSatellite && satellite <= system.lastSatellite) return &system;
    }
    return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Columns a listing line is read up to: the highest compared field and 1.
constexpr int kReadColumns = 31;

// The cells of one line as a " "-separated table cell reader sees them: leading
// blanks of the line and of every cell after a separator are dropped. Only
// the first `limit` cells are taken; `cells` is emptied first.
void SplitCells(std::string_view line, std::size_t limit, std::vector<std::string_view>& cells) {
    cells.clear();
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return;
    while (cells.size() < limit) {
        const std::size_t blank = line.find(' ', at);
        if (blank == std::string_view::npos) {
            cells.push_back(line.substr(at));
            break;
        }
        cells.push_back(line.substr(at, blank - at));
        at = blank + 1;
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at == line.size()) {
            cells.emplace_back();  // a trailing separator leaves one empty cell
            break;
        }
    }
}

// The compared columns a listing line keeps, and each column's place among them.
constexpr int kKeptColumns[] = {3, 9, 12, 13, 14, 20, 21, 23, 24, 25, 28, 29, 30};
constexpr int kKeptCount = static_cast<int>(std::size(kKeptColumns));
constexpr std::array<int, kReadColumns> KeptPlaces() {
    std::array<int, kReadColumns> places{};
    for (int& p : places) p = -1;
    for (int k = 0; k < kKeptCount; ++k) places[static_cast<std::size_t>(kKeptColumns[k])] = k;
    return places;
}
constexpr std::array<int, kReadColumns> kKeptPlace = KeptPlaces();

// One listing line with its fields converted as atoi and atof convert them;
// a missing cell reads as "".
struct ListingLine {
    int week = 0;
    int satellite = 0;
    double time = 0.0;
    double reals[kKeptCount] = {};
    int integers[kKeptCount] = {};
};

// Reads a listing in text mode; only lines ended by a line feed are kept.
// False when the file cannot be opened, and when it was not read whole as it
// was opened (its loss then in `lost`): a part of a listing is compared as
// nothing.
bool ReadListing(const std::string& path, std::vector<ListingLine>& lines, std::string& lost) {
    platform::WholeFileReader file;
    if (!file.open(path)) return false;
    // Read straight into one buffer of the file's size; a byte more shows a
    // listing that grew, which the reader's end names as changed.
    std::string text(static_cast<std::size_t>(file.size()) + 1, '\0');
    text.resize(file.readFull(text.data(), text.size()));
    lost = pages::LogReadLoss(path, file.end(), file.error());
    if (!lost.empty()) return false;
    // As a text-mode read gives it: every CR LF becomes LF, a lone CR stays.
    std::size_t kept = text.find("\r\n");
    if (kept == std::string::npos) kept = text.size();
    for (std::size_t i = kept; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[kept++] = text[i];
    }
    text.resize(kept);
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    // A cell that begins like a number ends before a blank or the line end,
    // where atoi and atof stop anyway, so they read it in place; any other
    // cell is copied with its closing zero first.
    std::string copy;
    const auto cellText = [&](std::string_view view) -> const char* {
        if (view.empty()) return "";
        const char c = view.front();
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') return view.data();
        copy.assign(view);
        return copy.c_str();
    };
    std::vector<std::string_view> cells;
    cells.reserve(kReadColumns);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        SplitCells(std::string_view(text).substr(start, end - start), kReadColumns, cells);
        ListingLine& line = lines.emplace_back();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c == kWeekColumn) {
                line.week = std::atoi(cellText(cells[c]));
            } else if (c == kTimeColumn) {
                line.time = std::atof(cellText(cells[c]));
            } else if (c == kSatelliteColumn) {
                line.satellite = std::atoi(cellText(cells[c]));
            } else if (const int k = kKeptPlace[c]; k >= 0) {
                const char* cell = cellText(cells[c]);
                line.reals[k] = std::atof(cell);
                line.integers[k] = std::atoi(cell);
            }
        }
    }
    return true;
}

bool FieldsDiffer(const SystemFields& system, const ListingLine& a, const ListingLine& b) {
    for (int i = 0; i < system.count; ++i) {
        const int k = kKeptPlace[static_cast<std::size_t>(system.fields[i].column)];
        if (system.fields[i].integer ? a.integers[k] != b.integers[k] : a.reals[k] != b.reals[k]) return true;
    }
    return false;
}

// For every line of `first`, the index in `second` of the first line whose
// week and time are both at least the line's (-1 when there is none). Found
// for all lines at once: the first listing's epochs are taken by falling
// week while the second's lines of at least that week enter a tree that
// keeps, per time rank, the smallest line index.
std::vector<long> FirstLinesAtLeastAsLate(const std::vector<ListingLine>& first,
                                          const std::vector<ListingLine>& second) {
    std::vector<long> found(first.size(), -1);
    // Times of the second listing, falling, without repeats; NaN is never "at least".
    std::vector<double> times;
    for (const ListingLine& l : second) {
        if (l.time == l.time) times.push_back(l.time);
    }
    std::sort(times.begin(), times.end(), std::greater<>());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    // Rank r (1-based) holds the r-th largest time; "time >= S" is the prefix of
    // ranks up to the count of times >= S.
    std::vector<long> tree(times.size() + 1, -1);
    const auto better = [](long a, long b) { return a < 0 ? b : (b < 0 ? a : std::min(a, b)); };
    const auto insert = [&](std::size_t rank, long index) {
        for (; rank < tree.size(); rank += rank & (~rank + 1)) tree[rank] = better(tree[rank], index);
    };
    const auto smallest = [&](std::size_t ranks) {
        long best = -1;
        for (; ranks > 0; ranks -= ranks & (~ranks + 1)) best = better(best, tree[ranks]);
        return best;
    };
    std::vector<std::size_t> secondOrder(second.size());
    std::vector<std::size_t> firstOrder(first.size());
    for (std::size_t i = 0; i < secondOrder.size(); ++i) secondOrder[i] = i;
    for (std::size_t i = 0; i < firstOrder.size(); ++i) firstOrder[i] = i;
    std::sort(secondOrder.begin(), secondOrder.end(), [&](std::size_t a, std::size_t b) { return second[a].week > second[b].week; });
    std::sort(firstOrder.begin(), firstOrder.end(), [&](std::size_t a, std::size_t b) { return first[a].week > first[b].week; });
    std::size_t entered = 0;
    for (const std::size_t i : firstOrder) {
        const ListingLine& line = first[i];
        for (; entered < secondOrder.size() && second[secondOrder[entered]].week >= line.week; ++entered) {
            const ListingLine& candidate = second[secondOrder[entered]];
            if (candidate.time != candidate.time) continue;
            const auto at = std::lower_bound(times.begin(), times.end(), candidate.time, std::greater<>());
            insert(static_cast<std::size_t>(at - times.begin()) + 1, static_cast<long>(secondOrder[entered]));
        }
        if (line.time != line.time) continue;
        // Ranks of the times >= the line's time.
        const auto past = std::upper_bound(times.begin(), times.end(), line.time, std::greater<>());
        found[i] = smallest(static_cast<std::size_t>(past - times.begin()));
    }
    return found;
}

bool IsNmeaBoard(int boardType) {
    return boardType == kBoardTrimble || boardType == kBoardNema || boardType == kBoardGga;
}

// "realvalue.txt" of the comparison: nine decimals for the angles.
bool WriteCompareRealValueFile(const std::string& path, const ReferencePosition& master,
                               const ReferencePosition& slave) {
    std::FILE* f = platform::openFile(path, "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "%.9lf,%.9lf,%.6lf\n", master.latitude, master.longitude, master.height);
    std::fprintf(f, "%.9lf,%.9lf,%.6lf\n", slave.latitude, slave.longitude, slave.height);
    return std::fclose(f) == 0;
}

// The plot batch of one compared log: the program copy in the log's output
// folder turns its ephemeris tables into the "Sat_" listings. The log name is
// quoted too, so a name with blanks reaches the program as one word.
std::string CompareBatchText(const std::string& outFolder, const std::string& logName) {
    return DriveLine(outFolder) + "\n" + pages::BatchCd(outFolder) + "\n" +
           pages::BatchLine("Zembrik.exe").Path(outFolder).Path(logName).Text(" realvalue.txt 5").str() + "\nexit\n";
}

}  // namespace

int WriteEphemerisDiff(const std::string& resultPath, const std::string& firstListing,
                       const std::string& secondListing, std::string* lost) {
    std::vector<ListingLine> first;
    std::vector<ListingLine> second;
    std::string loss;
    if (!ReadListing(firstListing, first, loss) || !ReadListing(secondListing, second, loss)) {
        if (lost != nullptr) *lost = loss;
        return 0;
    }
    if (first.empty() && second.empty()) return 0;

    const std::vector<long> counterparts = FirstLinesAtLeastAsLate(first, second);
    std::string records;
    int count = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const ListingLine& line = first[i];
        if (counterparts[i] < 0) continue;
        const ListingLine& found = second[static_cast<std::size_t>(counterparts[i])];
        if (found.week != line.week || found.time != line.time) continue;
        const SystemFields* system = SystemOf(line.satellite);
        if (system == nullptr || !FieldsDiffer(*system, line, found)) continue;
        // Wide enough for any double in "%10.3f" (at most 309 integer digits).
        char record[400];
        const int n = std::snprintf(record, sizeof record, "%i,%10.3f", line.week, line.time);
        if (n > 0) records.append(record, static_cast<std::size_t>(n));
        ++count;
    }
    if (count == 0) return 0;
    std::FILE* result = platform::openFile(resultPath, "a");
    if (result == nullptr) return 0;
    const bool wrote = std::fwrite(records.data(), 1, records.size(), result) == records.size();
    const bool closed = std::fclose(result) == 0;
    return wrote && closed ? count : 0;
}

EphemerisCompareResult RunCompareEphemeris(const StaticRunSettings& s, const StaticRunHooks& hooks,
                                           ExtractionState& state) {
    (void)state;  // used by hooks.extract, one log at a time
    EphemerisCompareResult result;
    const auto refuse = [&](const char* text, bool clearList) {
        result.refused = true;
        result.message = text;
        result.clearList = clearList;
        return result;
    };
    if (s.transferState == 1) return refuse("Please click transfer button, transfer the value to original", false);
    if (s.lastPath.empty()) return refuse("Please Choose ASCII File Firstly!", false);
    if (s.logs.size() < 2) return refuse("Please make sure you have choose 2 files!", false);
    if (s.logs[0].boardType != kBoardKorvana || s.logs[1].boardType != kBoardKorvana) {
        return refuse("Please make sure the board type is korvana!", true);
    }
    const auto status = [&](const std::string& text) {
        result.message = text;
        if (hooks.status) hooks.status(text);
    };
    status("Status:Processing");

    const std::string leaf = "CompareEphem" + s.timeText;
    if (!s.saveFolder.empty()) result.runFolder = platform::joinPath(s.saveFolder, leaf);
    else if (!s.saveFolderEdit.empty()) result.runFolder = platform::joinPath(s.saveFolderEdit, leaf);
    else result.runFolder = platform::joinPath(s.logs[0].folder, leaf);
    if (!platform::folderExists(result.runFolder) && !platform::createFolder(result.runFolder)) {
        result.problems.push_back("Cannot create the folder " + result.runFolder);
    }
    const bool plotToolFound = !pages::ProgramMissing(s.plotToolPath);
    if (!plotToolFound) result.notices.push_back("Plotting program not found: " + s.plotToolPath);

    const std::size_t n = s.logs.size();
    const std::vector<std::string> folderNames = OutputFolderNames(s.logs);
    result.logs.resize(n);
    // A log whose plotting program could not be copied gets no plot: nothing
    // is started from a copy that failed.
    std::vector<bool> toolCopied(n, true);
    for (std::size_t i = 0; i < n; ++i) {
        const StaticLog& log = s.logs[i];
        EphemerisLogRun& run = result.logs[i];
        run.outFolder = platform::joinPath(result.runFolder, folderNames[i]);
        if (!platform::folderExists(run.outFolder) && !platform::createFolder(run.outFolder)) {
            result.problems.push_back("Cannot create the folder " + run.outFolder);
        }
        const std::string toolCopy = platform::joinPath(run.outFolder, "Zembrik.exe");
        if (plotToolFound) {
            pages::RunStatus copied;
            toolCopied[i] = pages::CopyProgramToStart(copied, s.plotToolPath, toolCopy, false);
            for (const std::string& text : copied.losses()) result.problems.push_back(text);
        }
        const std::string realValuePath = platform::joinPath(run.outFolder, "realvalue.txt");
        if (!WriteCompareRealValueFile(realValuePath, s.master, s.slave))
            result.problems.push_back("Cannot write " + realValuePath);
        // Only a regular file this program may read is a log: a folder, a
        // FIFO, a device or a log it may not read is refused.
        const bool readable = platform::checkFileToRead(log.path) == platform::FileToRead::Readable;
        if (!readable && i < 2) result.problems.push_back(pages::CannotReadLogText(log.path));
        if (s.copyAscii || IsNmeaBoard(log.boardType)) {
            run.copyPath = platform::joinPath(run.outFolder, log.name + s.lastExtension);
            // Read as every log is: one not read whole leaves no copy.
            bool copyStopped = false;
            const std::string lost = readable && !platform::fileExists(run.copyPath)
                                         ? pages::CopyLog(log.path, run.copyPath, hooks.stop, copyStopped)
                                         : std::string();
            if (!lost.empty()) {
                result.problems.push_back(lost);
                run.lost = true;
            }
        }
    }

    // The first two logs: extracted one after the other, plotted together.
    constexpr std::size_t kCompared = 2;
    platform::ProcessHandle plots[kCompared];
    for (std::size_t j = 0; j < kCompared; ++j) {
        const StaticLog& log = s.logs[j];
        EphemerisLogRun& run = result.logs[j];
        if (hooks.extract && !run.lost && platform::checkFileToRead(log.path) == platform::FileToRead::Readable) {
            const std::vector<std::string> lost =
                hooks.extract({run.outFolder, "-i", s.copyAscii ? run.copyPath : log.path, "-EG", "gpsephema.txt",
                               "-EB", "bd2ephema.txt", "-EL", "gloephemerisa.txt"},
                              log.boardType);
            for (const std::string& text : lost) result.problems.push_back(text);
            if (!lost.empty()) run.lost = true;
            run.extracted = true;
        }
        // The tables of a log not read whole (or not written whole) reach no
        // plot, and no listing of it is compared.
        if (run.lost || !toolCopied[j]) continue;
        run.plotBatchPath = platform::joinPath(run.outFolder, "RTKSPlot" + s.timeText + ".bat");
        if (const std::string notWritten = pages::WriteBatchFile(run.plotBatchPath, CompareBatchText(run.outFolder, log.name));
            notWritten.empty()) {
            plots[j] = platform::StartBatchFile(run.plotBatchPath);
            if (!plots[j].started()) result.problems.push_back("Cannot start " + run.plotBatchPath);
        } else {
            result.problems.push_back(notWritten);
        }
        run.plotStarted = plots[j].started();
    }
    for (std::size_t j = 0; j < kCompared; ++j) {
        if (!plots[j].started()) continue;
        result.logs[j].plotStatus = pages::WaitFor(plots[j]);
        // Without the program the batch cannot start it: that is told as missing.
        if (plotToolFound && result.logs[j].plotStatus != 0) {
            result.problems.push_back(pages::ProgramEndText("The plotting program", result.logs[j].plotStatus) +
                                      " in " + result.logs[j].outFolder);
        }
    }

    const std::string listings[kCompared] = {platform::joinPath(result.logs[0].outFolder, s.logs[0].name),
                                             platform::joinPath(result.logs[1].outFolder, s.logs[1].name)};
    const bool bothWhole = !result.logs[0].lost && !result.logs[1].lost;
    for (int sat = 1; bothWhole && sat <= kEphemerisSatelliteCount; ++sat) {
        const std::string leafName = "Sat_" + std::to_string(sat) + ".txt";
        const std::string first = platform::joinPath(listings[0], leafName);
        const std::string second = platform::joinPath(listings[1], leafName);
        if (!platform::fileExists(first) || !platform::fileExists(second)) continue;
        result.comparedSatellites.push_back(sat);
        const std::string resultPath = platform::joinPath(result.runFolder, "Result" + std::to_string(sat) + ".txt");
        std::string lost;
        if (WriteEphemerisDiff(resultPath, first, second, &lost) > 0) result.resultFiles.push_back(resultPath);
        if (!lost.empty()) result.problems.push_back(lost);
    }

    for (const auto& p : result.problems) std::fprintf(stderr, "%s\n", p.c_str());
    for (const auto& p : result.notices) std::fprintf(stderr, "%s\n", p.c_str());
    result.clearList = true;
    status("Status:Finished");
    return result;
}

}  // namespace accuracy
