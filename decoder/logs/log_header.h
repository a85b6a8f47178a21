// What every "#" log parser does first: the argument checks, the CRC re-check,
// the text header (form A or form B) turned into the binary header image, and
// the place where the body starts.
//
// Parser interface, shared by every parser of the receiver logs:
//   int parse(const char* text, int32_t length, void* record)
// text: the framed line from its "#" up to and including the eight characters
// behind the "*", zero-terminated; length: its length; record: zero-filled,
// of the size the dispatcher table gives for the id. Result kLogParsed when the
// record was filled, kLogRefused when the text was refused (the record is then
// left as it was). A parser never reads past text[length] or the first NUL, and
// never writes past its record.
#pragma once

#include <cstdint>
#include <string_view>

#include "decoder/logs/log_records.h"

namespace sarnel {

inline constexpr int kLogParsed = 0;
inline constexpr int kLogRefused = 2;

using LogParser = int (*)(const char* text, int32_t length, void* record);

// Capacity of the word buffers of the parsers (31 characters and the NUL).
inline constexpr size_t kLogWordBytes = 32;

enum class HeaderForm { A, B };

// The CRC re-check: CRC-32 of the characters from the second one up to the one
// before the first "*", against the hexadecimal number behind the "*" (at most
// eight digits, either case; 0 when none can be read).
bool checkLogTextCrc(std::string_view text);

// Steps 1 and 2 of every parser: a text and a record, a length that is not
// negative, for form B a "*" no further than length - 6 from the start, and a
// good CRC. On success `text` is the line (cut at its first NUL).
bool openLogText(const char* text, int32_t length, const void* record, HeaderForm form,
                 std::string_view& out);

// Text header form A into a LogHeader24 (sync bytes set, id and length left to
// the caller): "%*[^,],%f,%[^,],%[^,],%u,%u,%ld,%d,%d,%d", or with signed week
// and milliseconds for the AGRIC log. `extra`, when given, reads one more
// integer behind the nine (OBSVM). Gives the number of values read.
int scanHeaderA(std::string_view text, LogHeader24& header, bool signedTimes = false, int64_t* extra = nullptr);

// Text header form B into a LogHeader28 (sync bytes, header length 28, message
// type 0 set; id and length left to the caller):
// "%*[^,],%[^,],%d,%f,%[^,],%d,%lf,%d,%d,%d". Values that are not read keep
// their starting values (port and time status 0, second trailing integer 14,
// the rest 0). The milliseconds are the exact decimal product of the seconds
// text and 1000, truncated toward zero ("256.229" gives 256229). Gives the
// number of values read.
int scanHeaderB(std::string_view text, LogHeader28& header);

// Milliseconds of a seconds text [begin, end) whose value `seconds` was read
// from it: exact for plain decimal texts, the truncated product otherwise.
uint32_t millisecondsFromSeconds(const char* begin, const char* end, double seconds);

// The body: the text behind the first ";", or nullptr when there is none.
const char* bodyStart(std::string_view text);
// The position of the first ";" itself, or nullptr.
const char* semicolon(std::string_view text);

// Does `text` contain `name` anywhere?
inline bool textHas(std::string_view text, std::string_view name) {
    return text.find(name) != std::string_view::npos;
}

}  // namespace sarnel
