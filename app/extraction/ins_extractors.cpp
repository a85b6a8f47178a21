/*
 * Turns INS, attitude, dead-reckoning and corrected inertial log lines into table rows. Each
 * extractor takes one line, reads the header time and the body either with a scan format or by
 * cutting the line at its commas, and writes at most one row. Status and solution words become
 * numbers through small prefix tables, where 0 also stands for an unknown word; several extractors
 * use that 0 to drop the line. Nothing is kept between calls, so the extractors can run in any
 * order.
 */
#include "app/extraction/ins_extractors.h"

#include <array>
#include <cstdlib>

#include "app/extraction/text_reader.h"
#include "app/extraction/number_format.h"
#include "app/extraction/text_helpers.h"

using namespace textread;

namespace {

// A word that begins with name has this code, so name may be a whole word or just a prefix.
struct CodeRow {
    std::string_view name;
    int code;
};

// INS_INACTIVE shares 0 with words not listed, so callers that drop code 0 drop inactive and
// unknown states alike.
constexpr CodeRow kInsStatusCodes[] = {
    {"INS_INACTIVE", 0},
    {"INS_ALIGNING", 1},
    {"INS_HIGH_VARIANCE", 2},
    {"INS_SOLUTION_GOOD", 3},
    {"INS_SOLUTION_FREE", 6},
    {"INS_ALIGNMENT_COMPLETE", 7},
    {"DETERMINING_ORIENTATION", 8},
    {"RTQ_WAITING_INITIALPOS", 9},
};

// Numbers the last two common words differently from the table above.
constexpr CodeRow kAttitudeStatusCodes[] = {
    {"INS_INACTIVE", 0},
    {"INS_ALIGNING", 1},
    {"INS_HIGH_VARIANCE", 2},
    {"INS_SOLUTION_GOOD", 3},
    {"INS_SOLUTION_FREE", 4},
    {"INS_ALIGNMENT_COMPLETE", 5},
};

constexpr CodeRow kInsPosTypeCodes[] = {
    {"INS_SBAS", 52},
    {"INS_PSRSP", 53},
    {"INS_PSRDIFF", 54},
    {"INS_RTKFLOAT", 55},
    {"INS_RTKFIXED", 56},
};

// WAAS and WIDE_INT share 31; any word beginning with "SBA" is 29.
constexpr CodeRow kDrPosTypeCodes[] = {
    {"NARROW_INT", 50},
    {"FIXEDPOS", 51},
    {"NARROW_FLOAT", 34},
    {"PSRDIFF", 11},
    {"L1_FLOAT", 32},
    {"L1_INT", 48},
    {"SINGLE", 30},
    {"WAAS", 31},
    {"WIDE_INT", 31},
    {"SBA", 29},
};

// Compares only as many characters as the row's name has: "SBAS" matches "SBA" and gives 29, while
// a word shorter than the name cannot match. The first match wins, so a new name that is a prefix
// of another must come after the longer one. An empty word gives 0.
template <std::size_t N>
int CodeOf(const CodeRow (&table)[N], std::string_view word) {
    for (const CodeRow& row : table) {
        if (word.substr(0, row.name.size()) == row.name) return row.code;
    }
    return 0;
}

// Both members start at zero; ExtractImu2VelAttBias takes week 0 as a header without a usable
// time.
struct HeaderTime {
    int week = 0;
    double seconds = 0.0;
};

HeaderTime ReadHeaderTime(std::string_view text) {
    HeaderTime t;
    ScanAt(text, HeaderWalkPosition(text), "%i,%lf", &t.week, &t.seconds);
    return t;
}

// The line cut at every comma (the ";" is no separator): up to kMax fields.
template <std::size_t kMax>
struct CommaFields {
    // The views point into the caller's line and own nothing, so they must not outlive it.
    std::array<std::string_view, kMax> field{};
    std::size_t commas = 0;  // all commas of the line, also beyond kMax fields

