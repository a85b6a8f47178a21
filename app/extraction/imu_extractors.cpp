/*
 * Turns one line of a raw inertial or magnetometer log into one line of a text table. Each
 * extractor checks the stream and the log name, reads the header time and the body items, and
 * hands them on for printing. The scaled logs meet in WriteScaledLine, which applies the factors
 * chosen by IMU type or board type and uses up the shared LatestRangeEpoch, so the order in which
 * lines are processed decides which row carries an observation epoch. The RAWGYR2 and RAWMAGX
 * extractors write their integers unscaled and leave that epoch alone.
 */
#include "app/extraction/imu_extractors.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "app/extraction/extraction_state.h"
#include "app/extraction/text_reader.h"
#include "app/extraction/number_format.h"

using namespace textread;

namespace {

// These exact values enter several factors.
constexpr double kG = 9.801660176065097;
constexpr double kPi = 3.1415926535898;

// The initializer order is gyroscope, accelerometer, rule, while the counts of an epoch come
// accelerometer first. One accelerometer count is 2 * 9.80166 / 32767, about 0.000598, and one
// gyroscope count about 0.000133 rad.
constexpr ImuScaleSet kDefaultScale{250.0 / 32767.0 * kPi / 180.0, 2.0 * kG / 32767.0, ImuTemperatureRule::None};

struct ImuTypeRow {
    int imuType;     // RAWIMUX IMU type
    int boardType;   // StaticBoardType of a RAWIMU log, -1 for none
    bool compact;    // also in the table of RAWIMUXC and RAWIMUXP
    ImuScaleSet scale;
};

// The lookups return the first matching row, so an IMU type or a board type other than -1 must
// stay unique. Type 64 has the default factors but its own temperature rule, so the row is not
// redundant.
constexpr ImuTypeRow kImuScaleTable[] = {
    {16, -1, true, {1.0850694444444445e-05, 5.0 / 32767.0, ImuTemperatureRule::None}},
    {31, 7, true, {144000.0 / 2147483648.0 * kPi / 180.0, 40000.0 / 2147483648.0, ImuTemperatureRule::Adis16488}},
    {32, -1, true, {1.0 / 2097152.0 * 200.0 * kPi / 180.0, 1.0 / 4194304.0 * 200.0, ImuTemperatureRule::None}},
    {64, -1, false, {250.0 / 32767.0 * kPi / 180.0, 2.0 * kG / 32767.0, ImuTemperatureRule::Top11Bits}},
    {66, -1, false, {0.00026646248122050894, kG / 16384.0, ImuTemperatureRule::Per132_48}},
    {68, -1, false, {0.00030543261909900835, kG * 0.000122, ImuTemperatureRule::Per256}},
    {72, -1, true, {1.1703344634137303e-06, 9.313225746154785e-06, ImuTemperatureRule::None}},
    {74, 6, true, {1.7555016951205955e-06, 1.862645149230957e-05, ImuTemperatureRule::Tenth}},
    {75, 8, true, {5.851672317068651e-07, 4.656612873077393e-06, ImuTemperatureRule::Tenth}},
    {81, 9, true, {4.2610577441267905e-09, kG * 0.0002 / 65536.0, ImuTemperatureRule::Epson}},
    {82, 10, true, {4.035088525633567e-09, kG * 0.0004 / 65536.0, ImuTemperatureRule::Epson}},
    {90, -1, false, {0.0002727076956241146, kG / 4000.0, ImuTemperatureRule::Type90}},
    {92, -1, false, {0.0002181661564992917, 0.002, ImuTemperatureRule::Per30}},
};

// The IMU type whose header seconds are rounded to 10 ms.
constexpr int kRoundedSecondsImuType = 16;

// Header seconds of an IMU of type 16 rounded to 10 ms: the fraction is
// taken to milliseconds as printed with three decimals and truncated, then
// rounded half up to a multiple of 10.
double RoundToTenMilliseconds(double seconds) {
    // The cast cuts toward zero, so the fraction keeps the sign of the seconds.
    const double whole = static_cast<double>(static_cast<long long>(seconds));
    // The fraction as "%.3lf" prints it, read back.
    std::string digits;
    rowformat::AppendFixed(digits, seconds - whole, 3);
    double readBack = 0.0;
    std::size_t pos = 0;
    ReadDouble(digits, pos, readBack);
    // A fraction of 0.125 gives m = 125, whose last digit 5 rounds up to 130, hence 0.13. A
    // fraction of 0.9996 was already printed as 1.000, so m = 1000 and the sum below carries into
    // the next second.
    int m = static_cast<int>(readBack * 1000.0);
    m = (m % 10 <= 4) ? m - m % 10 : m - m % 10 + 10;
    return whole + m / 1000.0;
}

// Times and raw counts of one log line, zero until read, so a line without a body still yields a
// row of zeros. Counts 0 to 2 are the accelerometer and 3 to 5 the gyroscope; WriteScaledLine
// relies on that order.
struct ImuEpoch {
    int headerWeek = 0;
    double headerSeconds = 0.0;
    int bodyWeek = 0;
    double bodySeconds = 0.0;
    int counts[6] = {};
};

// Writes one scaled line with the latest observation epoch, then clears it.
void WriteScaledLine(std::FILE* table, const ImuEpoch& e, const ImuScaleSet& scale, double temperature,
                     bool withTemperature) {
    // Taken by reference, because the reset at the end must reach the shared state and not a copy.
    EpochTime& range = TheExtractionState().LatestRangeEpoch;
    // Positional initialization: the values must follow the member order of ImuRow. The range
    // epoch is copied here, before it is cleared; clearing it first would print zeros in its two
    // columns.
    ImuRow row{e.headerWeek,
               e.headerSeconds,
               e.bodyWeek,
               e.bodySeconds,
               {e.counts[0] * scale.accelerometer, e.counts[1] * scale.accelerometer, e.counts[2] * scale.accelerometer},
               {e.counts[3] * scale.gyroscope, e.counts[4] * scale.gyroscope, e.counts[5] * scale.gyroscope},
               range.week,
               range.seconds,
               temperature};
    WriteImuRow(table, row, withTemperature);
    range = EpochTime{};
}

// Header week ("%i") and seconds ("%lf") after the fifth comma.
void ReadHeaderTime(std::string_view text, ImuEpoch& e) {
    Reader(text, HeaderWalkPosition(text)).i(e.headerWeek).ch(',').f64(e.headerSeconds);
}

// The six counts: "%d,%d,%d,%d,%d,%d" (continuing a chain after its comma).
Reader& ReadCounts(Reader& chain, ImuEpoch& e) {
    // Returns the chain it was given, so the counts continue at the position where the caller's
    // reads stopped.
    return chain.d(e.counts[0]).ch(',').d(e.counts[1]).ch(',').d(e.counts[2]).ch(',')
        .d(e.counts[3]).ch(',').d(e.counts[4]).ch(',').d(e.counts[5]);
}

// RAWIMUX, RAWIMUXC and RAWIMUXP after their name tests: the body past its
// first item (two characters and a comma), read as
// "%d,%d,%lf,%x,%d,%d,%d,%d,%d,%d".
void ExtractRawImuxBody(std::string_view text, std::FILE* table, bool compactTable) {
    ImuEpoch e;
    ReadHeaderTime(text, e);
    int imuType = 0;
    // Signed on purpose: the temperature rules shift this word arithmetically, and its top bit is
    // the sign of the temperature value.
    std::int32_t status = 0;
    const std::size_t body = BodyStart(text);
    if (body != 0) {
        // For a body beginning "00,16,2200," the three skipped characters place the reader on
        // "16", the IMU type.
        Reader chain(text, body + 3);
        chain.d(imuType).ch(',').d(e.bodyWeek).ch(',').f64(e.bodySeconds).ch(',').x(status)
            .ch(',');
        ReadCounts(chain, e);
    }
    // Without a body the type is still 0, which neither table names, so the default set applies
    // and the temperature is 0.
    const ImuScaleSet& scale = compactTable ? ImuScaleForImuTypeCompact(imuType) : ImuScaleForImuType(imuType);
    // Must follow the read of the type. Only the header seconds are rounded; the body seconds keep
    // their value.
    if (imuType == kRoundedSecondsImuType) e.headerSeconds = RoundToTenMilliseconds(e.headerSeconds);
    WriteScaledLine(table, e, scale, ImuTemperature(scale, status), true);
}

}  // namespace

