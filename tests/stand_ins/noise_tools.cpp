// One stand-in for the "Noise" page's outside programs, installed under
// their names (Trevanik.exe and its variants, Vimbrel.exe, Yandrel.exe,
// Haldune.exe, Pextral.exe, Sorvelin.exe). Each run appends one record line
// to the file named by GW_NOISE_STAND_IN_RECORD:
//   program 0x1F current folder 0x1F files of the current folder (joined by
//   "|") 0x1F argument 1 0x1F argument 2 ...
// and leaves what the page relies on:
//   - Trevanik*: ADR1.txt, PSR1.txt and pvt.txt in its folder, half_cycle.txt
//     in the folder above;
//   - Vimbrel*: JPG/plot.fig and JPG/FIG/plot.fig in the job folder
//     (argument 1) and, started
//     by a production job (17 arguments), one result line
//     "t,<rover name>,<verdict>,<board>\n" appended to the result file
//     (argument 16); the verdict is GW_NOISE_STAND_IN_VERDICT (or "Yes");
//   - Yandrel: the log (argument 1) copied to <its folder>/<name>.BIN or .ASC,
//     unless GW_NOISE_STAND_IN_WRITES_NOTHING names it.
// It ends with 0, or with 3 when GW_NOISE_STAND_IN_FAILS names it (after it
// left its files, as a program that fails half-way does).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string RoverName(const std::string& jobFolder) {
    std::string name = fs::path(jobFolder).filename().string();
    const std::size_t first = name.find("--");
    if (first == std::string::npos) return name;
    name = name.substr(first + 2);
    const std::size_t second = name.find("--");
    return second == std::string::npos ? name : name.substr(0, second);
}

bool WritesNothing(const std::string& program) {
    const char* silent = std::getenv("GW_NOISE_STAND_IN_WRITES_NOTHING");
    return silent != nullptr && program == silent;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = fs::path(argv[0]).filename().string();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::error_code ignored;
    const fs::path here = fs::current_path(ignored);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(here, ignored)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    std::string listing;
    for (const std::string& f : files) listing += (listing.empty() ? "" : "|") + f;

    if (program.rfind("Trevanik", 0) == 0) {
        for (const char* out : {"ADR1.txt", "PSR1.txt", "pvt.txt"}) std::ofstream(here / out) << program << "\n";
        std::ofstream(here.parent_path() / "half_cycle.txt") << "kept\n";
    } else if (program.rfind("Vimbrel", 0) == 0 && !args.empty()) {
        fs::create_directories(fs::path(args[0]) / "JPG" / "FIG", ignored);
        std::ofstream(fs::path(args[0]) / "JPG" / "plot.fig") << "fig\n";
        std::ofstream(fs::path(args[0]) / "JPG" / "FIG" / "plot.fig") << "fig\n";
        if (args.size() == 17) {
            const char* verdict = std::getenv("GW_NOISE_STAND_IN_VERDICT");
            std::ofstream result(args[15], std::ios::app | std::ios::binary);
            result << "t," << RoverName(args[0]) << "," << (verdict != nullptr ? verdict : "Yes") << "," << args[1]
                   << "\r\n";
        }
    } else if (program == "Yandrel.exe" && args.size() >= 3 && !WritesNothing(program)) {
        const fs::path log(args[0]);
        const std::string extension = args.back() == "-a" ? ".ASC" : ".BIN";
        fs::copy_file(log, log.parent_path() / (log.stem().string() + extension), fs::copy_options::overwrite_existing,
                      ignored);
    }

    std::string line = program + "\x1f" + here.string() + "\x1f" + listing;
    for (const std::string& a : args) line += "\x1f" + a;
    if (const char* record = std::getenv("GW_NOISE_STAND_IN_RECORD")) {
        if (std::FILE* f = std::fopen(record, "ab")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
    const char* fails = std::getenv("GW_NOISE_STAND_IN_FAILS");
    return fails != nullptr && program == fails ? 3 : 0;
}
