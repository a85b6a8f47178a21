// Throughput and memory of the "static" extraction and of a "RangePlot" run
// on a mixed receiver log made of real lines: RANGEA and BESTXYZA lines of a
// receiver's capture, BESTPOSA and GPGGA lines of another, PSRPOSA lines of a
// third (all from ../shared/data), repeated epoch by epoch in the proportions
// of a receiver that logs its range observations once a second beside its
// position logs (range lines are about two thirds of the bytes).
//
// The log is written into the work folder and removed at the end, with the
// tables. Each run times `wc -l` on the log, then the "static" extraction as
// the batch mode calls it (the "Acuracy" option list, CRC and NMEA checks on),
// then a single "RangePlot" run (data type Range, board type 0, no plotter);
// the runs alternate and the medians are printed: MB/s, the ratio to `wc -l`
// (wall clock and processor time), the machine's load and the peak resident
// memory of the process.
//
//   bench_app_mixed_log [megabytes=64] [runs=3] [work folder=this program's folder]
//
// Without the shared captures it says so and ends with 0.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/process_options.h"
#include "app/pages/accuracy/static_engine_binding.h"
#include "app/pages/receiver_tests/rangeplot_run.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "tests/support/shared_data.h"

extern char** environ;

namespace {

// One kind of line of the mixed log: where its real lines come from, the
// text a line of that kind begins with, and how many of them an epoch holds.
struct MixRow {
    std::string_view capture;
    std::string_view start;
    int perEpoch;
};

constexpr MixRow kMix[] = {
    {"oem/gavlab_test2_rcvr1_decompressed.ASC", "#RANGEA,", 1},
    {"nmea/swri_gpgga-gprmc-bestpos.tcpstream", "#BESTPOSA,", 2},
    {"oem/gavlab_ParsingData.ASC", "#PSRPOSA,", 2},
    {"nmea/swri_gpgga-gprmc-bestpos.tcpstream", "$GPGGA,", 4},
    {"oem/gavlab_test2_rcvr1_decompressed.ASC", "#BESTXYZA,", 1},
};

// The lines of a capture that begin with `start`, each with its line end.
std::vector<std::string> LinesOf(const std::string& path, std::string_view start) {
    const std::string text = testsupport::readWholeFile(path);
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + from, end - from);
        if (line.starts_with(start) && line.ends_with("\r\n")) lines.emplace_back(line);
        from = end;
    }
    return lines;
}

