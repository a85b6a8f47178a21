/*
 * Turns single text lines of a receiver log into rows of output tables, one line per call. A
 * typical extractor checks the log name and the word "FINE", scans week and time from the header,
 * moves past ";" to the body, picks fields by position and writes one row. Some drop a line that
 * does not scan in full, others write zeros for what they could not read. The PPS, slant and event
 * extractors compare a line with values kept in TheExtractionState() from earlier calls, so lines
 * must come in log order. Small helpers at the end check DOP lines and build histograms.
 */
#include "app/extraction/status_extractors.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "app/extraction/extraction_state.h"
#include "app/extraction/text_reader.h"
#include "app/extraction/number_format.h"

using namespace textread;

namespace {

// 7 days of 86400 seconds. A week difference times this, plus the difference of the seconds, gives
// an interval that stays right across the end of a week.
constexpr double kSecondsPerWeek = 604800.0;

// The time value these tables carry in a fixed column; always 0.
constexpr double kZeroTime = 0.0;

// Week and milliseconds of the millisecond header (fields 4 and 5).
struct MillisecondHeader {
    int week = 0;
    int milliseconds = 0;
    // The divisor is a double so that the fraction survives: 345678 ms gives 345.678 s.
    double seconds() const { return milliseconds / 1000.0; }
};

MillisecondHeader ReadMillisecondHeader(std::string_view text) {
    MillisecondHeader h;
    // The result of the scan is not checked, so a number that cannot be read stays 0. Each skipped
    // field needs at least one character; an empty one ends the scan early.
    ScanText(text, "%*[^,],%*[^,],%*[^,],%*[^,],%d,%d,", &h.week, &h.milliseconds);
    return h;
}

// The index of the first ";", or npos.
std::size_t SemicolonOf(std::string_view text) { return text.find(';'); }

}  // namespace

// The order here is the order of the name list and of the rows ExtractPerfStat writes. Keep the
// number of entries equal to kTaskNameCount: a shorter list would leave null pointers at the end,
// which the loops over this array would read as text.
const char* const kTaskNames[kTaskNameCount] = {
    "RTQMain",       "IDLE",         "SerialPort0_IO",  "SerialPort1_IO", "SerialPort2_IO",  "Tmr Svc",
    "StartRtq",      "RTQBBPackage", "commist1",        "SerialPort1_Msg", "SerialPort2_Msg", "RTQBBMessage",
    "RtqMatchedRTKDe", "commist2",   "RtqEventDev",     "SerialPort0_Msg", "RtqNVM",          "RtqRTCMDecoder",
};

// Writes a row only when all eight values were read, so a short or damaged line leaves no partial
// row. The b variables carry the 1-based number of their body field: b6 follows the skipped fifth
// field, and b10 follows three more skipped ones.
void ExtractHwStatus(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "HWSTATUSA") || !Contains(text, "FINE")) return;
    int week = 0, milliseconds = 0, b1 = 0;
    double b2 = 0, b3 = 0, b4 = 0, b6 = 0;
    unsigned b10 = 0;
    const int read = ScanText(
        text, "%*[^,],%*[^,],%*[^,],%*[^,],%d,%d,%*[^,],%*[^,],%*[^,],%*[^;];%d,%lf,%lf,%lf,%*[^,],%lf,%*[^,],%*[^,],%*[^,],%x",
        &week, &milliseconds, &b1, &b2, &b3, &b4, &b6, &b10);
    if (read != 8) return;
    // b1 is scaled down by 1000 (45123 becomes 45.123). The hexadecimal b10 is written as a signed
    // decimal, so "0000001F" becomes 31, and it comes before b6 in the row.
    WriteRow(table, "%d,%lf,%lf,%lf,%lf,%lf,%d,%lf\r\n", week, milliseconds / 1000.0, b1 / 1000.0, b2, b3, b4,
             static_cast<int>(b10), b6);
}

