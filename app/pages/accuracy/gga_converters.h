// Converters of NMEA logs into the position table that the plotting program
// reads: the input's folder and base name with ".txt", one line per accepted
// epoch, flushed at once. Latitude and longitude are written as magnitudes.
#pragma once

#include <atomic>
#include <string>

namespace accuracy {

// The position table's path for a log: same folder and base name, ".txt".
std::string GgaTablePath(const std::string& logPath);

// GGA fixes paired with the ZDA sentence of the same tenth of a second give
// GPS week and seconds of week. 1 when converted, -1 when the input or the
// output cannot be opened. With checkFlag not 0, GGA sentences must pass
// their checksum. -1 also when the table would be the log itself (a log
// named "x.txt"): the log is never emptied by its own conversion; when a
// line could not be written (a full disk): the cut table is removed; and
// when the log was not read whole as it was opened (a read that failed, a
// change while it was read; log_reading.h): its loss goes into `lost`.
// Once `stop` is set the conversion ends after the line it is converting
// (-1, the table closed).
int ConvertGgaZdaToTxt(const std::string& logPath, int checkFlag, const std::atomic<bool>* stop = nullptr,
                       std::string* lost = nullptr);

// The day numbers the Static page's "DayOfWeek" field takes (Monday 0 to
// Sunday 6); the page refuses any other text before a run.
constexpr int kFirstDayOfWeek = 0;
constexpr int kLastDayOfWeek = 6;

// GGA alone ($GNGGA, $GPGGA, $BDGGA); the line carries the caller's day
// number (kFirstDayOfWeek to kLastDayOfWeek) and the UTC seconds of day.
// Results as above.
int ConvertGgaToTxt(const std::string& logPath, int checkFlag, int dayNumber, const std::atomic<bool>* stop = nullptr,
                    std::string* lost = nullptr);

// The ".dat" table of a log: same folder and base name, ".dat".
std::string GgaDatPath(const std::string& logPath);

// GGA alone ($GNGGA, $GPGGA, $BDGGA) into the ".dat" table: whole seconds of
// day, latitude, longitude, height, HDOP, the station field, quality and
// satellite count per fix. Results as above.
int ConvertGgaToDat(const std::string& logPath, int checkFlag, const std::atomic<bool>* stop = nullptr,
                    std::string* lost = nullptr);

}  // namespace accuracy