const ImuScaleSet& DefaultImuScale() { return kDefaultScale; }

// Formats the row into a string, while WriteImuRow prints the same columns to a stream. The format
// strings are written out in both, so a change of column, precision or spacing has to be made in
// both places and in both branches.
void AppendImuRow(std::string& row, const ImuRow& v, bool withTemperature) {
    if (withTemperature) {
        // Six decimals limit small gyroscope factors: with the type 81 factor of about 4.26e-9,
        // 117 counts still print as 0.000000 and 118 as 0.000001.
        AppendRow(row, "%i %.3lf %i %.3lf %.3lf %.3lf %.3lf %.6lf %.6lf %.6lf %d %.3lf %.3lf\n", v.headerWeek,
                  v.headerSeconds, v.bodyWeek, v.bodySeconds, v.accelerometer[0], v.accelerometer[1],
                  v.accelerometer[2], v.gyroscope[0], v.gyroscope[1], v.gyroscope[2], v.rangeWeek, v.rangeSeconds,
                  v.temperature);
    } else {
        // The blank before the line end belongs to the twelve-column layout.
        AppendRow(row, "%i %.3lf %i %.3lf %.3lf %.3lf %.3lf %.6lf %.6lf %.6lf %d %.3lf \n", v.headerWeek,
                  v.headerSeconds, v.bodyWeek, v.bodySeconds, v.accelerometer[0], v.accelerometer[1],
                  v.accelerometer[2], v.gyroscope[0], v.gyroscope[1], v.gyroscope[2], v.rangeWeek, v.rangeSeconds);
    }
}