// Same all-or-nothing rule as ExtractHwStatus, here with six values: two from the header and the
// first four body fields.
void ExtractEnvInfo(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "ENVINFOA") || !Contains(text, "FINE")) return;
    int week = 0, milliseconds = 0, b1 = 0, b3 = 0, b4 = 0;
    float b2 = 0;
    const int read = ScanText(text, "%*[^,],%*[^,],%*[^,],%*[^,],%d,%d,%*[^,],%*[^,],%*[^,],%*[^;];%d,%f,%d,%d,", &week,
                              &milliseconds, &b1, &b2, &b3, &b4);
    if (read != 6) return;
    WriteRow(table, "%d,%lf,%d,%.2f,%d,%d\r\n", week, milliseconds / 1000.0, b1, b2, b3, b4);
}

// Takes body fields 2, 4 and 6. Unlike the two extractors above it does not insist on a full scan:
// a line without ";" still gives a row, with zeros for the body values.
void ExtractFreqJamStatus(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!Contains(text, "FINE") || !StartsAt(text, 1, "FREQJAMSTATUS")) return;
    const MillisecondHeader h = ReadMillisecondHeader(text);
    int b2 = 0, b4 = 0, b6 = 0;
    const std::size_t semicolon = SemicolonOf(text);
    if (semicolon != std::string_view::npos) ScanAt(text, semicolon, ";%*[^,],%d,%*[^,],%d,%*[^,],%d,", &b2, &b4, &b6);
    WriteRow(table, "%d %.2lf %d %d %d\r\n", h.week, h.seconds(), b2, b4, b6);
    std::fflush(table);
}

// Tests only for "FINE", so the caller has to pass the right kind of line.
void ExtractMowStatus(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!Contains(text, "FINE")) return;
    int week = 0;
    double milliseconds = 0;
    // The milliseconds are read as a double, so a fractional part in the text is kept.
    ScanText(text, "%*[^,],%*[^,],%*[^,],%*[^,],%d,%lf,%*[^,],%*[^,],%*[^,],%*[^;];", &week, &milliseconds);
    int b21 = 0;
    const std::size_t semicolon = SemicolonOf(text);
    // The walk starts at the ";" and passes 20 commas, which lands on body field 21. The fields
    // between are not parsed, so empty ones do no harm.
    if (semicolon != std::string_view::npos) ScanAt(text, StepPastCommas(text, semicolon, 20), "%d", &b21);
    WriteRow(table, "%d %lf %d \n", week, milliseconds / 1000.0, b21);
}

// Skips body field 1 and writes fields 2 to 5 with six decimals. As in ExtractMowStatus the log
// name is left to the caller, and unread values are written as 0.
void ExtractTropInfo(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!Contains(text, "FINE")) return;
    const MillisecondHeader h = ReadMillisecondHeader(text);
    double b[4] = {};
    const std::size_t semicolon = SemicolonOf(text);
    if (semicolon != std::string_view::npos) ScanAt(text, semicolon, ";%*[^,],%lf,%lf,%lf,%lf,", &b[0], &b[1], &b[2], &b[3]);
    WriteRow(table, "%d %.2lf %.6lf %.6lf %.6lf %.6lf\r\n", h.week, h.seconds(), b[0], b[1], b[2], b[3]);
    std::fflush(table);
}

void ExtractRxStatus(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "#RXSTATUSA,") || !Contains(text, "FINE")) return;
    int week = 0;
    double seconds = 0;
    // This header has one more field before the week than the millisecond header, and its time is
    // already in seconds, so ReadMillisecondHeader would pick the wrong columns.
    if (ScanText(text, "%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%d,%lf", &week, &seconds) != 2) return;
    const std::size_t semicolon = SemicolonOf(text);
    if (semicolon == std::string_view::npos) return;
    unsigned b10 = 0;
    // Nine body fields are skipped to reach the tenth. If one of the nine is empty the scan stops,
    // nothing is assigned and the line gives no row.
    if (ScanAt(text, semicolon, ";%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%x", &b10) != 1) return;
    WriteRow(table, "%d %.3f %d\n", week, seconds, static_cast<int>(b10));
}

void ExtractTpfInfo(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "TPFINFO")) return;
    int f[3] = {};
    // The scan starts after the first character, skips the log name and takes the three numbers
    // behind it. These lines are read without a time, hence the constant in the first column.
    ScanAt(text, 1, "%*[^,],%d,%d,%d", &f[0], &f[1], &f[2]);
    WriteRow(table, "%.3f,%d,%d,%d\r\n", kZeroTime, f[0], f[1], f[2]);
}

