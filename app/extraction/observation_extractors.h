// Extractors of the observation logs: per-epoch summaries of how many
// satellites and signals were observed, per system and signal slot
// (RANGE, OBSVM, their second-antenna forms and the base station's range
// log), and two per-satellite series writers.
//
// Every extractor takes the line (zero-terminated, read only) and its table
// stream; a null first table returns at once and changes no state. A null
// frequency table receives nothing while the first table is still written.
//
// Process-wide values (TheExtractionState()):
//   ExtractRange      writes LatestRangeEpoch (RANGEA and OBSVMA lines)
//   ExtractRangeH     writes LatestRangeEpoch (OBSVMHA) and LatestRangeEpochH (RANGEHA)
//   ExtractRangeChecked, ExtractRangesBySatellite
//                     keep RangeCheckedSeries / RangesBySatelliteSeries: the
//                     previous values of every satellite and its series file
//                     (the state owns and closes those files)
#pragma once

#include <cstdio>
#include <string>

// "RANGEA," lines into the range table and the frequency table; "OBSVMA,"
// lines into the table alone (the caller passes the OBSVM table).
void ExtractRange(const char* line, std::FILE* table, std::FILE* frequencyTable);

// "RANGEHA," and "OBSVMHA," lines of the second antenna, likewise.
void ExtractRangeH(const char* line, std::FILE* table, std::FILE* frequencyTable);

// "BASERANGEA," lines of a base station; LatestRangeEpoch stays untouched.
void ExtractBaseRange(const char* line, std::FILE* table, std::FILE* frequencyTable);

// No caller: no option of the engine selects these two.
// RANGEA observations one line per observation into the table and into one
// series file per satellite, "<folder>/G<prn>.rg", GPS-range PRNs 1-61 and
// BDS PRNs 161-197.
void ExtractRangeChecked(const char* line, std::FILE* table, const std::string& folderPath);
// RANGES lines: one table line per epoch with the first-signal observations,
// and series files "SG01.rg".."SG61.rg", "SG161.rg".."SG198.rg" in the
// current folder.
void ExtractRangesBySatellite(const char* line, std::FILE* table);
