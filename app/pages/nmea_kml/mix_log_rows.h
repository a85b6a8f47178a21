// The rows of a MixLog, the intermediate text file of a KML job: the header
// line, and one row per kept epoch in one of three layouts (position, INS,
// PosT). The builders (mix_log.h) write them, the KML writers
// (kml_writers.h) read them back.
#pragma once

#include <string>
#include <string_view>

namespace nemakml {

// The MixLog's first line (without its line feed).
extern const std::string_view kMixLogHeader;

// Fields of a position row (25 comma-separated fields) and of the common
// part of an INS row.
struct PositionEpoch {
    int week = 0;
    double seconds = 0;
    double utc = 0;  // hhmmss.sss as a number
    double latitude = 0, longitude = 0, height = 0;
    int satellites = 0;
    double hdop = 0;
    int status = 0;  // TrackStatus
    double age = 0;
    int counts[15] = {};  // ulObs, then the 14 SignalCounts in MixLog column order
};

// What an INS row holds beyond the position fields.
struct InsExtras {
    double drAge = 0, solutionAge = 0;
    double velocity[3] = {};
    double angle[3] = {};
};

// A PosT row (12 blank-separated fields).
struct PosTEpoch {
    int sequence = 0;
    double gpsTime = 0, northing = 0, easting = 0, height = 0;
    double latitude = 0, longitude = 0, speed = 0, roll = 0, pitch = 0, heading = 0;
    int quality = 0;
};

// Parsers of one row (without its line end): true when every field of the
// layout was read; on false the output is left as it was.
bool ParsePositionRow(std::string_view row, PositionEpoch& out);
bool ParseInsRow(std::string_view row, PositionEpoch& out, InsExtras& extras);
bool ParsePosTRow(std::string_view row, PosTEpoch& out);

// A hhmmss.sss time of day as "%02d%02d%06.3lf".
void AppendClockText(std::string& out, int hours, int minutes, double seconds);
// Seconds of day as "%02d%02d%06.3lf" (hours may pass 23).
void AppendSecondsOfDay(std::string& out, double secondsOfDay);

}  // namespace nemakml
