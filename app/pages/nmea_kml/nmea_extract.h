// The "Get Data" and "Split File" operations of the "Nema" page: NMEA and
// GGA sentences extracted beside a log, GGA within a time window and by fix
// quality, and a log split into parts by a fixed string or a fixed period.
// Every output goes into the log's own folder, named after the log.
//
// Every output is put in place whole or not at all (files_into_place.h):
// an extraction is written under a name of its own beside its place and
// takes it once the log was read whole; the parts of a split (appended to
// the parts of an earlier split, as the page always did) are written, with
// the earlier text of each part they append to, into a folder of the run's
// own and go into the split's folder together at the end. A stop (`stop`
// set) ends a reader after the line it is reading: it returns
// kExtractStopped and puts nothing of that log in place, so the files there
// hold what they held before.
#pragma once

#include <atomic>
#include <string>

#include "app/pages/common/log_reading.h"

namespace nemakml {

// What the GGA extractors keep.
enum class GgaFilter { All, Fixed, Float, Rtk };

// A reader ended by the stop: nothing of the log's output was put in place.
inline constexpr int kExtractStopped = 2;

// The output file of an extraction: the log's folder and name + suffix
// ("_NEMA.log", "_GGA.log", "_GGAE4.log", "_GGAE5.log", "_GGAE45.log").
std::string ExtractionOutputPath(const std::string& logPath, const char* suffix);

// Every reader below reads the log as every reader of a log does
// (log_reading.h): a log not read whole as it was opened (a read that
// failed, a change while it was read) is a failure, its loss in the shared
// words into `lost`. Every other failure puts its reason there too, in the
// words every mode uses: a log that cannot be read (log_list.h), an output
// that cannot be made or written, a line holding more than one "$". A
// success leaves `lost` as it was.

// Every "$GP", "$GN", "$BD" and "$GL" sentence up to its "*" and the two
// characters after it (at most 90 bytes to the "*"); 1, or -1 when the log
// or the output cannot be opened or the log was not read whole.
int ExtractNmeaLog(const std::string& logPath, std::string* lost = nullptr,
                   const std::atomic<bool>* stop = nullptr);

// The GGA sentences with start <= hhmmss <= end and the filter's fix
// quality; with `checkSums` only sentences whose checksum matches. 1 on
// success; -1 when the log or the output cannot be opened or the log was
// not read whole; otherwise the 0-based number of the first line holding
// more than one "$" (the extraction stops there). A failure never reads as
// 1: a line 1 failure is reported as line 1 through `failedLine`. The
// sentences before a line with more than one "$" are put in place all the
// same (the output made stays when a later step fails).
int ExtractGgaSentences(const std::string& logPath, int start, int end, GgaFilter filter, int checkSums,
                        long long& failedLine, std::string* lost = nullptr,
                        const std::atomic<bool>* stop = nullptr);

// Splits the log into "<name>_FixedString/Split<N>.txt": a line holding the
// string ends one part and begins the next. 1, or 0 when the log cannot be
// opened or was not read whole (or the folder or a part cannot be made or
// put in place); the folder and its parts then hold what they held.
int SplitByFixedString(const std::string& logPath, const std::string& text, std::string* lost = nullptr,
                       const std::atomic<bool>* stop = nullptr);

// Splits the log into "<name>_FixedPeriod/Split<k>.txt" by the time since
// the first CRC-checked epoch, in periods of `period` seconds. 1, or 0 as
// above.
int SplitByFixedPeriod(const std::string& logPath, int period, std::string* lost = nullptr,
                       const std::atomic<bool>* stop = nullptr);

// One line of at most 10239 characters, its line feed kept and NUL bytes
// read as blanks; 0 at the end of the file (an unterminated last line is
// not a line).
int ReadTextLine(pages::TextModeLogLines& file, char* buffer, int& length);

// Field n (n >= 1) of a comma-separated text: the text after the n-th comma
// up to the next comma or the end, into `out` (255 bytes); 0 when the text
// holds fewer than n commas (`out` left as it was).
int GetCsvField(const char* text, char* out, int n);

}  // namespace nemakml
