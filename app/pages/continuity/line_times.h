// What the "Continue" page does with one log line: the classifier decides
// whether the line is tested good and of a selected kind (ClassifyLogLine),
// writes the rows of a fixed set of further kinds itself, and hands the
// selected lines on; WriteLogTime reads their time fields into
// LineTimeRecord, gives the line its kind and WriteTimeRow writes the row
// into the kind's time file.
//
// Lines are as the line cutter hands them on: from their "#", "$" or "%"
// through their line end; a zero byte ends the text. Every text test is a
// case-sensitive search anywhere in the line.
//
// Ownership: a LogTimeWriter writes into the streams of the TimeFileSet it
// was given (which must outlive it) and owns nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/pages/continuity/log_kinds.h"

namespace continuity {

// The time fields of the line being written. `kind` is the line's kind as a
// bit number of LogTimeMask (-1: none); `subKind` 1 to 32 names the kinds
// without a bit of their own (0: none). Both start empty for every line.
struct LineTimeRecord {
    int kind = -1;
    int week = 0;
    double seconds = 0.0;
    int bodyValue7 = 0, bodyValue5 = 0, bodyValue6 = 0;
    int nmeaHour = 0, nmeaMinute = 0;
    double nmeaSeconds = 0.0;
    double ggaTime = 0.0;
    double previousGgaTimeOfDay = 0.0;
    double rmcTime = 0.0;
    double previousRmcTimeOfDay = 0.0;
    int bodyValue1 = 0;
    int signalBand = 0;
    int headerValueB = 0;
    int headerValueA = 0;
    int quotedValue = 0;
    int ssrValue = 0;
    int systemIndex = 0;
    int subKind = 0;
};

// The epochs the "#BASERANGEA" pairing row pairs: the last rover epoch (of
// every line that is not a base, SBAS, event ... line) and the last base
// epoch. They live for the whole process and are never reset by a run.
struct PairingEpochs {
    int roverWeek = 0;
    double roverSeconds = 0.0;
    int baseWeek = 0;
    double baseSeconds = 0.0;
    void Reset() { *this = PairingEpochs{}; }
};
PairingEpochs& ThePairingEpochs();

// "G" 1, "R" 2, "C" 3, "E" 4, any other letter 0.
int SystemIndexFromLetter(char letter);

// The settings a run takes from the page when it starts.
struct LineSettings {
    LogTimeMask mask;
    bool crcCheck = true;   // "CRCCheck": "#" lines must pass their CRC-32
    bool nmeaCheck = true;  // "NemaCRCCheck": "$" lines must pass their checksum
    bool otherGga = false;  // "Other_GGA": GN, GP and BD GGA rows also into their "Only" files
};

class LogTimeWriter {
public:
    LogTimeWriter(const TimeFileSet& files, const LineSettings& settings) : files_(files), settings_(settings) {}

    // Classifies one line and writes what it asks: the classifier's own
    // rows, or the line's time row.
    void ProcessLine(const char* line, int length);

    // 1 when the line goes on to WriteLogTime; writes the rows of the
    // self-written kinds and of "mixmatched.txt" itself.
    int ClassifyLogLine(const char* line, int length);
    // Reads the time fields of a selected line and writes its row.
    void WriteLogTime(const char* line, int length);
    // Writes the row of `record` (its kind and sub-kind are cleared after).
    void WriteTimeRow();

    // A new log: the GGA day counter and the previous GGA time of day start at 0.
    void ResetGgaDay();
    // The RMC day counter and the previous RMC time of day start at 0.
    void ResetRmcDay();

    LineTimeRecord record;
    int ggaDayCounter = 0;
    int rmcDayCounter = 0;
    // Printed in subframe summary rows: the signal band again; the Galileo
    // signal number (1 "GALE1", 2 "GALE5B"); the B3 subframe signal number
    // (1 "B1D1", 2 "B2D1"). Zero at the start of every line's reading.
    int repeatedSignalBand = 0;
    int galileoSignal = 0;
    int b3SubframeSignal = 0;

    class Line;  // one line with the texts it holds (line_times.cpp)

private:
    int classify(const Line& line);
    void writeLogTime(const Line& line);
    void writeNmeaTime(const Line& line);
    void writeSelfWritten(const Line& line, int entry);
    const TimeFileSet& files_;
    LineSettings settings_;
};

}  // namespace continuity