void ExtractTsvNum(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "TSVNUM,")) return;
    unsigned m[8] = {};
    // The width of 5 splits each run of ten hexadecimal digits into two numbers of 20 bits.
    // "0000F00003" gives 0x0000F and 0x00003.
    ScanAt(text, 1, "%*[^,],%05x%05x,%05x%05x,%05x%05x,%05x%05x", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]);
    // Each group is two masks of twenty satellites.
    int count[4] = {};
    for (int g = 0; g < 4; ++g) {
        // Counts the set bits of both halves: 0x0000F and 0x00003 give 4 + 2 = 6. The mask keeps
        // each half to 20 bits, so a group never exceeds 40, even if a minus sign in the text made
        // "%x" set higher bits.
        count[g] = std::popcount(m[2 * g] & 0xFFFFFu) + std::popcount(m[2 * g + 1] & 0xFFFFFu);
    }
    WriteRow(table, "%.3f,%d,%d,%d,%d\r\n", kZeroTime, count[0], count[1], count[2], count[3]);
}

void ExtractBaseInfo(const char*, std::FILE*) {}

// Writes a row for every "FINE" line, with 0 in the last column except on the one line that
// completes a measurement. The start of the interval comes from FirstFixEpoch, which has to be set
// before; this function only measures from it, marks it done and resets it.
void ExtractPpsStatus(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!Contains(text, "FINE")) return;
    const MillisecondHeader h = ReadMillisecondHeader(text);
    int state = 0, b3 = 0;
    const std::size_t semicolon = SemicolonOf(text);
    if (semicolon != std::string_view::npos) ScanAt(text, semicolon, ";%d,%*[^,],%d,", &state, &b3);
    FirstFixRecord& fix = TheExtractionState().FirstFixEpoch;
    double timeToPps = 0.0;
    // Three conditions: a fix time is known, the PPS has reached state 3, and this fix has not
    // been measured yet.
    if (fix.seconds > 0 && state == 3 && fix.done == 0) {
        // Example: a fix in week 2200 at 604790 s and a PPS in week 2201 at 5 s give 604800 + 5 -
        // 604790 = 15 s.
        timeToPps = (h.week - fix.week) * kSecondsPerWeek + h.seconds() - fix.seconds;
        fix.done = 1;
    }
    // Falling below state 2 after a finished measurement clears the record, so that a later fix
    // can be timed again. State 2 leaves it alone. A line whose state could not be read counts as
    // state 0 here.
    if (state < 2 && fix.done != 0) fix.Reset();
    WriteRow(table, "%d %.3lf %d %d  %.2lf\r\n", h.week, h.seconds(), state, b3, timeToPps);
    std::fflush(table);
}

namespace {

struct SlantCode {
    std::string_view word;
    int code;
};

// Searched in this order over the whole line; the first word found wins.
constexpr SlantCode kSlantCodes[] = {
    {"WAITING", 0}, {"STATIC", 5}, {"RTKNOFIX", 8}, {"MOVING", 10}, {"INSBIGERR", 12}, {"CONVERGENCE", 15},
};

}  // namespace

// Can write two kinds of rows to the same table: a duration row when a convergence ends a static
// phase, then the status row. The duration row comes first and does not depend on the body being
// readable.
void ExtractSlantStatus(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "#SLANTSTATUSA") || !Contains(text, "FINE")) return;
    int idle = 0, week = 0, milliseconds = 0;
    ScanText(text, "%*[^,],%d,%*[^,],%*[^,],%d,%d", &idle, &week, &milliseconds);
    const double seconds = milliseconds / 1000.0;
    EpochTime& start = TheExtractionState().SlantStaticStart;
    // Each "STATIC" line overwrites the start, so the duration runs from the last one and not from
    // the beginning of the static phase.
    if (Contains(text, "STATIC")) start = EpochTime{week, seconds};
    if (Contains(text, "CONVERGENCE") && start.week > 0) {
        WriteRow(table, "%d %.3f %.3f 0 0 0 0 \n", start.week, start.seconds,
                 (week - start.week) * kSecondsPerWeek + seconds - start.seconds);
        // A week of 0 means that no start is pending. Without this, every further "CONVERGENCE"
        // line would write another duration from the same start.
        start.week = 0;
    }
    const std::size_t semicolon = SemicolonOf(text);
    if (semicolon == std::string_view::npos) return;
    char status[64] = {};
    int b2 = 0, b3 = 0, b5 = 0;
    // All four values must be there, including a status word that is not empty. The word is read
    // to get past it; the code below comes from the search over the whole line.
    if (ScanAt(text, semicolon, ";%[^,],%d,%d,%*[^,],%d", status, &b2, &b3, &b5) != 4) return;
    // Stays -1 in the row when none of the listed words occurs in the line.
    int code = -1;
    for (const SlantCode& row : kSlantCodes) {
        if (Contains(text, row.word)) {
            code = row.code;
            break;
        }
    }
    WriteRow(table, "%d %.3f  %d %d %d %d  1\n", week, seconds, code, b2, b3, b5);
}