void WriteImuRow(std::FILE* table, const ImuRow& v, bool withTemperature) {
    if (withTemperature) {
        WriteRow(table, "%i %.3lf %i %.3lf %.3lf %.3lf %.3lf %.6lf %.6lf %.6lf %d %.3lf %.3lf\n", v.headerWeek,
                 v.headerSeconds, v.bodyWeek, v.bodySeconds, v.accelerometer[0], v.accelerometer[1],
                 v.accelerometer[2], v.gyroscope[0], v.gyroscope[1], v.gyroscope[2], v.rangeWeek, v.rangeSeconds,
                 v.temperature);
    } else {
        WriteRow(table, "%i %.3lf %i %.3lf %.3lf %.3lf %.3lf %.6lf %.6lf %.6lf %d %.3lf \n", v.headerWeek,
                 v.headerSeconds, v.bodyWeek, v.bodySeconds, v.accelerometer[0], v.accelerometer[1],
                 v.accelerometer[2], v.gyroscope[0], v.gyroscope[1], v.gyroscope[2], v.rangeWeek, v.rangeSeconds);
    }
}

const ImuScaleSet& ImuScaleForImuType(int imuType) {
    for (const ImuTypeRow& row : kImuScaleTable) {
        if (row.imuType == imuType) return row.scale;
    }
    return kDefaultScale;
}

const ImuScaleSet& ImuScaleForImuTypeCompact(int imuType) {
    for (const ImuTypeRow& row : kImuScaleTable) {
        // A type that is in the table but not marked compact goes on to the default set. Type 64
        // therefore keeps its factors here but loses its temperature, which becomes 0.
        if (row.imuType == imuType && row.compact) return row.scale;
    }
    return kDefaultScale;
}

const ImuScaleSet& ImuScaleForBoardType(int boardType) {
    for (const ImuTypeRow& row : kImuScaleTable) {
        // The test for >= 0 keeps -1 from acting as a key: without it a board type of -1 would
        // match the first row, type 16, instead of the default set.
        if (row.boardType >= 0 && row.boardType == boardType) return row.scale;
    }
    return kDefaultScale;
}

// Applies the rule of the scale set to the status word. With Tenth, 0x01010000 gives upper = 257
// and 25.7; with Epson, an upper half of 2634 gives exactly 25. A negative word stays negative
// after the shift: 0xFFFF0000 gives upper = -1, which Adis16488 turns into 24.99435.
double ImuTemperature(const ImuScaleSet& scale, std::int32_t s) {
    const int upper = s >> 16;
    switch (scale.temperature) {
        case ImuTemperatureRule::None: return 0.0;
        case ImuTemperatureRule::Adis16488: return upper * 0.00565 + 25;
        // Uses the top 11 bits of the whole word, not the upper half: 0x02000000 >> 21 is 16,
        // giving 25.
        case ImuTemperatureRule::Top11Bits: return (s >> 21) * 0.125 + 23;
        case ImuTemperatureRule::Per132_48: return upper / 132.48 + 25;
        case ImuTemperatureRule::Per256: return upper / 256.0 + 25;
        case ImuTemperatureRule::Tenth: return upper * 0.1;
        case ImuTemperatureRule::Epson: return (upper - 2634) * (-0.0037918) + 25;
        case ImuTemperatureRule::Type90: return upper * 0.07311 + 31;
        case ImuTemperatureRule::Per30: return upper / 30.0 + 25;
    }
    return 0.0;
}