// Writes epochs until the log holds at least `bytes`; returns the share of
// the bytes in range lines, or -1 when a capture or the log fails.
double MakeMixedLog(const std::string& path, std::uint64_t bytes) {
    std::vector<std::vector<std::string>> sources;
    for (const MixRow& row : kMix) {
        const std::string capture = testsupport::sharedDataFile(std::string(row.capture));
        if (capture.empty()) return -1;
        sources.push_back(LinesOf(capture, row.start));
        if (sources.back().empty()) return -1;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return -1;
    std::vector<std::size_t> next(sources.size(), 0);
    std::uint64_t written = 0, rangeBytes = 0;
    std::string epoch;
    while (written < bytes) {
        epoch.clear();
        for (std::size_t k = 0; k < sources.size(); ++k) {
            for (int n = 0; n < kMix[k].perEpoch; ++n) {
                const std::string& line = sources[k][next[k]++ % sources[k].size()];
                epoch += line;
                if (k == 0) rangeBytes += line.size();
            }
        }
        if (std::fwrite(epoch.data(), 1, epoch.size(), f) != epoch.size()) break;
        written += epoch.size();
    }
    if (std::fclose(f) != 0 || written < bytes) return -1;
    return static_cast<double>(rangeBytes) / static_cast<double>(written);
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// `wc -l` on the log, started from an argument vector, its output thrown away.
Timing TimeWc(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "wc", option = "-l", file = path;
    char* argv[] = {program.data(), option.data(), file.data(), nullptr};
    Timing t;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        t.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) t = Timing{-1, -1};
    } else {
        t = Timing{-1, -1};
    }
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

template <class Work>
Timing TimeWork(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    work();
    return Timing{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  ThreadCpuSeconds() - cpuStart};
}

// The "static" extraction of one log as the batch mode runs it.
void StaticExtraction(const std::string& log, const std::string& outFolder) {
    std::filesystem::remove_all(outFolder);
    platform::createFolder(outFolder);
    std::vector<std::string> words = {outFolder, "-i", log};
    for (const std::string_view w : accuracy::ProcessOptionWords(accuracy::kProcessAccuracy)) words.emplace_back(w);
    int headerPending = 1;
    TheExtractionState().ResetAll();
    const std::size_t notWritten = accuracy::EngineExtractFunction(1, 1, &headerPending)(words, 0).size();
    if (notWritten != 0) std::fprintf(stderr, "%zu tables not written whole\n", notWritten);
}

// A single "RangePlot" run of the log's range lines.
void RangePlotRun(const std::string& log, const std::string& saveFolder, rangeplot::RangeSeriesWriter& writer) {
    std::filesystem::remove_all(saveFolder);
    platform::createFolder(saveFolder);
    rangeplot::RangeRunSettings settings;
    settings.mode = rangeplot::kModeSingle;
    settings.saveFolder = saveFolder;
    settings.workFolder = saveFolder;  // no plotters there: the run stops after the series
    settings.entries.push_back({log, "mixed", "", rangeplot::kDataRange, 0, "", "", "", 0, 0});
    const rangeplot::RangeRunResult result = rangeplot::RunRangePlot(settings, writer, {});
    for (const std::string& p : result.problems) {
        if (!result.plotterMissing || p.find("is missing") == std::string::npos) std::fprintf(stderr, "%s\n", p.c_str());
    }
}

Timing Median(std::vector<Timing> runs) {
    auto middle = [&](auto field) {
        std::vector<double> v;
        for (const Timing& t : runs) v.push_back(t.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return Timing{middle(&Timing::wall), middle(&Timing::cpu)};
}

void Report(const char* what, const Timing& t, const Timing& wc, double mb) {
    std::printf("%-26s %7.3f s %7.1f MB/s  (processor %7.3f s %7.1f MB/s)  / wc -l: %5.2f  (processor %5.2f)\n", what,
                t.wall, mb / t.wall, t.cpu, mb / t.cpu, t.wall / wc.wall, t.cpu / wc.cpu);
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 64;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    const std::string folder = argc > 3 ? argv[3] : platform::parentPath(platform::ThisProgramPath());
    if (testsupport::sharedDataDir().empty()) {
        std::printf("skipped: the shared captures were not found (set GW_SHARED_DATA_DIR to the shared data folder)\n");
        return 0;
    }
    const std::string logPath = platform::joinPath(folder, "mixed_bench.log");
    const std::string staticOut = platform::joinPath(folder, "mixed_bench_static");
    const std::string rangeOut = platform::joinPath(folder, "mixed_bench_rangeplot");
    const double rangeShare = MakeMixedLog(logPath, static_cast<std::uint64_t>(megabytes) << 20);
    if (rangeShare < 0) {
        std::fprintf(stderr, "cannot make the mixed log %s from the shared captures\n", logPath.c_str());
        std::remove(logPath.c_str());
        return 1;
    }
    const double mb = static_cast<double>(platform::fileSize(logPath).value_or(0)) / 1e6;

    std::vector<Timing> wcRuns, staticRuns, rangeRuns;
    rangeplot::RangeSeriesWriter writer;
    for (int r = 0; r < runs; ++r) {
        wcRuns.push_back(TimeWc(logPath));
        staticRuns.push_back(TimeWork([&] { StaticExtraction(logPath, staticOut); }));
        rangeRuns.push_back(TimeWork([&] { RangePlotRun(logPath, rangeOut, writer); }));
    }
    const Timing wc = Median(wcRuns);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double load[3] = {};
    const bool haveLoad = getloadavg(load, 3) == 3;
    std::printf("mixed log: %.0f MB of real lines (RANGEA %.0f%% of the bytes; BESTPOSA, PSRPOSA, GPGGA, BESTXYZA), "
                "medians of %d runs\n",
                mb, rangeShare * 100, runs);
    std::printf("%-26s %7.3f s %7.1f MB/s  (processor %7.3f s %7.1f MB/s)\n", "wc -l", wc.wall, mb / wc.wall, wc.cpu,
                mb / wc.cpu);
    Report("static (Acuracy options)", Median(staticRuns), wc, mb);
    Report("rangeplot (single, Range)", Median(rangeRuns), wc, mb);
    if (haveLoad) std::printf("machine load (1, 5, 15 min): %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    std::printf("peak resident memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);

    std::remove(logPath.c_str());
    std::filesystem::remove_all(staticOut);
    std::filesystem::remove_all(rangeOut);
    return 0;
}
