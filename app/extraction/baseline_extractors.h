// Baseline, agricultural and other solution extractors: aligned baselines
// in east, north, up (ALIGNBSLNENUA, BSLNENUHD2A), baselines in X, Y, Z
// (BSLNXYZA, BSLNXYZHD2A), AGRICA, BASE2BIASA, SLANTAPA, SPPNAVENUA and
// PVTSOLA. One row per accepted line.
//
// Every extractor takes the whole line and the table stream that the caller
// opened and owns; a null table receives nothing. These extractors keep no
// state.
#pragma once

#include <cstdio>
#include <string_view>

void ExtractAlignBslnEnu(const char* line, std::FILE* table);
void ExtractBslnXyz(const char* line, std::FILE* table);
void ExtractAgric(const char* line, std::FILE* table);
void ExtractBase2Bias(const char* line, std::FILE* table);
void ExtractSlantAp(const char* line, std::FILE* table);
void ExtractSppNavEnu(const char* line, std::FILE* table);
void ExtractPvtSol(const char* line, std::FILE* table);

// Position type code of a PVTSOLA type text (prefix comparison):
// "NARROW_INT" 50, "FIXEDPOS" 51, "NARROW_FLOAT" 34, "PSRDIFF" 11,
// "L1_FLOAT" 32, "L1_INT" 48, "SINGLE" 30, any other text 0.
int PvtPosTypeFromText(std::string_view text);
