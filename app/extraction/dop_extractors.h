// Dilution-of-precision extractors: one comma-separated row per PSRDOP,
// SPPDOP, DOPHD2, RTKDOP, ADRDOP, PPPDOP line (and their second-antenna and
// base forms), with the satellites of the line's list counted in five number
// ranges: 1-32, 43-66, 75-110, 161-223 and 33-42.
//
// Every extractor takes the whole line and the table stream that the caller
// opened and owns; a null table receives nothing. Variant 0 reads the
// classic log (week and seconds in its header), 1 the navigation form (week
// and milliseconds). These extractors keep no state.
#pragma once

#include <cstdio>

void ExtractPsrDop(const char* line, std::FILE* table, int variant);
void ExtractPsrDop2(const char* line, std::FILE* table, int variant);
void ExtractPsrDopBase2(const char* line, std::FILE* table, int variant);
void ExtractRtkDop(const char* line, std::FILE* table, int variant);
void ExtractRtkDop2(const char* line, std::FILE* table, int variant);
void ExtractRtkDopBase2(const char* line, std::FILE* table, int variant);
void ExtractPppDop(const char* line, std::FILE* table, int variant);