namespace {

struct ClockStatusRow {
    std::string_view word;
    int code;
};

// Compared as whole words in ExtractTime, so "VALID" is not taken for a part of "INVALID" and the
// order of the rows does not matter.
constexpr ClockStatusRow kClockStatusCodes[] = {
    {"VALID", 0}, {"CONVERGING", 1}, {"ITERATING", 2}, {"INVALID", 3}, {"ERROR", 4},
};

}  // namespace

// Walks the line field by field: time status, week and seconds from the header, then clock status,
// three offsets, six UTC parts and the UTC status from the body. Drops lines with an "UNKNOWN"
// time status, an "INVALID" UTC status or week 0.
void ExtractTime(const char* line, std::FILE* table, int variant) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "TIMEA")) return;
    std::size_t p = StepPastCommas(text, 0, 4);
    char timeStatus[32] = {};
    ScanAt(text, p, "%[^,]", timeStatus);
    if (std::strncmp(timeStatus, "UNKNOWN", 7) == 0) return;
    p = StepPastComma(text, p);
    int week = 0;
    double seconds = 0;
    ScanAt(text, p, "%i,%lf", &week, &seconds);

    int clockCode = 0;
    double offset = 0, offsetDeviation = 0, utcOffset = 0;
    int utc[6] = {};  // year, month, day, hour, minute, milliseconds
    std::string_view utcStatus;
    const std::size_t body = BodyStart(text);
    if (body != 0) {
        char clockStatus[20] = {};
        ScanAt(text, body, "%[^,]", clockStatus);
        for (const ClockStatusRow& row : kClockStatusCodes) {
            if (row.word == clockStatus) clockCode = row.code;
        }
        // The walker starts on the clock status, body field 1. Each loop steps before it reads, so
        // the offsets come from fields 2 to 4 and the UTC parts from fields 5 to 10.
        FieldWalker walk(text, body);
        for (double* value : {&offset, &offsetDeviation, &utcOffset}) {
            walk.Next();
            *value = walk.Read<double>("%lf");
        }
        for (int& value : utc) {
            walk.Next();
            value = walk.Read<int>("%i");
        }
        walk.Next();
        const std::string_view rest = walk.Rest();
        // The UTC status is the last field and is followed by "*", which must be cut off for the
        // exact comparisons below. Without a "*" the whole rest is kept.
        utcStatus = rest.substr(0, rest.find('*'));
    }
    if (utcStatus == "INVALID") return;
    const int utcValid = utcStatus == "VALID" ? 1 : 0;
    // Also catches a week that could not be read, since it starts as 0.
    if (week == 0) return;
    WriteRow(table, "%i,%10.3f,%i,%18.9e,%18.9e,%18.9e,%i,%2i,%2i,%2i,%2i,%5i,%i,%d\n", week, seconds, clockCode, offset,
             offsetDeviation, utcOffset, utc[0], utc[1], utc[2], utc[3], utc[4], utc[5], utcValid, variant);
    std::fflush(table);
}