    // "a,b;c,d" gives the fields "a", "b;c" and "d" with commas = 2. The last header item and the
    // first body item therefore share one field, which shifts the index of every later body item
    // by one.
    explicit CommaFields(std::string_view text) {
        std::size_t start = 0;
        std::size_t index = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != ',') continue;
            // Once the array is full, further fields are dropped but commas goes on counting, so
            // callers can still test the real length of the line.
            if (index < kMax) field[index++] = text.substr(start, i - start);
            start = i + 1;
            ++commas;
        }
        // The text after the last comma is a field too, so a line with kMax - 1 commas fills the
        // array exactly.
        if (index < kMax) field[index] = text.substr(start);
    }
};

// A field read as a number: the longest number at its start, 0 when none.
int FieldInt(std::string_view field) {
    long value = 0;
    std::size_t pos = 0;
    ReadSigned(field, pos, 10, value);
    return static_cast<int>(value);
}

double FieldDouble(std::string_view field) {
    double value = 0.0;
    std::size_t pos = 0;
    ReadDouble(field, pos, value);
    return value;
}

// Reads in single precision, so the printed digits can differ from those of FieldDouble for the
// same text; swapping the two changes the table.
float FieldFloat(std::string_view field) {
    float value = 0.0f;
    std::size_t pos = 0;
    ReadFloat(field, pos, value);
    return value;
}

// IsNumericText of one field, which is not zero-terminated in the line:
// every character a digit, ".", "-" or "+" (the empty field too).
bool IsNumericField(std::string_view field) {
    // Checks characters, not number syntax: "1-2" passes, while "1e5" or a field with a "*" fails.
    // An empty field passes and is later read as 0.
    for (char c : field) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
    }
    return true;
}

}  // namespace

int InsStatusCode(std::string_view word) { return CodeOf(kInsStatusCodes, word); }
int AttitudeStatusCode(std::string_view word) { return CodeOf(kAttitudeStatusCodes, word); }
int InsPosTypeCode(std::string_view word) { return CodeOf(kInsPosTypeCodes, word); }
int DrPosTypeCode(std::string_view word) { return CodeOf(kDrPosTypeCodes, word); }

// Writes a row only for a status word with a nonzero code. The status is the last body item and is
// read up to the "*" before the checksum; without a body it stays empty, its code is 0 and no row
// is written.
void ExtractInsPva(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "#INSPVAA")) return;
    const HeaderTime t = ReadHeaderTime(text);
    int bodyWeek = 0;
    double bodySeconds = 0, latitude = 0, longitude = 0, height = 0, north = 0, east = 0, up = 0, roll = 0, pitch = 0,
           azimuth = 0;
    char status[64] = {};
    const std::size_t body = BodyStart(text);
    if (body != 0) {
        ScanAt(text, body, "%d,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%[^*]", &bodyWeek, &bodySeconds, &latitude,
               &longitude, &height, &north, &east, &up, &roll, &pitch, &azimuth, status);
    }
    const int code = InsStatusCode(status);
    if (code == 0) return;
    // The log gives north before east, but the table has east first.
    WriteRow(table, "%i,%.3lf,%i,%.3lf,%i,%.11lf,%.11lf,%.4lf,%.4lf,%.4lf,%.4lf,%.6lf,%.6lf,%.6lf\n", t.week,
             t.seconds, bodyWeek, bodySeconds, code, latitude, longitude, height, east, north, up, roll, pitch,
             azimuth);
}

