// The cost of a batch run around its work: the program started in the
// "static" mode on the example log the project ships (two minutes of a
// static receiver, 63 KB), as a script starts it, again and again. Prints
// the median wall time and the median processor time of the program itself
// (user and system, from the kernel's record of the ended child), the
// fastest run and the machine load. The plotting program and the report
// template are absent, so the run ends after its tables (status 4 or 5).
//
//   bench_app_batch_startup [runs=30] [work folder=the program's folder] [program=the built quorvix]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/example_log.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Run {
    double wallMs = 0;
    double ownMs = 0;
};

bool RunOnce(const std::string& program, const std::string& folder, const std::string& log, Run* run) {
    std::vector<std::string> words = {program, log,           "30.527946213", "114.357127834", "25.1234",
                                      "30.527946213",  "114.357127834", "25.1234",     "1",             "static"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) return false;
    run->wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run->ownMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::path(argv[0]).parent_path();
    const std::string program = argc > 3 ? argv[3] : GW_QUORVIX_PATH;
    const fs::path folder = base / ("batch_startup_" + std::to_string(getpid()));
    fs::create_directories(folder / "Config");
    fs::copy_file(testsupport::SourceDir() + "/examples/Config/AllRealValue.txt", folder / "Config" / "AllRealValue.txt");
    const std::string log = (folder / "static_example.log").string();
    testsupport::writeWholeFile(log, testsupport::ExampleStaticLog());

    std::vector<double> wall, own;
    for (int i = 0; i < runs; ++i) {
        // Each run makes its own output folder; the old ones go first.
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_directory() && entry.path().filename() != "Config") fs::remove_all(entry.path());
        }
        Run run;
        if (!RunOnce(program, folder.string(), log, &run)) {
            std::fprintf(stderr, "the batch run could not be started or was killed\n");
            fs::remove_all(folder);
            return 1;
        }
        wall.push_back(run.wallMs);
        own.push_back(run.ownMs);
    }
    fs::remove_all(folder);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("batch run of the \"static\" mode on a 63 KB log, %d runs of %s:\n", runs, program.c_str());
    std::printf("  wall time        median %.1f ms, fastest %.1f ms\n", Median(wall), *std::min_element(wall.begin(), wall.end()));
    std::printf("  own processor    median %.1f ms, fastest %.1f ms (user + system)\n", Median(own),
                *std::min_element(own.begin(), own.end()));
    std::printf("  machine load     %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
