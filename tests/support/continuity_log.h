// A generated receiver recording for the "Continue" page: every log kind of
// its 42 log-kind boxes in the proportions of a 1 Hz GNSS receiver with a
// 50 Hz IMU (observations, positions, velocities, NMEA GGA and RMC every
// second; ephemerides, subframes, SBAS and events now and then), every line
// with valid checks, made by the fixture writer.
#pragma once

#include <map>
#include <string>

namespace testsupport {

// The lines of one second of the recording (`second` counts from 0; the
// GPS time is week 2200, seconds 300000 + second).
std::string ContinuityLogSecond(int second);

// Lines per log name ("RANGEA", "GNGGA", ...) in the seconds 0 .. count-1.
std::map<std::string, int> ContinuityLogLineCounts(int count);

}  // namespace testsupport
