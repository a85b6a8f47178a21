// The parsers of the receiver's text logs, one per log kind, each with the
// parser interface of log_header.h: (text, length, record) -> kLogParsed or
// kLogRefused. The dispatcher (log_dispatch.h) picks them by log id.
#pragma once

#include <cstdint>

#include "decoder/logs/log_header.h"

namespace sarnel {

// The record pointer is untyped, so the compiler cannot catch a mismatch: the caller has to pass a
// zeroed block of the record type that belongs to the log, here AgricRecord, at its full size. The
// number beside a declaration is the id used for dispatch, which can differ from the id the parser
// writes into the record's header.
int parseAgricLog(const char* text, int32_t length, void* record);         // 11276
int parseBestNavLog(const char* text, int32_t length, void* record);       // 2118
// Dispatched as 60015, but the header it fills carries 108 or 15, depending on the log name.
int parseBdsEphemLog(const char* text, int32_t length, void* record);      // 60015
// Fills the same IonoParamsRecord layout as parseBdsIonoLog, whereas parseGalIonoLog has a layout
// of its own.
int parseGpsIonoLog(const char* text, int32_t length, void* record);       // 60018
int parseBdsIonoLog(const char* text, int32_t length, void* record);       // 60019
int parseGalIonoLog(const char* text, int32_t length, void* record);       // 60020
int parseGpsUtcLog(const char* text, int32_t length, void* record);        // 60021
int parseBdsUtcLog(const char* text, int32_t length, void* record);        // 60022
int parseGalUtcLog(const char* text, int32_t length, void* record);        // 60023
int parseAntennaLog(const char* text, int32_t length, void* record);       // 52
int parseSatStatusLog(const char* text, int32_t length, void* record);     // 1194
int parseTimeLog(const char* text, int32_t length, void* record);          // 101
int parseBestXyzLog(const char* text, int32_t length, void* record);       // 241
int parseFwInfoLog(const char* text, int32_t length, void* record);        // 11277
int parseGpsEphemLog(const char* text, int32_t length, void* record);      // 7
int parseGloEphemerisLog(const char* text, int32_t length, void* record);  // 723
int parseGalEphemerisLog(const char* text, int32_t length, void* record);  // 1122
int parseHeadingLog(const char* text, int32_t length, void* record);       // 971
int parseHeading2Log(const char* text, int32_t length, void* record);      // 1335
int parseInsPvaLog(const char* text, int32_t length, void* record);        // 507
int parseObsvmLog(const char* text, int32_t length, void* record);         // 10
// One parser serves five ids because these logs share BestPosRecord. The id is not a parameter, so
// the header id comes from the log name in the text.
int parseBestPosLog(const char* text, int32_t length, void* record);       // 42, 47, 96, 6006, 57026
int parseBestVelLog(const char* text, int32_t length, void* record);       // 99, 100
int parsePsrDopLog(const char* text, int32_t length, void* record);        // 174, 2059
// Both ids lead to a header with id 43, so that field does not tell the two logs apart.
int parseRangeLog(const char* text, int32_t length, void* record);         // 43, 6005
int parseRtkDataLog(const char* text, int32_t length, void* record);       // 215
int parseSatVisLog(const char* text, int32_t length, void* record);        // 48
int parseSatVis2Log(const char* text, int32_t length, void* record);       // 1043
int parseRawImuxLog(const char* text, int32_t length, void* record);       // 1461

}  // namespace sarnel
