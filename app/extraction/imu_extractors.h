// Extractors of the raw inertial-sensor logs. The five scaled ones turn the
// six raw counts of an epoch (three accelerometer, then three gyroscope
// counts) into physical values with the scale set of the IMU model, derive
// the sensor temperature from the status word, and carry the latest
// observation epoch (ExtractionState::LatestRangeEpoch) into the first raw
// IMU line after it: each writes the epoch into its line and then sets it
// to zero. A null table returns at once and leaves the epoch alone.
//
// Every extractor takes the line (zero-terminated, read only) and the table
// stream the caller opened; a null table receives nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// How the temperature follows from the status word S (a signed 32-bit
// value; S >> 16 and S >> 21 are arithmetic shifts).
enum class ImuTemperatureRule : std::uint8_t {
    None,          // 0
    Adis16488,     // (S >> 16) * 0.00565 + 25
    Top11Bits,     // (S >> 21) * 0.125 + 23
    Per132_48,     // (S >> 16) / 132.48 + 25
    Per256,        // (S >> 16) / 256 + 25
    Tenth,         // (S >> 16) * 0.1
    Epson,         // ((S >> 16) - 2634) * -0.0037918 + 25
    Type90,        // (S >> 16) * 0.07311 + 31
    Per30,         // (S >> 16) / 30 + 25
};

// Gyroscope factor, accelerometer factor and temperature rule of one model.
struct ImuScaleSet {
    double gyroscope;
    double accelerometer;
    ImuTemperatureRule temperature;
};

// The scale set of a RAWIMUX IMU type; every type the table does not name
// takes the default set.
const ImuScaleSet& ImuScaleForImuType(int imuType);
// The smaller table of RAWIMUXC and RAWIMUXP: types 16, 31, 32, 72, 74, 75,
// 81 and 82, every other type the default set.
const ImuScaleSet& ImuScaleForImuTypeCompact(int imuType);
// The scale set of a RAWIMU line by the board type chosen on the "Static"
// page (StaticBoardType 6 to 10 name IMU models; every other value, 5
// "BMI055" included, takes the default set).
const ImuScaleSet& ImuScaleForBoardType(int boardType);
// The default set (250 deg/s and 2 g over 32767 counts, no temperature).
const ImuScaleSet& DefaultImuScale();

double ImuTemperature(const ImuScaleSet& scale, std::int32_t statusWord);

// The values of one scaled table line.
struct ImuRow {
    int headerWeek;
    double headerSeconds;
    int bodyWeek;
    double bodySeconds;
    double accelerometer[3];
    double gyroscope[3];
    int rangeWeek;
    double rangeSeconds;
    double temperature;
};

// Appends the scaled table line exactly as
// "%i %.3lf %i %.3lf %.3lf %.3lf %.3lf %.6lf %.6lf %.6lf %d %.3lf %.3lf\n"
// prints it, or with twelve columns and a blank before the line end
// ("... %d %.3lf \n", no temperature) when withTemperature is false.
// WriteImuRow writes the same line to a table (nothing for a null table).
void AppendImuRow(std::string& row, const ImuRow& values, bool withTemperature);
void WriteImuRow(std::FILE* table, const ImuRow& values, bool withTemperature);

void ExtractRawImux(const char* line, std::FILE* table);                  // "#RAWIMUXA", "FINE"
void ExtractRawImu(const char* line, std::FILE* table, int boardType);    // "#RAWIMUA"
void ExtractRawMagx(const char* line, std::FILE* table);                  // "#RAWMAGXA", "FINE"
void ExtractRawGyr2(const char* line, std::FILE* table);                  // "%RAWGYR2A", CR LF lines
// No caller: no option of the engine selects these three.
void ExtractRawImuxC(const char* line, std::FILE* table);  // "?RAWIMUXCA", body begins "00"
void ExtractRawImuxP(const char* line, std::FILE* table);  // "?RAWIMUXPA", body begins "00"
void ExtractRawImus(const char* line, std::FILE* table);   // "?RAWIMUSA", twelve columns