// Picks one of two layouts by counting tokens, scans the line in one call and writes selected
// fields and single flag bits in the order of the table, not of the line. Values that do not scan
// stay 0 and are still written.
void ExtractClkDt(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "#CLKDTA")) return;
    // Tokens as a comma tokenizer sees them: runs of characters between
    // commas, empty runs not counted.
    int tokens = 0;
    bool inToken = false;
    // Only commas separate here, so the last header field and the first body field, joined by ";",
    // count as one token. "A,,B;C" has two tokens.
    for (char c : text) {
        if (c == ',') {
            inToken = false;
        } else if (!inToken) {
            inToken = true;
            ++tokens;
        }
    }
    // The long layout has 10 header fields and 31 body fields, less one for the pair joined by
    // ";": 10 + 31 - 1 = 40. A change to the format has to change this count too.
    constexpr int kLongFormTokens = 40;
    int week = 0;
    // Seconds of week are read as a double: a 32-bit float would move them
    // by up to 16 ms.
    double seconds = 0;
    unsigned b1 = 0, b3 = 0, f = 0, g = 0;
    // d and r are indexed by the 1-based body field, and each field uses the one that fits its
    // type; the other entry stays 0. Fields 1, 3, 4 and 5 go to b1, b3, f and g.
    int d[32] = {};
    double r[32] = {};
    // Gives bit n of a word as 0 or 1. With 0x13, bits 0, 1 and 4 give 1.
    auto bit = [](unsigned word, int n) { return static_cast<int>((word >> n) & 1u); };
    if (tokens == kLongFormTokens) {
        ScanText(text,
                 "%*[^,],%*[^,],%*d,%*f,%*[^,],%d,%lf,%*[^,],%*[^,],%*[^;];%u,%d,%u,%08x,%08x,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,"
                 "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%d,%d,%lf,%lf,%lf",
                 &week, &seconds, &b1, &d[2], &b3, &f, &g, &d[6], &d[7], &d[8], &d[9], &d[10], &d[11], &d[12], &d[13],
                 &d[14], &d[15], &d[16], &r[17], &r[18], &r[19], &r[20], &r[21], &r[22], &r[23], &r[24], &r[25], &r[26],
                 &d[27], &d[28], &r[29], &r[30], &r[31]);
        if (week == 1) return;
        WriteRow(table,
                 "%d,%.3f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.3lf,%.3lf,%.3lf,%.3lf,%.3lf,%.3lf,%.3lf,%d,%d,%d,%d,"
                 "%.3lf,%.3lf,%.3lf,%d,%d,%.3lf \r\n",
                 week, seconds, bit(f, 0), bit(f, 1), bit(f, 2), bit(f, 3), bit(g, 0), bit(g, 1), bit(g, 2), bit(g, 3),
                 static_cast<int>(b3), d[11], d[12], d[13], d[14], d[15], bit(f, 4), bit(g, 4), d[16], r[18], r[19],
                 r[20], r[21], r[22], r[23], r[24], d[9], d[10], d[27], d[28], r[29], r[30], r[31], bit(f, 6),
                 bit(g, 6), r[17]);
    } else {
        // Every token count other than 40 is read this way. The body has 21 fields here, and from
        // field 9 on the numbering differs from the long form.
        ScanText(text,
                 "%*[^,],%*[^,],%*d,%*f,%*[^,],%d,%lf,%*[^,],%*[^,],%*[^;];%u,%d,%u,%08x,%08x,%d,%d,%d,%d,%d,%d,%d,%d,%d,"
                 "%lf,%lf,%lf,%lf,%lf,%lf,%lf",
                 &week, &seconds, &b1, &d[2], &b3, &f, &g, &d[6], &d[7], &d[8], &d[9], &d[10], &d[11], &d[12], &d[13],
                 &d[14], &r[15], &r[16], &r[17], &r[18], &r[19], &r[20], &r[21]);
        if (week == 1) return;
        // These 22 columns stand where the long form has its first 22. d[9] to d[13] fill the
        // places that d[11] to d[15] fill there, and d[14] that of d[16].
        WriteRow(table, "%d,%.3f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.3lf,%.3lf,%.3lf \r\n", week, seconds,
                 bit(f, 0), bit(f, 1), bit(f, 2), bit(f, 3), bit(g, 0), bit(g, 1), bit(g, 2), bit(g, 3),
                 static_cast<int>(b3), d[9], d[10], d[11], d[12], d[13], bit(f, 4), bit(g, 4), d[14], r[18], r[19],
                 r[20]);
    }
}

