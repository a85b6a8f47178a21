// Position extractors: one row of a comma-separated table per receiver
// position line (best, pseudorange, PPP, time-differenced, RTK and matched
// positions), with the plane-coordinate and first-fix tables, the RTK fix
// counts and the mean-position sums.
//
// Every extractor takes the whole line (from its "#" to its line end) and
// streams that the caller opened and owns; a null stream receives nothing
// while the others are written. Process-wide values (mean-position sums, the
// last best position, the latest header seconds) are read and written in
// `TheExtractionState()`; the RTK fix record is the caller's. An extractor
// whose first table is null returns at once and changes no state.
#pragma once

#include <cstdio>

#include "app/extraction/extraction_state.h"

// Best positions. BESTPOSA also writes "seconds, easting, northing" to the
// plane table, keeps `LastBestPosition` and adds fixed solutions to the
// BESTPOS mean-position sums. The BESTPOS family ignores its variant.
void ExtractBestPos(const char* line, std::FILE* table, std::FILE* planeTable, int variant);
void ExtractBestPos1(const char* line, std::FILE* table, int variant);
void ExtractBestPos2(const char* line, std::FILE* table, int variant);
void ExtractBestPosBase2(const char* line, std::FILE* table, int variant);
void ExtractBestGnssPos(const char* line, std::FILE* table);
// BESTXYZA and BESTXYZHA; the variant (0, 1 or 2) is the last column.
void ExtractBestXyz(const char* line, std::FILE* table, int variant);

// Pseudorange, PPP and time-differenced positions (time status "FINE..."
// required except for the last). The variant is the last column.
void ExtractPsrPos(const char* line, std::FILE* table, int variant);
void ExtractPsrPos2(const char* line, std::FILE* table, int variant);
void ExtractPsrPosBase2(const char* line, std::FILE* table, int variant);
void ExtractPppPos(const char* line, std::FILE* table, int variant);
void ExtractTdifPos(const char* line, std::FILE* table);

// RTK positions. `fix` belongs to one extraction run; the first-fix table
// receives "seconds,code" whenever the code changes.
void ExtractRtkPos(const char* line, std::FILE* table, std::FILE* firstFixTable,
                   RtkFixRecord& fix, std::FILE* planeTable, int variant);
void CountFixEpoch(int code, int& computedCount, int& notComputedCount);
void WriteFixRateSummary(const RtkFixRecord& fix, std::FILE* report);
void ExtractRtkPos2(const char* line, std::FILE* table, int variant);
void ExtractRtkPosBase2(const char* line, std::FILE* table, int variant);

// Matched positions, with the offset of their seconds against
// `LastHeaderSeconds` in the last column.
void ExtractMatchedPos(const char* line, std::FILE* table);
void ExtractMatchedPos2(const char* line, std::FILE* table);
void ExtractMatchedPosH(const char* line, std::FILE* table);
void ExtractMatchedPosBase2(const char* line, std::FILE* table);
