// Extractors of the vehicle-sensor logs that the receiver takes from the
// vehicle's CAN bus, odometer and wheel sensors: one log line in, at most one
// table line out. None keeps state between lines.
//
// Every extractor takes the line (zero-terminated, read only) and the table
// stream the caller opened; a null table receives nothing.
#pragma once

#include <cstdio>

// "%CANGLEA", "%FANGLEA" and "%ANGVELA" short logs: four values of two
// hexadecimal bytes each, low byte first. Lines end with CR LF.
void ExtractCanGle(const char* line, std::FILE* table);

// "#ODOMETERA": four integers after the header; always written.
void ExtractOdometer(const char* line, std::FILE* table);

// "#TIMEDWHEELDATAA": body items 5 and 6 (defaults 4 and 0).
void ExtractTimedWheelData(const char* line, std::FILE* table);

// Built for completeness; the engine accepts their option words but routes
// no line to them.
void ExtractCanAngle(const char* line, std::FILE* table);  // "#CANANGLEA"
void ExtractCanGear(const char* line, std::FILE* table);   // "#CANGEARA", gear -1 by default
void ExtractCanSpeed(const char* line, std::FILE* table);  // "#CANSPEEDA", one or four wheels