namespace {

// These codes belong to the event table only. PosTypeFromText has its own numbers for some of the
// same words, such as 16 for "SINGLE" where this table has 30, so the two cannot be exchanged.
struct EventPosType {
    std::string_view word;  // compared over its own length
    int code;
};

// "INS," carries its comma so that it does not take the INS_... words.
constexpr EventPosType kEventPosTypes[] = {
    {"NARROW_INT", 50}, {"WIDE_INT", 49},   {"FIXEDPOS", 51},     {"NARROW_FLOAT", 34}, {"PSRDIFF", 11},
    {"L1_FLOAT", 32},   {"L1_INT", 48},     {"INS,", 52},         {"INS_PSRSP", 53},    {"INS_PSRDIFF", 54},
    {"INS_RTKFIXED", 56}, {"SINGLE", 30},   {"WAAS", 25},         {"SBAS", 25},
};

}  // namespace

// Parses the event first, then updates the two kept copies of the best position, and only then
// decides whether to write a row. That order lets an event of an unlisted position type still
// refresh the copies.
void ExtractEventAll(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "#EVENTALLA")) return;
    int week = 0;
    double seconds = 0;
    ScanAt(text, HeaderWalkPosition(text), "%i,%lf", &week, &seconds);
    const std::size_t body = BodyStart(text);
    if (body == 0) return;
    // Four commas on is body field 5, the first of six integers. Six more commas lead to field 11,
    // which must be the solution status.
    std::size_t p = StepPastCommas(text, body, 4);
    int e[6] = {};  // event week, seconds, nanoseconds, (unused), E5, E6
    ScanAt(text, p, "%d,%d,%d,%d,%d,%d", &e[0], &e[1], &e[2], &e[3], &e[4], &e[5]);
    p = StepPastCommas(text, p, 6);
    constexpr std::string_view kComputed = "SOL_COMPUTED";
    if (!StartsAt(text, p, kComputed)) return;
    // The extra 1 steps over the comma after the status, onto the position type.
    p += kComputed.size() + 1;
    int code = 0;
    for (const EventPosType& row : kEventPosTypes) {
        if (StartsAt(text, p, row.word)) {
            code = row.code;
            break;
        }
    }
    // Past the word and its comma (for "INS," the comma is part of the word).
    p = code != 0 ? StepPastComma(text, p) : p + 5;
    double latitude = 0, longitude = 0, height = 0, undulation = 0;
    float deviation[3] = {};
    ScanAt(text, p, "%lf,%lf,%lf,%lf,%*[^,],%f,%f,%f", &latitude, &longitude, &height, &undulation, &deviation[0],
           &deviation[1], &deviation[2]);
    height += undulation;

    ExtractionState& state = TheExtractionState();
    const BestPositionRecord& last = state.LastBestPosition;
    // Keeps the latest position when the event is not earlier than it: a position at 100.0 s and
    // an event at 100 s plus 250000000 ns differ by 0.25 s, so it is copied. For an earlier event
    // both copies stay as they were. The second copy also needs the header time to equal the
    // position time exactly.
    if ((e[0] - last.week) * kSecondsPerWeek + (e[1] + e[2] / 1e9 - last.seconds) >= 0) {
        if ((week - last.week) * kSecondsPerWeek + seconds - last.seconds == 0) state.BestPositionAtEventLine = last;
        state.BestPositionBeforeEvent = last;
    }
    if (code == 0) return;
    const BestPositionRecord& before = state.BestPositionBeforeEvent;
    const BestPositionRecord& at = state.BestPositionAtEventLine;
    WriteRow(table,
             "%i %.3f %d %d %d %d %d %d %.11f %.11f %.4f %.3f %i %.3f %.11f %.11f %.4f %i %.3f %.11f %.11f %.4f %.4f %.4f %.4f\n",
             week, seconds, code, e[0], e[1], e[2], e[4], e[5], latitude, longitude, height, kZeroTime, before.week,
             before.seconds, before.latitude, before.longitude, before.height, at.week, at.seconds, at.latitude,
             at.longitude, at.height, deviation[0], deviation[1], deviation[2]);
}

