// Helpers of the production mode and the "-N" start: the probe that tells
// whether a binary receiver log carries raw IMU records with motion, the
// converters that turn a log into its binary or ASCII form with the outside
// converter Yandrel.exe, the lister of a folder's logs, and the splitter of
// DRPVA and GYOACC lines.
#pragma once

#include <string>
#include <vector>

namespace noise {

// "0": no raw IMU record (ids 268, 1461) in a binary frame with a good
// CRC-32, or the log cannot be opened; "1": raw IMU records, none with a
// non-zero accelerometer and a non-zero gyroscope word; "2": at least one
// with both (the scan ends there). A stop request (stop_request.h) ends the
// scan after the block it is looking at; the caller looks at the request.
// `loss` (when given) is "" when the log was read as far as the look went
// (to its end, or to the first record with motion) and did not change
// meanwhile; otherwise the loss in the words of every reader of a log, and
// the state is "0": a look at a part of the log tells nothing.
std::string ProbeInsData(const std::string& path, std::string* loss = nullptr);

struct ConvertRun {
    std::string batchPath;   // beside the log: its folder + name + ".bat"
    std::string command;     // the batch file's one line
    std::string resultPath;  // its folder + name + ".BIN" or ".ASC"
    bool converterFound = false;
    bool batchWritten = false;
    std::string notWritten;  // why the batch file was not written (pages::WriteBatchFile)
    bool started = false;
    int status = -1;  // the converter batch's status once waited for
    // The converter ended with 0 and the result file is there, written by
    // this run: a file that was there before and is unchanged is not its.
    bool resultMade = false;
};
// Writes and runs the converter's batch file ("<working folder>/EXE/Yandrel.exe"
// "<log>" -batch -b, or -a; both paths quoted, so the log reaches the
// converter as one word whatever its name), deletes it and gives the path the converter is
// expected to write. The converter is not started when it is missing. The
// caller holds the run's guard (pages::RunUnderWay) for the whole run.
ConvertRun ConvertLog(const std::string& logPath, bool toBinary, const std::string& workFolder);

// The path the converter writes for a log: its folder + name + ".BIN" or ".ASC".
std::string ConvertedLogPath(const std::string& logPath, bool toBinary);

// Appends the ".log" and ".bin" files of a folder (any letter case), in
// the order of the folder listing; a missing folder appends nothing.
void ListLogFiles(const std::string& folder, std::vector<std::string>& paths);

// drpva.txt and gyoacc.txt in the output folder from the "#DRPVAA" and
// "#GYOACC" lines of an ASCII log; 1 when done, 0 when a file cannot be opened.
int SplitDrpvaGyoacc(const std::string& asciiLog, const std::string& outFolder);

}  // namespace noise
