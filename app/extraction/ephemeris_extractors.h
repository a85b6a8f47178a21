// Extractors of the broadcast-ephemeris logs: one fixed-width table line per
// ephemeris, with the age of the ephemeris (the time between the log's
// header time and the ephemeris reference time) in its fifth column.
// No state is kept. Nothing in the system calls them today: the tables the
// engine opens for its ephemeris options stay empty.
//
// Every extractor takes the line (zero-terminated, read only) and the table
// stream the caller opened; a null table receives nothing.
#pragma once

#include <cstdio>

void ExtractGpsEphem(const char* line, std::FILE* table);      // "?GPSEPHEMA"
void ExtractBd2Ephem(const char* line, std::FILE* table);      // "?BD2EPHEMA"
void ExtractGloEphemeris(const char* line, std::FILE* table);  // "?GLOEPHEME..."