// Works in two passes: the line is first parsed into TaskLoadList, then the list is searched once
// per known task. Rows thus come in the order of kTaskNames, whatever the order in the line.
void ExtractPerfStat(const char* line, std::FILE* table, std::FILE* taskNameTable, int* headerPending) {
    if (table == nullptr) return;
    ExtractionState& state = TheExtractionState();
    // Cleared before the line is checked, so that a rejected line leaves an empty list and not the
    // loads of an earlier one.
    state.TaskLoadList.clear();
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "PERFSTATA") || !Contains(text, ",FINE,")) return;
    int week = 0;
    double seconds = 0;
    ScanAt(text, HeaderWalkPosition(text), "%i,%lf", &week, &seconds);
    int loopCount = 0;
    const std::size_t loop = text.find("NVMLOOPCOUNT:");
    if (loop != std::string_view::npos) ScanAt(text, loop, "%*[^:]:%d", &loopCount);

    // Name, count, load; again while the last comma step found a comma.
    const std::size_t body = BodyStart(text);
    if (body != 0) {
        TaskLoadRecord record;
        std::size_t p = body;
        bool found = true;
        while (found) {
            ScanAt(text, p, "%[^,]", record.name);
            p = StepPastComma(text, p);
            ScanAt(text, p, "%d", &record.count);
            p = StepPastComma(text, p);
            ScanAt(text, p, "%lf", &record.load);
            p = StepPastComma(text, p, &found);
            // Stored before the loop tests found, because the last triple has no comma behind its
            // load and would otherwise be lost.
            state.TaskLoadList.push_back(record);
        }
    }

    // Reached only by an accepted line, so the flag stays set until the first one. A null name
    // table leaves the flag set as well.
    if (headerPending != nullptr && *headerPending == 1 && taskNameTable != nullptr) {
        std::string names;
        for (const char* name : kTaskNames) {
            names += name;
            names += "\r\n";
        }
        std::fwrite(names.data(), 1, names.size(), taskNameTable);
        std::fflush(taskNameTable);
        *headerPending = 0;
    }
    for (const char* name : kTaskNames) {
        const std::string_view task(name);
        for (const TaskLoadRecord& record : state.TaskLoadList) {
            // Compares only the length of the known name, so a longer name in the line also
            // matches. The first match is written; a task that is not in the line gets no row.
            if (std::string_view(record.name).substr(0, task.size()) == task) {
                WriteRow(table, "%d %.3f %d %.3f %d \r\n", week, seconds, record.count, record.load, loopCount);
                break;
            }
        }
    }
}

void CheckDopLine(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "PSRDOPA") && !StartsAt(text, 1, "RTKDOPA") && !StartsAt(text, 1, "PSRDOP2A") &&
        !StartsAt(text, 1, "RTKDOP2A")) {
        return;
    }
    const std::size_t body = BodyStart(text);
    double v[5] = {};
    ScanAt(text, body, "%lf,%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3], &v[4]);
    // Written as a positive test so that NaN, which fails both comparisons, counts as out of
    // range.
    auto inRange = [](double x) { return x >= 0 && x <= 9999; };
    bool bad = !inRange(v[0]) || !inRange(v[1]) || !inRange(v[2]) || !inRange(v[4]);
    constexpr int kMaxSatellites = 477;
    // Six commas on is body field 7, the number of satellites; their PRNs follow it.
    std::size_t p = StepPastCommas(text, body, 6);
    int count = 0;
    ScanAt(text, p, "%d,", &count);
    if (count < 0 || count > kMaxSatellites) {
        bad = true;
    } else {
        for (int i = 0; i < count && !bad; ++i) {
            p = StepPastComma(text, p);
            int prn = 0;
            ScanAt(text, p, "%d,", &prn);
            // A PRN that cannot be read is still 0 and so marks the line as bad too.
            if (prn < 1 || prn > 222) bad = true;
        }
    }
    if (bad) WriteRow(table, "%s\n", text);
}

void CountInBins(double value, int counters[9], const double limits[8]) {
    for (int i = 0; i < 8; ++i) {
        // A limit belongs to its own bin: with limits 1, 2, ... the value 2.0 goes to counter 1.
        // The limits must rise, as the first hit ends the search. NaN fails every comparison and
        // lands in counter 8.
        if (value <= limits[i]) {
            ++counters[i];
            return;
        }
    }
    ++counters[8];
}

void BinsToPercent(const int counters[9], double total, double percentages[9]) {
    // 25 of a total of 200 gives 12.5. The total is the caller's, so the results add up to 100
    // only if it equals the sum of the counters.
    for (int i = 0; i < 9; ++i) percentages[i] = total == 0 ? 0.0 : counters[i] * 100.0 / total;
}
