/*
 * Builds the paths and batch texts of a run without touching the disk. EntryForPath supplies the
 * folder, drive and name that the other functions combine, and the caller sets an entry's
 * workFolder before ProcessFileText is called.
 */
#include "app/pages/receiver_tests/simulator_run.h"

#include <cstdio>
#include <map>

#include "app/pages/common/batch_lines.h"
#include "app/pages/accuracy/static_run_files.h"
#include "platform/base/paths.h"

namespace simtest {
namespace {

// Prints six decimals: 345600 becomes "345600.000000".
std::string SixDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}

}  // namespace

SimulatorLogEntry EntryForPath(const std::string& path) {
    SimulatorLogEntry entry;
    entry.fullPath = path;
    entry.name = platform::fileStem(path);
    entry.extension = platform::fileExtension(path);
    entry.folder = platform::withTrailingSeparator(platform::parentPath(path));
    entry.drive = accuracy::DriveLine(entry.folder);
    return entry;
}

std::string SimulatorRunFolder(const std::string& firstLogFolder, const std::string& timeText) {
    // Plain joining works because EntryForPath leaves a trailing separator on the folder.
    return firstLogFolder + "Simulator" + timeText;
}

std::string PreprocessLine(const std::string& molvanePath, const std::string& scenarioPath, int typeRow,
                           double startSow, const std::string& middleFile) {
    pages::BatchLine line;
    line.Path(molvanePath, "").Path(scenarioPath).Text(" -smlt");
    // The row selects the option, and only row 2 uses startSow: 345600 gives " -s -st
    // 345600.000000" ahead of the middle file.
    switch (typeRow) {
    case 0: return line.Text(" -3").Path(middleFile).str() + "\r\n";
    case 1: return line.Text(" -4").Path(middleFile).str() + "\r\n";
    case 2: return line.Text(" -s -st " + SixDecimals(startSow)).Path(middleFile).str() + "\r\n";
    default: return line.str() + " ";
    }
}

std::string ProcessFileText(const SimulatorLogEntry& entry, const std::string& middleFile, double gpstDiff,
                            double utcDiff, int number) {
    std::string text = entry.drive + "\r\n";
    text += pages::BatchCd(entry.workFolder) + "\r\n";
    // Both differences change sign: 18 is written as "-18.000000". Subtracting from 0.0 keeps a
    // zero as "0.000000", where plain negation would print "-0.000000".
    text += pages::BatchLine("Nuvestra.exe").Path(entry.workFolder).Path(entry.fullPath).Path(middleFile).str() +
            " " + SixDecimals(0.0 - gpstDiff) + " " + SixDecimals(0.0 - utcDiff) + "  " + std::to_string(number) +
            "\r\n";
    text += "exit\r\n";
    return text;
}

std::vector<std::string> WorkFolders(const std::string& runFolder, const std::vector<SimulatorLogEntry>& entries) {
    std::vector<std::string> folders;
    std::map<std::string, int> seen;
    for (const SimulatorLogEntry& entry : entries) {
        // Counts each name as it comes: logs a, b, a get the folders a, b and a_2, in list order.
        const int count = ++seen[entry.name];
        const std::string name = count == 1 ? entry.name : entry.name + "_" + std::to_string(count);
        folders.push_back(platform::joinPath(runFolder, name));
    }
    return folders;
}

}  // namespace simtest
