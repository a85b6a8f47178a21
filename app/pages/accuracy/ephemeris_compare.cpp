#include "app/pages/accuracy/ephemeris_compare.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"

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

// The cells of one line as a " "-separated table cell reader sees them: leading
// blanks of the line and of every cell after a separator are dropped.
std::vector<std::string> SplitCells(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return cells;
    for (;;) {
        const std::size_t blank = line.find(' ', at);
        if (blank == std::string_view::npos) {
            cells.emplace_back(line.substr(at));
            return cells;
        }
        cells.emplace_back(line.substr(at, blank - at));
        at = blank + 1;
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at == line.size()) {
            cells.emplace_back();  // a trailing separator leaves one empty cell
            return cells;
        }
    }
}

struct ListingLine {
    std::vector<std::string> cells;
    int week = 0;
    double time = 0.0;

    const char* cell(int column) const {
        return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)].c_str() : "";
    }
};

// Reads a listing in text mode; only lines ended by a line feed are kept.
// False when the file cannot be opened.
bool ReadListing(const std::string& path, std::vector<ListingLine>& lines) {
    std::FILE* file = platform::openFile(path, "rb");
    if (file == nullptr) return false;
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    const std::string text = platform::fromTextModeBytes(bytes);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        ListingLine line;
        line.cells = SplitCells(std::string_view(text).substr(start, end - start));
        line.week = std::atoi(line.cell(kWeekColumn));
        line.time = std::atof(line.cell(kTimeColumn));
        lines.push_back(std::move(line));
    }
    return true;
}

bool FieldsDiffer(const SystemFields& system, const ListingLine& a, const ListingLine& b) {
    for (int i = 0; i < system.count; ++i) {
        const ComparedField& f = system.fields[i];
        if (f.integer) {
            if (std::atoi(a.cell(f.column)) != std::atoi(b.cell(f.column))) return true;
        } else {
            if (std::atof(a.cell(f.column)) != std::atof(b.cell(f.column))) return true;
        }
    }
    return false;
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

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The plot batch of one compared log: the program copy in the log's output
// folder turns its ephemeris tables into the "Sat_" listings. The log name is
// quoted too, so a name with blanks reaches the program as one word.
std::string CompareBatchText(const std::string& outFolder, const std::string& logName) {
    return DriveLine(outFolder) + "\ncd " + Quoted(outFolder) + "\nZembrik.exe " + Quoted(outFolder) + " " +
           Quoted(logName) + " realvalue.txt 5\nexit\n";
}

}  // namespace

int WriteEphemerisDiff(const std::string& resultPath, const std::string& firstListing,
                       const std::string& secondListing) {
    std::vector<ListingLine> first;
    std::vector<ListingLine> second;
    if (!ReadListing(firstListing, first)) return 0;
    if (!ReadListing(secondListing, second)) return 0;
    if (first.empty() && second.empty()) return 0;

    std::string records;
    int count = 0;
    for (const ListingLine& line : first) {
        const ListingLine* found = nullptr;
        for (const ListingLine& candidate : second) {
            if (candidate.week >= line.week && candidate.time >= line.time) {
                found = &candidate;
                break;
            }
        }
        if (found == nullptr || found->week != line.week || found->time != line.time) continue;
        const SystemFields* system = SystemOf(std::atoi(line.cell(kSatelliteColumn)));
        if (system == nullptr || !FieldsDiffer(*system, line, *found)) continue;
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
    const bool plotToolFound = platform::fileExists(s.plotToolPath);
    if (!plotToolFound) result.problems.push_back("Plotting program not found: " + s.plotToolPath);

    const std::size_t n = s.logs.size();
    result.logs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const StaticLog& log = s.logs[i];
        EphemerisLogRun& run = result.logs[i];
        run.outFolder = platform::joinPath(result.runFolder, log.name);
        if (!platform::folderExists(run.outFolder) && !platform::createFolder(run.outFolder)) {
            result.problems.push_back("Cannot create the folder " + run.outFolder);
        }
        const std::string toolCopy = platform::joinPath(run.outFolder, "Zembrik.exe");
        if (plotToolFound && !platform::fileExists(toolCopy)) platform::copyFile(s.plotToolPath, toolCopy, false);
        WriteCompareRealValueFile(platform::joinPath(run.outFolder, "realvalue.txt"), s.master, s.slave);
        if (s.copyAscii || IsNmeaBoard(log.boardType)) {
            run.copyPath = platform::joinPath(run.outFolder, log.name + s.lastExtension);
            if (!platform::fileExists(run.copyPath)) platform::copyFile(log.path, run.copyPath, false);
        }
    }

    // The first two logs: extracted one after the other, plotted together.
    constexpr std::size_t kCompared = 2;
    platform::ProcessHandle plots[kCompared];
    for (std::size_t j = 0; j < kCompared; ++j) {
        const StaticLog& log = s.logs[j];
        EphemerisLogRun& run = result.logs[j];
        if (hooks.extract) {
            hooks.extract({run.outFolder, "-i", s.copyAscii ? run.copyPath : log.path, "-EG", "gpsephema.txt", "-EB",
                           "bd2ephema.txt", "-EL", "gloephemerisa.txt"},
                          log.boardType);
            run.extracted = true;
        }
        run.plotBatchPath = platform::joinPath(run.outFolder, "RTKSPlot" + s.timeText + ".bat");
        if (WriteBatchFile(run.plotBatchPath, CompareBatchText(run.outFolder, log.name))) {
            plots[j] = platform::StartBatchFile(run.plotBatchPath);
        }
        run.plotStarted = plots[j].started();
    }
    for (std::size_t j = 0; j < kCompared; ++j) {
        if (plots[j].started()) result.logs[j].plotStatus = plots[j].wait();
    }

    const std::string listings[kCompared] = {platform::joinPath(result.logs[0].outFolder, s.logs[0].name),
                                             platform::joinPath(result.logs[1].outFolder, s.logs[1].name)};
    for (int sat = 1; sat <= kEphemerisSatelliteCount; ++sat) {
        const std::string leafName = "Sat_" + std::to_string(sat) + ".txt";
        const std::string first = platform::joinPath(listings[0], leafName);
        const std::string second = platform::joinPath(listings[1], leafName);
        if (!platform::fileExists(first) || !platform::fileExists(second)) continue;
        result.comparedSatellites.push_back(sat);
        const std::string resultPath = platform::joinPath(result.runFolder, "Result" + std::to_string(sat) + ".txt");
        if (WriteEphemerisDiff(resultPath, first, second) > 0) result.resultFiles.push_back(resultPath);
    }

    for (const auto& p : result.problems) std::fprintf(stderr, "%s\n", p.c_str());
    result.clearList = true;
    status(plotToolFound ? "Status:Finished" : "Status:Finished, plotting program not found");
    return result;
}

}  // namespace accuracy
