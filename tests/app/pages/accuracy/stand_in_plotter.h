// The stand-in plotting program of the "Static" page tests: this test
// program itself, started under the name "Zembrik.exe" (a symlink in a
// working folder's "EXE"). It waits a little, leaves a figure in
// "<log name>/FIG" of its current folder, copies the files of
// "<kListingsVariable folder>/<log name>" into "<log name>" (as the real
// program writes its per-satellite listings), meets its siblings when
// kMeetVariable asks it to, and appends one record line
// "start end cwd args..." (fields split by 0x1F, times in ns) to the file
// named by the environment variable kRecordVariable, then ends with 0.
#pragma once

#include <string>
#include <vector>

namespace standin {

constexpr const char* kRecordVariable = "GW_STAND_IN_PLOTTER_RECORD";
constexpr const char* kListingsVariable = "GW_STAND_IN_PLOTTER_LISTINGS";
// "<folder>:<count>": each run leaves a mark in <folder> and waits (up to a
// minute) until <count> marks are there before it plots (its siblings', or
// one a test leaves), so runs that are started together provably overlap
// however slowly the machine starts them.
constexpr const char* kMeetVariable = "GW_STAND_IN_PLOTTER_MEET";
constexpr int kPlotMilliseconds = 400;

// Wall-clock nanoseconds (the stand-in's start and end times use the same clock).
long long NowNs();

// Makes `exeFolder`/Zembrik.exe a symlink to this test program.
bool InstallStandInPlotter(const std::string& exeFolder);

// The record's runs: start, end, current folder, then the arguments.
std::vector<std::vector<std::string>> ReadPlotterRuns(const std::string& recordPath);

}  // namespace standin
