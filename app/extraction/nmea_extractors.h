// NMEA sentence extractors: one comma-separated row per GGA, GGAH, GGABASE2,
// GNS, RMC, VTG, GST, GBS sentence and per sentence of the receiver maker's
// NTR and RTK and of the KSXT format. Each converts the UTC time field and
// the ddmm.mmmm position fields and counts days across UTC midnight.
//
// Every extractor takes the whole sentence (from its "$" to its line end)
// and the table stream that the caller opened and owns; a null table makes
// it return at once without touching any state. A sentence that fails a
// test writes nothing and leaves the state as it was.
//
// State (in `TheExtractionState().NmeaDayState`): each extractor moves its
// own day rollover (GGAH and GGABASE2 share one); the GGA-type extractors
// write `LatestGgaEpoch`, which the VTG extractor reads and clears; GGA adds
// quality-4 fixes to the GGA mean-position sums.
#pragma once

#include <cstdio>

void ExtractNmeaGga(const char* sentence, std::FILE* table);
void ExtractNmeaGgaH(const char* sentence, std::FILE* table);
void ExtractNmeaGgaBase2(const char* sentence, std::FILE* table);
void ExtractNmeaGns(const char* sentence, std::FILE* table);
void ExtractNmeaRmc(const char* sentence, std::FILE* table);
void ExtractNmeaVtg(const char* sentence, std::FILE* table);
void ExtractNmeaGst(const char* sentence, std::FILE* table);
void ExtractNmeaGbs(const char* sentence, std::FILE* table);
void ExtractNmeaNtr(const char* sentence, std::FILE* table);
// The maker's RTK sentence: one that begins "$RTK," or whose characters 5
// to 8 are "RTK," (the form the engine routes here); its fields count from
// the sentence word either way.
void ExtractNmeaRtk(const char* sentence, std::FILE* table);
void ExtractKsxt(const char* sentence, std::FILE* table);
