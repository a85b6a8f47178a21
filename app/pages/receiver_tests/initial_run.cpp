/*
 * Builds, as plain strings, the control text and batch texts that drive Gristane and Bralmor.
 * Nothing here opens a file or keeps state: the caller fills a ProcessSet, paths included, and
 * writes out what is returned. The control text has to be saved as Control.txt in the set's work
 * folder, since the command text passes exactly that path to Gristane.
 */
#include "app/pages/receiver_tests/initial_run.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "app/pages/common/batch_lines.h"
#include "app/extraction/number_format.h"
#include "app/pages/accuracy/static_run_files.h"
#include "platform/base/paths.h"

namespace inittest {
namespace {


// The whole printf text, however long the numbers are.
std::string PositionLine(const char* label, const double (&p)[3]) {
    std::string line;
    AppendRow(line, "%s %.9lf %.9lf %lf\n", label, p[0], p[1], p[2]);
    return line;
}

}  // namespace

bool IsHeadingLogType(const char* logType) {
    return std::strcmp(logType, "headinga") == 0 || std::strcmp(logType, "heading2a") == 0;
}

// Only the last extension goes: "a.b.log" gives "a.b", and ".log" gives an empty stem.
std::string Stem(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// Matching is exact and ignores order and repeats; an empty list, or one holding both types, falls
// through to "Initial".
std::string RunKind(const std::vector<std::string>& processTypes) {
    bool ttff = false, reacq = false;
    for (const std::string& type : processTypes) {
        if (type == "TTFF") ttff = true;
        if (type == "REACQ") reacq = true;
    }
    if (ttff && !reacq) return "TTFFInitial";
    if (reacq && !ttff) return "ReacqInitial";
    return "Initial";
}

std::string ControlFileText(const ProcessSet& set, const std::string& parameterText) {
    // Truncated toward zero. The largest times a page takes reach a float
    // only rounded up to 2^31, one past an int: they are written as its largest.
    constexpr int kMost = std::numeric_limits<int>::max();
    // The comparison must come before the cast, because converting a float outside int's range is
    // undefined. A time of 12.9 gives 12.
    const int seconds = set.time >= static_cast<float>(kMost) ? kMost : static_cast<int>(set.time);
    std::string text;
    text += std::string("TestType: ") + set.processType + "\n";
    text += std::string("LogType: ") + set.logType + "\n";
    text += std::string("ChipType: ") + set.chipType + "\n";
    text += "TestTimes: " + std::to_string(set.testTimes) + "\n";
    // The single time goes to one line and 0 to the other: 30 seconds while connected gives OnTime
    // 30 and OffTime 0.
    text += "OnTime: " + std::to_string(set.connected ? seconds : 0) + "\n";
    text += "OffTime: " + std::to_string(set.connected ? 0 : seconds) + "\n";
    if (IsHeadingLogType(set.logType)) {
        text += PositionLine("Base:", set.position1);
        text += PositionLine("Rover:", set.position2);
    } else {
        text += PositionLine("RealPos:", set.position1);
    }
    text += parameterText;
    text += "\n";
    return text;
}

std::string DriveOf(const std::string& path) { return accuracy::DriveLine(path); }

std::string InitialCommandText(const ProcessSet& set, int slot) {
    const std::string logPath = platform::joinPath(set.folder, set.fileName);
    const std::string controlPath = platform::joinPath(set.workFolder, "Control.txt");
    std::string text = DriveOf(set.batchFilePath) + "\n";
    text += pages::BatchCd(set.workFolder) + "\n";
    // The slot is 0-based but written from 1, so slot 0 passes 1.
    text += pages::BatchLine("Gristane.exe").Path(logPath).Path(controlPath).Text("  " + std::to_string(slot + 1)).str() +
            "\n";
    text += "exit\n";
    return text;
}

// Has no exit line, unlike InitialCommandText: groups for several CSV files share one batch file,
// and an exit would end it after the first.
std::string CsvProGroup(const std::string& perFileFolder, const std::string& csvPath, const std::string& stem,
                        int method) {
    std::string text = DriveOf(perFileFolder) + "\n";
    text += pages::BatchCd(perFileFolder) + "\n";
    text += pages::BatchLine("Bralmor.exe").Path(perFileFolder).Path(csvPath).Path(stem).str() + " " +
            std::to_string(method) + "\n";
    text += "\n";
    return text;
}

// Del names the program without a path, so it depends on the cd before it.
std::string CsvDelGroup(const std::string& perFileFolder) {
    return DriveOf(perFileFolder) + "\n" + pages::BatchCd(perFileFolder) + "\nDel Bralmor.exe\n";
}

}  // namespace inittest