void ExtractInsPvax(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "#INSPVAXA")) return;
    const HeaderTime t = ReadHeaderTime(text);
    const std::size_t body = BodyStart(text);
    // Nothing below could yield a status without a body, so the line is dropped at once.
    if (body == 0) return;
    char status[104] = {};
    char posType[104] = {};
    double latitude = 0, longitude = 0, height = 0, undulation = 0, north = 0, east = 0, up = 0, roll = 0, pitch = 0,
           azimuth = 0;
    float latDev = 0, lonDev = 0, heightDev = 0;
    // The 23rd body item: two words, ten doubles, three floats and seven skipped items come before
    // it. It is printed ahead of the three deviations although it is read after them.
    int item23 = 0;
    ScanAt(text, body,
           "%[^,],%[^,],%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%f,%f,%f,%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%*[^,],%d",
           status, posType, &latitude, &longitude, &height, &undulation, &north, &east, &up, &roll, &pitch, &azimuth,
           &latDev, &lonDev, &heightDev, &item23);
    const int code = InsStatusCode(status);
    if (code == 0) return;
    // The two heights are added, so a height of 50.0 with an undulation of -10.0 prints 40.0000.
    // Unlike the status, an unknown position type does not drop the row; it prints as 0.
    WriteRow(table, "%i,%.3lf,%i,%i,%.11lf,%.11lf,%.4lf,%.4lf,%.4lf,%.4lf,%.6lf,%.6lf,%.6lf,%d,%.4f,%.4f,%.4f\n",
             t.week, t.seconds, code, InsPosTypeCode(posType), latitude, longitude, height + undulation, east, north,
             up, roll, pitch, azimuth, item23, latDev, lonDev, heightDev);
}

namespace {

// IMUATT and GYRATTS: status word, then every body item from the third on
// passed through unchanged.
void WriteAttitudeLine(std::string_view text, int week, int milliseconds, std::FILE* table, bool flush) {
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return;
    char status[64] = {};
    char second[64] = {};
    ScanAt(text, semicolon, ";%[^,],%[^,]", status, second);
    // The tail runs from the second comma of the body (kept) to the next "*".
    const std::size_t firstComma = text.find(',', semicolon);
    if (firstComma == std::string_view::npos) return;
    const std::size_t secondComma = text.find(',', firstComma + 1);
    if (secondComma == std::string_view::npos) return;
    const std::size_t star = text.find('*', secondComma);
    if (star == std::string_view::npos) return;
    constexpr std::size_t kTailLimit = 999;
    std::string_view tail = text.substr(secondComma, star - secondComma);
    // The cut is by characters, so a tail beyond 999 may end in the middle of a number.
    if (tail.size() > kTailLimit) tail = tail.substr(0, kTailLimit);
    const int code = AttitudeStatusCode(status);
    // Drops 0 and 1, meaning unknown words, INS_INACTIVE and INS_ALIGNING; rows start with
    // INS_HIGH_VARIANCE.
    if (code < 2) return;
    // No comma stands between the 0 and the tail in the format, because the tail brings its own.
    WriteRow(table, "%d,%.3lf,%d,%d%s \n", week, milliseconds / 1000.0, code, 0, tail);
    if (flush) std::fflush(table);
}

}  // namespace

void ExtractImuAtt(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "#IMUATTA,") && !Contains(text, "FINE")) return;
    int week = 0;
    int milliseconds = 0;
    // The time is in the fifth and sixth items after the name is counted as the first four skipped
    // ones begin; the second number is taken as milliseconds.
    ScanText(text, "%*[^,],%*[^,],%*[^,],%*[^,],%d,%d", &week, &milliseconds);
    WriteAttitudeLine(text, week, milliseconds, table, false);
}

void ExtractGyrAtts(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "%GYRATTSA")) return;
    int week = 0;
    int milliseconds = 0;
    // The short header has week and milliseconds right after the name, and both must be read for a
    // row to be written.
    if (ScanText(text, "%*[^,],%d,%d", &week, &milliseconds) != 2) return;
    WriteAttitudeLine(text, week, milliseconds, table, true);
}

void ExtractDrPva(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "#DRPVAA")) return;
    const CommaFields<49> f(text);
    // Guarantees that all 49 fields were filled before any is indexed. Longer lines are accepted
    // and their extra fields ignored.
    if (f.commas < 48) return;
    const int code = DrPosTypeCode(f.field[10]);
    if (code == 0) return;
    // The columns follow the table, not the order of the log. Fields 20 and 21 are summed into one
    // height column, and field 15 is an integer in hundredths: 150 prints as 1.50.
    WriteRow(table, "%i,%.3f,%i,%.11f,%.11f,%.4f,%.6f,%.6f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.4f,%.4f,%.4f,%i,%.2f,%.7f,%.7f,%.7f\n",
             FieldInt(f.field[5]), FieldDouble(f.field[6]), code, FieldDouble(f.field[18]), FieldDouble(f.field[19]),
             FieldDouble(f.field[20]) + FieldDouble(f.field[21]), FieldDouble(f.field[16]), FieldDouble(f.field[17]),
             FieldDouble(f.field[25]), FieldDouble(f.field[26]), FieldDouble(f.field[27]), FieldDouble(f.field[31]),
             FieldDouble(f.field[32]), FieldDouble(f.field[33]), FieldFloat(f.field[22]), FieldFloat(f.field[23]),
             FieldFloat(f.field[24]), FieldInt(f.field[14]), FieldInt(f.field[15]) * 0.01, FieldFloat(f.field[34]),
             FieldFloat(f.field[35]), FieldFloat(f.field[36]));
}

