// A stand-in for the outside programs the pages start (analysis tools,
// processors, plotters): tests copy or link it into a working folder's "EXE"
// under the outside program's name. Each run appends one record line to the
// file named by GW_STAND_IN_RECORD:
//   name 0x1F current-folder 0x1F files 0x1F argument 0x1F argument ...
// where "files" are the names in the current folder, sorted and joined by
// "|". It ends with the status in GW_STAND_IN_STATUS (0 when unset).
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string name = argv[0];
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    char folder[4096] = {};
    if (getcwd(folder, sizeof folder) == nullptr) folder[0] = '\0';
    std::vector<std::string> files;
    if (DIR* dir = opendir(".")) {
        while (dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            if (file != "." && file != "..") files.push_back(file);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    std::string listing;
    for (const std::string& file : files) listing += (listing.empty() ? "" : "|") + file;
    std::string line = name + "\x1f" + folder + "\x1f" + listing;
    for (int i = 1; i < argc; ++i) line += std::string("\x1f") + argv[i];
    if (const char* record = std::getenv("GW_STAND_IN_RECORD")) {
        if (std::FILE* out = std::fopen(record, "ab")) {
            std::fprintf(out, "%s\n", line.c_str());
            std::fclose(out);
        }
    }
    const char* status = std::getenv("GW_STAND_IN_STATUS");
    return status != nullptr ? std::atoi(status) : 0;
}
