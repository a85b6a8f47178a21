// The "Noise" page tests' outside programs: the stand-in built as
// noise_stand_in, installed under each program's name in a working folder's
// "EXE", and the records its runs leave (see tests/stand_ins/noise_tools.cpp).
#pragma once

#include <string>
#include <vector>

namespace noisetest {

constexpr const char* kRecordVariable = "GW_NOISE_STAND_IN_RECORD";
constexpr const char* kVerdictVariable = "GW_NOISE_STAND_IN_VERDICT";
constexpr const char* kFailsVariable = "GW_NOISE_STAND_IN_FAILS";  // the program that ends with 3
constexpr const char* kWritesNothingVariable = "GW_NOISE_STAND_IN_WRITES_NOTHING";  // the program that writes no file

// Puts a copy of the stand-in into `exeFolder` under every name.
bool InstallStandIns(const std::string& exeFolder, const std::vector<std::string>& names);

struct ToolRun {
    std::string program;
    std::string folder;
    std::vector<std::string> files;  // of its current folder when it started
    std::vector<std::string> args;
};
std::vector<ToolRun> ReadToolRuns(const std::string& recordPath);
// The runs of one program (by name).
std::vector<ToolRun> RunsOf(const std::vector<ToolRun>& runs, const std::string& program);

}  // namespace noisetest