// The log name is not tested here, so choosing the line is up to the caller: with an open table
// each call writes a row, and values that were not read print as zero. An unknown position type
// also prints as 0.
void ExtractInsAttCov(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    int week = 0;
    int milliseconds = 0;
    char item1[32] = {};
    char posType[36] = {};
    float v[9] = {};
    ScanText(text, "%*[^,],%d,%d;%[^,],%[^,],%f,%f,%f,%f,%f,%f,%f,%f,%f", &week, &milliseconds, item1, posType, &v[0],
             &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
    WriteRow(table, "%d %.3lf %d %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f \n", week, milliseconds / 1000.0,
             DrPosTypeCode(posType), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    std::fflush(table);
}

void ExtractGyoAcc(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "#GYOACCA")) return;
    const CommaFields<35> f(text);
    // The count must match exactly, unlike in ExtractDrPva, so a line with an item too many or too
    // few is dropped rather than read at shifted positions.
    if (f.commas != 34) return;
    if (!Contains(f.field[4], "FINE")) return;
    // These are exactly the nine fields printed below. The field readers stop at the first
    // character that does not fit, so without this check "12ab" would be written as 12.
    for (int i : {5, 6, 15, 21, 22, 23, 24, 25, 26}) {
        if (!IsNumericField(f.field[i])) return;
    }
    WriteRow(table, "%d,%.3f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%d\n", FieldInt(f.field[5]), FieldDouble(f.field[6]),
             FieldDouble(f.field[21]), FieldDouble(f.field[22]), FieldDouble(f.field[23]), FieldDouble(f.field[24]),
             FieldDouble(f.field[25]), FieldDouble(f.field[26]), FieldInt(f.field[15]));
    std::fflush(table);
}

void ExtractCorrImuData(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "CORRIMUDATAA") || FindPattern(line, "UNKNOWN", 0, nullptr) != 0) return;
    const HeaderTime t = ReadHeaderTime(text);
    double v[6] = {};
    const std::size_t body = BodyStart(text);
    // Passes over the first two body items and reads the six values after them. Without a body the
    // row is still written, with six zeros.
    if (body != 0) ScanAt(text, StepPastCommas(text, body, 2), "%lf,%lf,%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    WriteRow(table, "%i,%.3f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f\n", t.week, t.seconds, v[0], v[1], v[2], v[3], v[4],
             v[5]);
}

void ExtractImu2VelAttBias(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "IMU2VELATTBIASA") || FindPattern(line, "UNKNOWN", 0, nullptr) != 0) return;
    const HeaderTime t = ReadHeaderTime(text);
    int item1 = 0;
    double v[7] = {};
    const std::size_t body = BodyStart(text);
    if (body != 0) {
        ScanAt(text, body, "%d,%*[^,],%*[^,],%*[^,],%lf,%lf,%lf,%lf,%lf,%lf,%lf,%*[^*]", &item1, &v[0], &v[1], &v[2],
               &v[3], &v[4], &v[5], &v[6]);
    }
    // Both start at 0, so this one test drops lines whose header time or body was not read as well
    // as those whose first body item is not 1.
    if (t.week == 0 || item1 != 1) return;
    WriteRow(table, "%i,%.3f,%.6f,%.6f,%.6f,%.4f,%.4f,%.4f,%.3f\n", t.week, t.seconds, v[0], v[1], v[2], v[3], v[4],
             v[5], v[6]);
}
