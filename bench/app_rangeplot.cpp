// Throughput and memory of a "RangePlot" run: a generated RANGEA log (40
// satellites of four systems, three signals each, 10 Hz, every line with a
// valid CRC, made by the fixture writer) read in compare mode against
// itself, so both passes read the whole log and write the .sf and .rf
// series and summaries. Prints the MB/s of log read, `wc -l` on the same
// file in the same run, and the peak resident memory after a small run and
// after the big one (the series buffers are fixed; nothing grows with the
// log).
//
//   bench_app_rangeplot [megabytes=1024] [work folder=this program's folder]
//
// The log stays in the work folder and is reused by the next run when it is
// large enough.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pages/receiver_tests/rangeplot_run.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/wc_timer.h"

namespace {

struct Satellite {
    int prn;
    int system;
    int types[3];
};

std::vector<Satellite> Constellation() {
    std::vector<Satellite> sats;
    for (int p = 1; p <= 14; ++p) sats.push_back({p, 0, {0, 9, 14}});       // GPS L1, L2, L5
    for (int p = 38; p <= 47; ++p) sats.push_back({p, 1, {0, 5, 7}});      // GLONASS
    for (int p = 1; p <= 10; ++p) sats.push_back({p, 4, {0, 17, 21}});     // BDS B1, B2, B3
    for (int p = 1; p <= 6; ++p) sats.push_back({p, 3, {1, 12, 17}});      // Galileo
    return sats;
}

std::string Epoch(const std::vector<Satellite>& sats, long epoch) {
    testsupport::LongHeader h;
    h.week = 2300 + static_cast<int>(epoch / 6048000);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(epoch % 6048000) / 10.0);
    h.seconds = seconds;
    std::vector<std::string> body = {std::to_string(sats.size() * 3)};
    char value[64];
    for (const Satellite& s : sats) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t status =
                (static_cast<std::uint32_t>(s.types[k]) << 21) | (static_cast<std::uint32_t>(s.system) << 16) | 0x9c04u;
            body.push_back(std::to_string(s.prn));
            body.push_back(s.system == 1 ? std::to_string(s.prn - 45) : "0");
            std::snprintf(value, sizeof value, "%.3f", 21491230.859 + s.prn * 1000.0 + epoch * 0.27);
            body.push_back(value);
            body.push_back("0.050");
            std::snprintf(value, sizeof value, "%.6f", -111560708.203125 - epoch * 1.4);
            body.push_back(value);
            body.push_back("0.006");
            body.push_back("2814.695");
            body.push_back(k == 0 ? "48.5" : "41.0");
            std::snprintf(value, sizeof value, "%.3f", 1787.062 + epoch * 0.1);
            body.push_back(value);
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", status);
            body.push_back(hex);
        }
    }
    return testsupport::LongHeaderLine("RANGEA", h, body);
}

bool MakeLog(const std::string& path, std::uint64_t bytes) {
    if (platform::fileSize(path).value_or(0) >= bytes) return true;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const std::vector<Satellite> sats = Constellation();
    std::uint64_t written = 0;
    for (long epoch = 0; written < bytes; ++epoch) {
        const std::string line = Epoch(sats, epoch);
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) break;
        written += line.size();
    }
    return std::fclose(f) == 0 && written >= bytes;
}

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// User and system CPU seconds of this process.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double cpuSeconds = 0.0;  // of the last compare run

// One compare run of the log against itself; its seconds.
double CompareRun(const std::string& log, const std::string& save, rangeplot::RangeSeriesWriter& writer) {
    platform::createFolder(save);
    rangeplot::RangeRunSettings settings;
    settings.mode = rangeplot::kModeCompare;
    settings.saveFolder = save;
    settings.workFolder = save;  // no plotters there: the run stops after the series
    settings.entries.push_back({log, "src", "", 0, 1, log, "ref", "", 0, 1});
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const rangeplot::RangeRunResult result = rangeplot::RunRangePlot(settings, writer, {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpuSeconds = CpuSeconds() - cpuStart;
    for (const std::string& p : result.problems) {
        if (!result.plotterMissing || p.find("is missing") == std::string::npos) std::fprintf(stderr, "%s\n", p.c_str());
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 1024;
    const std::string folder = argc > 2 ? argv[2] : platform::parentPath(platform::ThisProgramPath());
    const std::string logPath = platform::joinPath(folder, "rangeplot_bench.log");
    const std::string smallPath = platform::joinPath(folder, "rangeplot_bench_small.log");
    const std::uint64_t bytes = static_cast<std::uint64_t>(megabytes) << 20;
    if (!MakeLog(logPath, bytes) || !MakeLog(smallPath, bytes / 16)) {
        std::fprintf(stderr, "cannot write the logs in %s\n", folder.c_str());
        return 1;
    }
    const double size = static_cast<double>(platform::fileSize(logPath).value_or(0)) / 1e6;
    const double smallSize = static_cast<double>(platform::fileSize(smallPath).value_or(0)) / 1e6;

    rangeplot::RangeSeriesWriter writer;
    const double smallSeconds = CompareRun(smallPath, platform::joinPath(folder, "rangeplot_bench_small_out"), writer);
    const double smallPeak = PeakResidentMiB();
    const double wcSeconds = testsupport::TimeWcLines(logPath);
    const double seconds = CompareRun(logPath, platform::joinPath(folder, "rangeplot_bench_out"), writer);
    const double peak = PeakResidentMiB();

    std::printf("log: %.0f MB of RANGEA (40 satellites, 3 signals, 10 Hz)\n", size);
    std::printf("compare run against itself: %.3f s for two passes, %.1f MB/s of log read (%.1f MB/s per pass)\n",
                seconds, 2 * size / seconds, size / seconds);
    std::printf("CPU time of that run: %.3f s, %.1f MB/s of log read per CPU second\n", cpuSeconds,
                2 * size / cpuSeconds);
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("machine load (1, 5, 15 min): %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    std::printf("wc -l on the same file: %.3f s, %.1f MB/s; one pass / wc time = %.2f\n", wcSeconds,
                size / wcSeconds, seconds / 2 / wcSeconds);
    std::printf("peak resident memory: %.1f MiB after the %.0f MB log (%.3f s), %.1f MiB after the %.0f MB log\n",
                smallPeak, smallSize, smallSeconds, peak, size);
    return 0;
}
