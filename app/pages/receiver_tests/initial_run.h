// What the "Initial" page writes for its runs: the process sets that describe
// a receiver log of a start-up test, each set's "Control.txt" and
// "InitialCommamd.bat" for the outside start-up test processor Gristane, and
// the "CSVPro.bat" / "CSVDel.bat" pair of the PPS run of the outside program
// Bralmor. Plain functions, so the page and the tests call the same code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace inittest {

// Slots of process sets, and rows of the list.
inline constexpr int kMaxSets = 100;

// One described log; copied whole and cleared by assigning an empty set.
// Its paths are held whole: a folder of any length reaches the batch line
// as it is, never cut to a field's size.
struct ProcessSet {
    std::string fileName;  // name with extension; empty = free slot
    std::string folder;    // folder of the log, without a trailing separator
    std::string batchFilePath;
    std::string workFolder;
    std::uint8_t connected = 0;  // 1: "ConnectSignal", 0: "DisconnectSignal"
    float time = 0;              // on time when connected, else off time (seconds)
    int testTimes = 0;
    char logType[16] = {};
    char processType[16] = {};
    char chipType[16] = {};
    double position1[3] = {};  // latitude, longitude, height
    double position2[3] = {};  // rover; zeros unless the log type is a heading log
};

// True for the log types that carry a base and a rover position.
bool IsHeadingLogType(const char* logType);

// A file name up to its last "." (the whole name when it has none).
std::string Stem(const std::string& fileName);

// "TTFFInitial" when the types hold "TTFF" and no "REACQ", "ReacqInitial"
// for the opposite, "Initial" otherwise.
std::string RunKind(const std::vector<std::string>& processTypes);

// "Control.txt" of a set: its six keyword lines, the position line(s), then
// the parameter text as read and one more "\n".
std::string ControlFileText(const ProcessSet& set, const std::string& parameterText);

// "InitialCommamd.bat" of the set in `slot` (0-based): drive, cd into the
// work folder, the Gristane line ending in the slot number, exit.
std::string InitialCommandText(const ProcessSet& set, int slot);

// One CSV file of a PPS run: its group in "CSVPro.bat" (three lines and an
// empty one) and in "CSVDel.bat" (three lines).
std::string CsvProGroup(const std::string& perFileFolder, const std::string& csvPath, const std::string& stem,
                        int method);
std::string CsvDelGroup(const std::string& perFileFolder);

// The text before the first separator: the drive line of a batch file (empty
// for the absolute paths of this system; the batch runner skips it).
std::string DriveOf(const std::string& path);

}  // namespace inittest
