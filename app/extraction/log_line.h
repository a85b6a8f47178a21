// What every log-line extractor shares: the extractor signatures, the three
// header forms of "#" and "%" lines, the header walk, the body position and
// the solution line model (header fields H0..H9, body fields B1.., and the
// two fields L2, L1 before the "*").
//
// The line an extractor receives is zero-terminated 8-bit text exactly as the
// frame splitter cut it: it begins with "#", "%" or "$" and still holds the
// "*", the check digits and the line end. Extractors only read it. Lines the
// engine builds from navigation logs carry "*abcdef12" instead of a CRC; no
// extractor checks the CRC.
#pragma once

#include <array>
#include <cstdio>
#include <string_view>

// --- Extractor signatures -----------------------------------------------
// Every extractor returns nothing and takes, in this order: the line; its
// table stream; where its family needs them, further table streams; where
// its family needs it, a variant flag (0 a line of the log itself, 1 or 2 a
// line the engine built from a navigation log). A null stream is a table
// that is not open: the extractor writes nothing into it (and returns at once
// when its first table is null, keeping its process-wide state as it was).
using LineExtractor = void (*)(const char* line, std::FILE* table);
using LineExtractorWithVariant = void (*)(const char* line, std::FILE* table, int variant);
using LineExtractorTwoTables = void (*)(const char* line, std::FILE* table, std::FILE* second);
using LineExtractorTwoTablesWithVariant = void (*)(const char* line, std::FILE* table, std::FILE* second,
                                                   int variant);

// --- Names and the time status --------------------------------------------
// True when the line begins with `name` ("#INSPVAA", compared from index 0).
bool LineStartsWith(const char* line, std::string_view name);
// True when the line, from its second character, begins with `name`
// ("HWSTATUSA" compared from index 1).
bool LineNameIs(const char* line, std::string_view name);
// True when "FINE" stands anywhere in the line ("FINESTEERING" too).
bool LineHasFineTime(const char* line);

// --- Header forms ----------------------------------------------------------
// Long header:        0 name, 1 port, 2 sequence, 3 idle time, 4 time status,
//                     5 week, 6 seconds, 7 receiver status, 8 reserved,
//                     9 software version.
// Millisecond header: 0 name, 1 idle %, 2 time reference, 3 time status,
//                     4 week, 5 milliseconds, 6-9 further words.
// Short header ("%"): 0 name, 1 week, 2 milliseconds.

// Index just past the fifth comma, reached by five steps of FindPattern for
// "," (a step that finds no comma leaves the position where it is).
int HeaderWalk(const char* line);

// Week and seconds of a long header: the header walk, then "%i,%lf".
// False (values untouched where unread) when they cannot be read.
bool ReadLongHeaderTime(const char* line, int& week, double& seconds);
// Week and milliseconds / 1000 of a millisecond header.
bool ReadMillisecondHeaderTime(const char* line, int& week, double& seconds);
// Week and milliseconds / 1000 of a short header.
bool ReadShortHeaderTime(const char* line, int& week, double& seconds);

// Index just past the first ";" (FindPattern of ";"), 0 when there is none
// (and then the body is not read).
int BodyPosition(const char* line);

// --- Solution line model ----------------------------------------------------
inline constexpr int kHeaderFieldCount = 10;
inline constexpr int kMaxBodyFields = 96;

// Views into one line: H[n] is field n of the header (H[0] the name with its
// "#" or "%"), B[n] body field n counted from 1 (B[0] stays empty), and L2,
// L1 the two fields before the "*" (L1 the last). Fields beyond
// kMaxBodyFields are not kept (bodyFieldCount still counts them). Views point
// into the line, which must outlive the model.
struct SolutionLine {
    std::array<std::string_view, kHeaderFieldCount> H{};
    int headerFieldCount = 0;
    std::array<std::string_view, kMaxBodyFields + 1> B{};
    int bodyFieldCount = 0;
    std::string_view L2;
    std::string_view L1;
};

// Cuts a line into the model. The header ends at the first ";", the body at
// the last "*" (or the line end when there is none). False when the line has
// no ";".
bool ParseSolutionLine(std::string_view line, SolutionLine& model);
