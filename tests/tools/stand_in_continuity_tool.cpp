// Stand-in for the outside continuity tools of the "Continue" page
// (Jorvenna, Trasmodi): appends one record line to the file named by
// GW_STAND_IN_TOOL_RECORD - its own file name, its current folder, its
// arguments, then the names of the files and folders it found in the folder
// given as its first argument (sorted), fields split by 0x1F - and ends with
// the status in GW_STAND_IN_TOOL_STATUS (0 when unset).
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string self = argv[0];
    const std::size_t slash = self.rfind('/');
    if (slash != std::string::npos) self = self.substr(slash + 1);
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
    std::string line = self + "\x1f" + cwd;
    for (int i = 1; i < argc; ++i) line += std::string("\x1f") + argv[i];
    std::vector<std::string> found;
    if (argc > 1) {
        if (DIR* dir = opendir(argv[1])) {
            while (dirent* e = readdir(dir)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") found.push_back(name);
            }
            closedir(dir);
        }
    }
    std::sort(found.begin(), found.end());
    line += "\x1f--";
    for (const std::string& name : found) line += "\x1f" + name;
    if (const char* record = std::getenv("GW_STAND_IN_TOOL_RECORD")) {
        if (std::FILE* f = std::fopen(record, "ab")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
    const char* status = std::getenv("GW_STAND_IN_TOOL_STATUS");
    return status != nullptr ? std::atoi(status) : 0;
}
