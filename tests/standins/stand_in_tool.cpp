// Stand-in for the outside programs the "Dynamic" and "Heading" pages start
// (Fenwarra, Molvane, Caskaro, Ruskell). The pages copy it under the real
// program's name; started, it records what a real program would have been
// given and leaves what the pages' batch files expect of it:
//   - one record line appended to the file named by GW_STAND_IN_TOOL_RECORD,
//     fields split by 0x1F: program name, current folder, start and end time
//     (ns, wall clock), "met" or "alone" (below), the names of the current
//     folder's entries as the run found them (split by 0x1E, folders end in
//     "/"), then the arguments;
//   - an argument naming an existing ".txt" file adds one field more,
//     0x02 "<argument>=<its bytes>" with CR and LF written as \r and \n;
//   - "Fenwarra.exe" makes the folder "FIG" and leaves "plot.fig" beside it,
//     which the page's batch file moves into "FIG";
//   - GW_STAND_IN_TOOL_MEET="<folder>:<count>": the run leaves a mark in the
//     folder and waits (up to two minutes, far more than a loaded machine
//     takes to start the others) until <count> runs have marked it, so runs
//     started together provably overlap.
// Each run takes GW_STAND_IN_TOOL_MILLISECONDS (default 200) and ends with 0.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        const bool isFolder = stat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        names.push_back(isFolder ? name + "/" : name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return true;
}

bool Meet() {
    const char* meet = std::getenv("GW_STAND_IN_TOOL_MEET");
    if (meet == nullptr) return false;
    const std::string spec = meet;
    const auto colon = spec.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string folder = spec.substr(0, colon);
    const std::size_t count = std::strtoul(spec.c_str() + colon + 1, nullptr, 10);
    if (std::FILE* mark = std::fopen((folder + "/" + std::to_string(getpid())).c_str(), "wb")) std::fclose(mark);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Entries(folder).size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const long long start = NowNs();
    const std::string name = BaseName(argv[0]);
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
    const std::vector<std::string> found = Entries(cwd);

    const bool met = Meet();
    const char* ms = std::getenv("GW_STAND_IN_TOOL_MILLISECONDS");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms != nullptr ? std::atoi(ms) : 200));
    if (name == "Fenwarra.exe") {
        mkdir("FIG", 0755);
        if (std::FILE* fig = std::fopen("plot.fig", "wb")) {
            std::fputs("fig", fig);
            std::fclose(fig);
        }
    }

    std::string line = name + "\x1f" + cwd + "\x1f" + std::to_string(start) + "\x1f" + std::to_string(NowNs()) +
                       "\x1f" + (met ? "met" : "alone") + "\x1f";
    for (std::size_t i = 0; i < found.size(); ++i) line += (i ? "\x1e" : "") + found[i];
    for (int i = 1; i < argc; ++i) line += std::string("\x1f") + argv[i];
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string bytes;
        if (arg.size() < 4 || arg.compare(arg.size() - 4, 4, ".txt") != 0 || !ReadFile(arg, bytes)) continue;
        std::string escaped;
        for (const char c : bytes) escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        line += "\x1f\x02" + arg + "=" + escaped;
    }
    if (const char* record = std::getenv("GW_STAND_IN_TOOL_RECORD")) {
        if (std::FILE* f = std::fopen(record, "ab")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
    return 0;
}
