// What the "Simulator" page writes for one run: the run folder, the one-line
// preprocessing batch file that runs Molvane on the scenario file, and per
// receiver log a work folder with a batch file that runs Nuvestra on the log.
// Plain functions, so the page's worker and the tests call the same code.
#pragma once

#include <string>
#include <vector>

namespace simtest {

// Logs the page lists.
inline constexpr int kMaxLogs = 100;
// Longest path the page takes for a log or the scenario file.
inline constexpr std::size_t kMaxPathLength = 255;
// GPS time runs ahead of UTC by this many seconds; the UTC difference
// follows the GPS time difference by it.
inline constexpr double kGpsUtcLeapSeconds = 18.0;

struct SimulatorLogEntry {
    std::string fullPath;
    std::string name;       // file name without extension
    std::string folder;     // folder of the log, ending in "/"
    std::string extension;  // with its dot
    std::string drive;      // text before the first separator (empty for absolute paths here)
    std::string batchFilePath;  // set by the run: work folder + "/ProcessFile.bat"
    std::string workFolder;     // set by the run: run folder + "/" + name
};

// Splits a log path into the fields of an entry.
SimulatorLogEntry EntryForPath(const std::string& path);

// "<folder of the first log>Simulator<14-digit time text>".
std::string SimulatorRunFolder(const std::string& firstLogFolder, const std::string& timeText);

// The preprocessing line for simulator type row 0, 1 or 2 (any other row
// gives no option and no line end), ending in "\r\n" otherwise, so that a
// text-mode write puts CR CR LF on disk.
std::string PreprocessLine(const std::string& molvanePath, const std::string& scenarioPath, int typeRow,
                           double startSow, const std::string& middleFile);

// The four lines of an entry's "ProcessFile.bat", each ending in "\r\n";
// `number` is the entry's place in the list, from 1.
std::string ProcessFileText(const SimulatorLogEntry& entry, const std::string& middleFile, double gpstDiff,
                            double utcDiff, int number);

// Work folders of the entries: "<run folder>/<name>", and for a later log
// of a name that an earlier one already has, "<run folder>/<name>_<n>" (n
// from 2), so that runs started together never share a folder.
std::vector<std::string> WorkFolders(const std::string& runFolder, const std::vector<SimulatorLogEntry>& entries);

}  // namespace simtest
