// Extractors of the receiver's status, event, clock and firmware-load logs:
// hardware and environment status, interference, mower mode, troposphere,
// PPS, slant and receiver status, event marks with the position at the
// event, the receiver time and clock logs, two test logs and the task load
// of the firmware.
//
// Every extractor takes the line (zero-terminated, read only) and the table
// stream the caller opened. A null table returns at once: nothing is written
// and the process-wide values an extractor keeps (in TheExtractionState(),
// named below) stay as they were.
#pragma once

#include <cstdio>

void ExtractHwStatus(const char* line, std::FILE* table);       // "#HWSTATUSA", "FINE"
void ExtractEnvInfo(const char* line, std::FILE* table);        // "#ENVINFOA", "FINE"
void ExtractFreqJamStatus(const char* line, std::FILE* table);  // "#FREQJAMSTATUS", "FINE"
void ExtractMowStatus(const char* line, std::FILE* table);      // "FINE" (the engine picks "#MOWSTATUSA")
void ExtractTropInfo(const char* line, std::FILE* table);       // "FINE" (the engine picks "#TROPINFOA")
void ExtractRxStatus(const char* line, std::FILE* table);       // "#RXSTATUSA,", "FINE"
void ExtractTpfInfo(const char* line, std::FILE* table);        // "#TPFINFO"
void ExtractTsvNum(const char* line, std::FILE* table);         // "#TSVNUM,": satellites per mask group
void ExtractBaseInfo(const char* line, std::FILE* table);       // writes nothing

// "FINE": PPS state and the time from the first navigation fix to the first
// PPS in state 3. Reads and clears ExtractionState::FirstFixEpoch.
void ExtractPpsStatus(const char* line, std::FILE* table);

// "#SLANTSTATUSA", "FINE": the status line, and the time from the latest
// "STATIC" line to a "CONVERGENCE" line. Keeps ExtractionState::SlantStaticStart.
void ExtractSlantStatus(const char* line, std::FILE* table);

// "#TIMEA" lines; variant 1 for lines the engine built from the newer
// receiver time log (written into the last column).
void ExtractTime(const char* line, std::FILE* table, int variant);

// "#CLKDTA" lines, long form (40 tokens) or short form.
void ExtractClkDt(const char* line, std::FILE* table);

// "#EVENTALLA": the event with its position and two copies of the latest
// best position (ExtractionState::LastBestPosition, read), kept in
// ExtractionState::BestPositionBeforeEvent and BestPositionAtEventLine.
void ExtractEventAll(const char* line, std::FILE* table);

// "#PERFSTATA" lines holding ",FINE,": the task loads of the line, one table
// line per known task. Refills ExtractionState::TaskLoadList on every call.
// While *headerPending is 1 the 18 task names go to taskNameTable first and
// the flag becomes 0 (the engine sets it to 1 after every run).
void ExtractPerfStat(const char* line, std::FILE* table, std::FILE* taskNameTable, int* headerPending);

// The 18 task names of the load table, in table order.
inline constexpr int kTaskNameCount = 18;
extern const char* const kTaskNames[kTaskNameCount];

// Not called by any part of the system; built for completeness.
// Writes a DOP line whose values are out of range to the table, whole.
void CheckDopLine(const char* line, std::FILE* table);
// Counts the value in the first of eight rising limits it does not exceed
// (counter 0 to 7), or in counter 8 when it exceeds them all.
void CountInBins(double value, int counters[9], const double limits[8]);
// percentage[i] = counters[i] * 100 / total (all 0 when total is 0).
void BinsToPercent(const int counters[9], double total, double percentages[9]);