void ExtractRawImux(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    // The name is compared from the second character on, so the leading character is not checked.
    // The final "A" keeps RAWIMUXCA and RAWIMUXPA lines out.
    if (!StartsAt(text, 1, "RAWIMUXA") || !Contains(text, "FINE")) return;
    ExtractRawImuxBody(text, table, false);
}

void ExtractRawImuxC(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "RAWIMUXCA")) return;
    const std::size_t body = BodyStart(text);
    // Leaving here, before the shared body reader, means a rejected line does not use up the range
    // epoch. The two-character "00" also fits the fixed skip of three characters in that reader.
    if (body == 0 || !StartsAt(text, body, "00")) return;
    ExtractRawImuxBody(text, table, true);
}

void ExtractRawImuxP(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "RAWIMUXPA")) return;
    const std::size_t body = BodyStart(text);
    if (body == 0 || !StartsAt(text, body, "00")) return;
    ExtractRawImuxBody(text, table, true);
}

// This body has no IMU type, so the caller's board type selects the factors. It also has no
// leading item to skip, and its header seconds are never rounded to 10 ms.
void ExtractRawImu(const char* line, std::FILE* table, int boardType) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "RAWIMUA")) return;
    ImuEpoch e;
    ReadHeaderTime(text, e);
    std::int32_t status = 0;
    const std::size_t body = BodyStart(text);
    if (body != 0) {
        // "%d,%lf,%x,%d,%d,%d,%d,%d,%d"
        Reader chain(text, body);
        chain.d(e.bodyWeek).ch(',').f64(e.bodySeconds).ch(',').x(status).ch(',');
        ReadCounts(chain, e);
    }
    const ImuScaleSet& scale = ImuScaleForBoardType(boardType);
    WriteScaledLine(table, e, scale, ImuTemperature(scale, status), true);
}

void ExtractRawImus(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "RAWIMUSA")) return;
    ImuEpoch e;
    // The time is read after the first comma here, not at the header position that ReadHeaderTime
    // uses.
    ScanAt(text, StepPastComma(text, 0), "%i,%lf", &e.headerWeek, &e.headerSeconds);
    const std::size_t body = BodyStart(text);
    if (body != 0) {
        ScanAt(text, body, "%d,%lf,%*[^,],%d,%d,%d,%d,%d,%d", &e.bodyWeek, &e.bodySeconds, &e.counts[0], &e.counts[1],
               &e.counts[2], &e.counts[3], &e.counts[4], &e.counts[5]);
    }
    WriteScaledLine(table, e, kDefaultScale, 0.0, false);
}

void ExtractRawGyr2(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 0, "%RAWGYR2A")) return;
    int week = 0;
    int milliseconds = 0;
    // Both numbers must be read, otherwise no row is written. The time is in milliseconds:
    // 345600500 is printed as 345600.500.
    if (ScanText(text, "%*[^,],%d,%d", &week, &milliseconds) != 2) return;
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return;
    int items[3] = {};
    // Starts on the semicolon itself, which the format consumes, then passes over two body items.
    // The result is not tested, so items that were not read are written as 0.
    ScanAt(text, semicolon, ";%*[^,],%*[^,],%d,%d,%d*", &items[0], &items[1], &items[2]);
    WriteRow(table, "%d,%.3lf,%d,%d,%d\r\n", week, milliseconds / 1000.0, items[0], items[1], items[2]);
}

void ExtractRawMagx(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "RAWMAGXA") || !Contains(text, "FINE")) return;
    ImuEpoch e;
    ReadHeaderTime(text, e);
    int item2 = 0;
    int items[3] = {};
    const std::size_t body = BodyStart(text);
    // After the three skipped characters, one integer is kept, one item is passed over and three
    // integers follow. They are written as raw counts, without a scale set.
    if (body != 0) ScanAt(text, body + 3, "%d,%*[^,],%d,%d,%d", &item2, &items[0], &items[1], &items[2]);
    WriteRow(table, "%i %.3lf  %d %d %d %d\n", e.headerWeek, e.headerSeconds, item2, items[0], items[1], items[2]);
}
