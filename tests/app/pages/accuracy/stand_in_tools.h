// The stand-in outside programs of the "Dynamic" and "Heading" page tests
// (tests/standins/stand_in_tool.cpp): installed in a working folder's "EXE"
// under the real programs' names, they record what they were given.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace standin {

constexpr const char* kToolRecordVariable = "GW_STAND_IN_TOOL_RECORD";
constexpr const char* kToolMeetVariable = "GW_STAND_IN_TOOL_MEET";

// Makes `exeFolder`/<name> a link to the stand-in program.
bool InstallStandInTool(const std::string& exeFolder, const std::string& name);

struct ToolRun {
    std::string name;  // the program's file name ("Fenwarra.exe")
    std::string folder;  // its current folder
    long long start = 0, end = 0;  // wall-clock ns
    bool met = false;              // met its siblings (kToolMeetVariable)
    std::vector<std::string> found;  // entries of its folder when it started; folders end in "/"
    std::vector<std::string> args;
    // Bytes of every ".txt" file named by an argument, as the run read them.
    std::map<std::string, std::string> files;
};

// The runs of a record file, in the order they ended.
std::vector<ToolRun> ReadToolRuns(const std::string& recordPath);

}  // namespace standin
