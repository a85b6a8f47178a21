// Velocity extractors: one comma-separated row per receiver velocity line
// (best, pseudorange, RTK and time-differenced velocities, and VELDATA).
//
// Every extractor takes the whole line (from its "#" to its line end) and
// the table stream that the caller opened and owns; a null table receives
// nothing. Where an extractor takes a variant, 0 reads the classic log and 1
// a line that the engine built from a navigation log (two more numbers);
// any other variant writes nothing. These extractors keep no state.
#pragma once

#include <cstdio>

void ExtractBestVel(const char* line, std::FILE* table, int variant);
void ExtractBestVel1(const char* line, std::FILE* table);
void ExtractBestVel2(const char* line, std::FILE* table, int variant);

void ExtractPsrVel(const char* line, std::FILE* table, int variant);
void ExtractPsrVel2(const char* line, std::FILE* table, int variant);
void ExtractPsrVelBase2(const char* line, std::FILE* table, int variant);

void ExtractRtkVel(const char* line, std::FILE* table, int variant);
void ExtractRtkVel2(const char* line, std::FILE* table, int variant);
void ExtractRtkVelBase2(const char* line, std::FILE* table, int variant);
void ExtractRtkDopplerVel(const char* line, std::FILE* table);
void ExtractRtkVelD(const char* line, std::FILE* table);

void ExtractTdifVel(const char* line, std::FILE* table);
// VELDATA; the variant is not used.
void ExtractVelData(const char* line, std::FILE* table, int variant);
