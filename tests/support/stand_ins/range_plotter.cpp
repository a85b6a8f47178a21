// Stand-in for the outside range plotters (Skellard, Skellwyn, Marrowen,
// Questany) in the "RangePlot" page tests: copied into a working folder's
// "EXE" under each plotter's name. A run appends one record to the file
// named by GW_RANGE_PLOTTER_RECORD: its own name, its current folder, its
// arguments, then the regular files it found in its current folder, fields
// split by 0x1F, one record per line. It ends with 0.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* record = std::getenv("GW_RANGE_PLOTTER_RECORD");
    if (record == nullptr) return 0;
    std::string name = argv[0];
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    char folder[4096] = {};
    if (getcwd(folder, sizeof folder) == nullptr) folder[0] = '\0';
    std::string line = name + "\x1f" + folder;
    for (int i = 1; i < argc; ++i) line += std::string("\x1f") + argv[i];
    std::vector<std::string> files;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d)) {
            if (e->d_type == DT_REG) files.emplace_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    line += "\x1f--";
    for (const std::string& f : files) line += "\x1f" + f;
    if (std::FILE* f = std::fopen(record, "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
    return 0;
}
