// Extractors of the inertial-navigation logs: INS solutions, attitude
// status, the dead-reckoning solution, attitude covariances and the IMU
// bias logs. One line in, at most one table line out; no state is kept.
//
// Every extractor takes the line (zero-terminated, read only) and the table
// stream the caller opened; a null table receives nothing. The "Noise" page
// opens its tables in text mode, the engine in binary mode ("\n" ends).
#pragma once

#include <cstdio>
#include <string_view>

// Code tables: the first name the word begins with gives the code, no match 0.
int InsStatusCode(std::string_view word);       // INSPVA, INSPVAX
int AttitudeStatusCode(std::string_view word);  // IMUATT, GYRATTS
int InsPosTypeCode(std::string_view word);      // INSPVAX
int DrPosTypeCode(std::string_view word);       // DRPVA, INSATTCOVS

void ExtractInsPva(const char* line, std::FILE* table);        // "#INSPVAA"
void ExtractInsPvax(const char* line, std::FILE* table);       // "#INSPVAXA"
void ExtractImuAtt(const char* line, std::FILE* table);        // "#IMUATTA," (or any line holding "FINE")
void ExtractGyrAtts(const char* line, std::FILE* table);       // "%GYRATTSA"
void ExtractDrPva(const char* line, std::FILE* table);         // "#DRPVAA", at least 48 commas
void ExtractInsAttCov(const char* line, std::FILE* table);     // "%INSATTCOVSA" (not tested here)
void ExtractGyoAcc(const char* line, std::FILE* table);        // "#GYOACCA", exactly 34 commas
// No caller: no option of the engine selects these two.
void ExtractCorrImuData(const char* line, std::FILE* table);     // "?CORRIMUDATAA"
void ExtractImu2VelAttBias(const char* line, std::FILE* table);  // "?IMU2VELATTBIASA"
