#include "app/pages/receiver_tests/simulator_run.h"

#include <cstdio>
#include <map>

#include "app/pages/accuracy/static_run_files.h"
#include "platform/base/paths.h"

namespace simtest {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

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
    return firstLogFolder + "Simulator" + timeText;
}

std::string PreprocessLine(const std::string& molvanePath, const std::string& scenarioPath, int typeRow,
                           double startSow, const std::string& middleFile) {
    std::string line = Quoted(molvanePath) + " " + Quoted(scenarioPath) + " -smlt";
    switch (typeRow) {
    case 0: return line + " -3 " + Quoted(middleFile) + "\r\n";
    case 1: return line + " -4 " + Quoted(middleFile) + "\r\n";
    case 2: return line + " -s -st " + SixDecimals(startSow) + " " + Quoted(middleFile) + "\r\n";
    default: return line + " ";
    }
}

std::string ProcessFileText(const SimulatorLogEntry& entry, const std::string& middleFile, double gpstDiff,
                            double utcDiff, int number) {
    std::string text = entry.drive + "\r\n";
    text += "cd " + Quoted(entry.workFolder) + "\r\n";
    text += "Nuvestra.exe " + Quoted(entry.workFolder) + " " + Quoted(entry.fullPath) + " " + Quoted(middleFile) +
            " " + SixDecimals(0.0 - gpstDiff) + " " + SixDecimals(0.0 - utcDiff) + "  " + std::to_string(number) +
            "\r\n";
    text += "exit\r\n";
    return text;
}

std::vector<std::string> WorkFolders(const std::string& runFolder, const std::vector<SimulatorLogEntry>& entries) {
    std::vector<std::string> folders;
    std::map<std::string, int> seen;
    for (const SimulatorLogEntry& entry : entries) {
        const int count = ++seen[entry.name];
        const std::string name = count == 1 ? entry.name : entry.name + "_" + std::to_string(count);
        folders.push_back(platform::joinPath(runFolder, name));
    }
    return folders;
}

}  // namespace simtest
