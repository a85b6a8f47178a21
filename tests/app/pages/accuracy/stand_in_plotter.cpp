/*
 * Lets the test binary double as the plotter that the program under test starts: an object built
 * before main looks at the name the process was started under and, on a match, does the plotter's
 * work and exits. A test installs the link and sets the environment variables first, then reads
 * the record once the run is over. Both sides share only the environment and the file system, so
 * the line the constructor builds and the field order ReadPlotterRuns returns must change
 * together.
 */
#include "tests/app/pages/accuracy/stand_in_plotter.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace standin {

long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

bool InstallStandInPlotter(const std::string& exeFolder) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    return symlink(self, platform::joinPath(exeFolder, "Zembrik.exe").c_str()) == 0;
}

std::vector<std::vector<std::string>> ReadPlotterRuns(const std::string& recordPath) {
    std::vector<std::vector<std::string>> runs;
    if (!platform::fileExists(recordPath)) return runs;
    std::istringstream in(testsupport::readWholeFile(recordPath));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> parts;
        std::istringstream fields(line);
        // An empty field between separators is kept, but an empty last one is lost: "1", "2", ""
        // comes back as two parts.
        for (std::string part; std::getline(fields, part, '\x1f');) parts.push_back(part);
        runs.push_back(parts);
    }
    return runs;
}

namespace {

// Leaves this run's mark and waits until the asked number of runs left theirs.
void MeetSiblings() {
    const char* meet = std::getenv(kMeetVariable);
    if (meet == nullptr) return;
    const std::string spec = meet;
    // The last colon splits, so the folder may hold colons itself: "/t/a:b:2" gives "/t/a:b" and
    // 2.
    const std::size_t colon = spec.rfind(':');
    if (colon == std::string::npos) return;
    const std::string folder = spec.substr(0, colon);
    const std::size_t count = std::strtoul(spec.c_str() + colon + 1, nullptr, 10);
    testsupport::writeWholeFile(folder + "/" + std::to_string(getpid()), "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto entries = platform::listFolder(folder);
        // Marks stay behind, so a later run can find more than the count; past the deadline the
        // run goes on without an error.
        if (entries && entries->size() >= count) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs before main: when this program was started as "Zembrik.exe" it acts
// as the plotter and ends here.
struct StandInPlotter {
    StandInPlotter() {
        // A constructor gets no argv; /proc/self/cmdline holds the arguments, each closed by a
        // NUL, so an empty one survives as an empty word.
        std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        std::string word;
        for (const char c : all) {
            if (c == '\0') {
                args.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (args.empty() || platform::fileName(args[0]) != "Zembrik.exe") return;
        // Taken before the meeting: runs that meet start before they leave their marks and end
        // after they saw the others', so their recorded times overlap.
        const long long start = NowNs();
        MeetSiblings();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPlotMilliseconds));
        if (args.size() > 1) {
            const std::string fig = platform::fileName(args[1]) + "/FIG";
            platform::createFolderTree(fig);
            testsupport::writeWholeFile(fig + "/plot.fig", "fig");
            // Listings prepared by a test: every file of "<listings>/<log name>"
            // goes into "<log name>" here, as the real program writes its "Sat_" files.
            const char* listings = std::getenv(kListingsVariable);
            const std::string name = platform::fileName(args[1]);
            if (listings != nullptr) {
                if (const auto entries = platform::listFolder(std::string(listings) + "/" + name)) {
                    for (const auto& e : *entries) {
                        platform::copyFile(std::string(listings) + "/" + name + "/" + e.name, name + "/" + e.name, true);
                    }
                }
            }
        }
        std::string line = std::to_string(start) + "\x1f" + std::to_string(NowNs()) + "\x1f" + platform::currentFolder();
        for (std::size_t i = 1; i < args.size(); ++i) line += "\x1f" + args[i];
        const char* record = std::getenv(kRecordVariable);
        if (record != nullptr) {
            std::FILE* f = std::fopen(record, "ab");
            if (f != nullptr) {
                std::fprintf(f, "%s\n", line.c_str());
                std::fclose(f);
            }
        }
        // _exit runs no destructors or atexit handlers and leaves stdio unflushed, so buffers are
        // written out first; main is never reached.
        std::fflush(nullptr);
        _exit(0);
    }
};
const StandInPlotter standInPlotter;

}  // namespace
}  // namespace standin
