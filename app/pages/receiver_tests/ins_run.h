// What the "INS" page writes for one comparison run: the raw IMU row files
// filtered from a source and a reference log, and the batch file that starts
// the outside IMU comparison program Velkaris in the run folder. Plain
// functions, so the page and the tests call the same code.
#pragma once

#include <cstdio>
#include <string>

#include "platform/base/whole_read.h"

namespace instest {

// Words longer than this are skipped whole (the page's word buffer holds
// 51199 characters and a closing zero).
inline constexpr std::size_t kMaxWordLength = 51199;
// Only words shorter than this are checked further.
inline constexpr std::size_t kCheckedWordLimit = 10240;

// Reads `input` word by word (runs of characters without white space, as
// "%s" scans them) and writes one raw IMU row into `output` for every word
// that opens with "#" or "$", is shorter than 10240 characters, has its last
// "*" inside it, passes its check value (CRC-32 for "#", the NMEA checksum
// for "$") and is a RAWIMUXA record with fine time. Nothing happens when
// either stream is null. The input is read in blocks, so logs of any size
// are read in constant memory.
void FilterRawImuLines(std::FILE* input, std::FILE* output);

// The same for the log `path` into `output`, the log read as every reader of
// a log reads it (log_reading.h): "" when it was read whole as it was
// opened; otherwise its loss in the shared words (the log that cannot be
// opened, a read that failed, a change while it was read). The rows of a
// part of a log are written all the same: the caller runs nothing on them.
std::string FilterRawImuLog(const std::string& path, std::FILE* output);
// The same for the log `path` already opened in `log`, read from where it
// stands: the log a caller checked before it made anything is the log read.
std::string FilterRawImuLog(platform::WholeFileReader& log, const std::string& path, std::FILE* output);

// "Velkaris-<source name>-<reference name>-<time text>" inside the output
// folder.
std::string InsRunFolder(const std::string& outputFolder, const std::string& sourceName,
                         const std::string& referenceName, const std::string& timeText);

// The four lines of "VelkarisPlot.bat", each ending in "\n": the drive line,
// "cd" with the run folder (quoted, so no folder name can start a command),
// "Velkaris.exe SrcRawimux.txt RefRawimux.txt" and "exit".
std::string VelkarisBatchText(const std::string& drive, const std::string& runFolder);

}  // namespace instest
