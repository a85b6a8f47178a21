// A recording stand-in for outside programs. The platform test program itself
// plays it: when started with GW_TEST_RECORDER_FILE in its environment it
// appends its working folder and argument vector to that file and exits at
// once (with the status in GW_TEST_RECORDER_STATUS, default 0), before any
// test runs. Tests link it into a temporary "EXE" folder under any name.
#pragma once

#include <string>
#include <vector>

namespace platformtest {

struct RecordedRun {
    std::string workingFolder;
    std::vector<std::string> argv;  // argv[0] as the program was started
};

// Temporary folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void makeFolder(const std::string& path);

// Puts the recorder into `folder` under `name` (a link to this test program).
std::string installRecorder(const std::string& folder, const std::string& name);

// While alive, started recorders append to `logFile`; the status they exit with.
class RecorderSession {
public:
    explicit RecorderSession(std::string logFile, int exitStatus = 0);
    ~RecorderSession();
    std::vector<RecordedRun> runs() const;

private:
    std::string logFile_;
};

}  // namespace platformtest
