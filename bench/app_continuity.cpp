// Throughput and memory of the "Continue" page's log reading on a generated
// recording (every log kind of its 42 boxes, RANGEA and NMEA included, in
// the proportions of a 1 Hz receiver with a 50 Hz IMU; see
// tests/support/continuity_log.h), with every box ticked and both checks
// on: the log is cut into lines, classified and its time files written.
// Prints MB/s, the ratio to `wc -l` on the same file in the same run, and
// the peak resident memory after a small log and after the large one.
//
//   bench_app_continuity [megabytes=1100] [work folder=.]
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pages/continuity/line_times.h"
#include "app/pages/continuity/log_kinds.h"
#include "app/pages/continuity/log_reader.h"
#include "platform/base/file_mapping.h"
#include "tests/support/continuity_log.h"
#include "tests/support/wc_timer.h"

namespace {

std::uint64_t WriteLog(const std::string& path, const std::string& block, std::uint64_t bytes) {
    std::FILE* log = std::fopen(path.c_str(), "wb");
    if (log == nullptr) return 0;
    std::uint64_t written = 0;
    while (written < bytes) {
        std::fwrite(block.data(), 1, block.size(), log);
        written += block.size();
    }
    std::fclose(log);
    return written;
}

double SystemSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6 +
           SystemSeconds();
}

struct Timing {
    double wall = 0.0;
    double cpu = 0.0;     // user and system time of this (single-threaded) process
    double system = 0.0;  // the system part of it
};

// One log as the run reads it.
Timing ReadOne(const std::string& logPath, const std::string& outFolder) {
    mkdir(outFolder.c_str(), 0755);
    continuity::LineSettings settings;
    settings.mask.setAll();
    continuity::BoxTicks ticked{};
    ticked.fill(true);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const double systemStart = SystemSeconds();
    continuity::TimeFileSet files;
    files.Open(outFolder, settings.mask, ticked);
    continuity::LogTimeWriter writer(files, settings);
    continuity::LogLineReader reader;
    reader.ReadLogFile(logPath, [&writer](const char* line, int length) { writer.ProcessLine(line, length); });
    files.Close();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), CpuSeconds() - cpuStart,
            SystemSeconds() - systemStart};
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 1100;
    const std::string folder = argc > 2 ? argv[2] : ".";
    const std::string logPath = folder + "/continuity_bench.log";
    const std::string smallPath = folder + "/continuity_bench_small.log";

    std::string block;
    for (int s = 0; s < 600; ++s) block += testsupport::ContinuityLogSecond(s);
    const std::uint64_t small = WriteLog(smallPath, block, 64ull << 20);
    const std::uint64_t written = WriteLog(logPath, block, static_cast<std::uint64_t>(megabytes) << 20);
    if (written == 0 || small == 0) {
        std::fprintf(stderr, "cannot write the logs in %s\n", folder.c_str());
        return 1;
    }
    block.clear();
    block.shrink_to_fit();

    const Timing smallRun = ReadOne(smallPath, folder + "/continuity_bench_small_out");
    const double smallPeak = PeakMiB();
    const double wcSeconds = testsupport::TimeWcLines(logPath);
    const Timing run = ReadOne(logPath, folder + "/continuity_bench_out");
    const double peak = PeakMiB();
    double load[1] = {0.0};
    getloadavg(load, 1);

    const double mb = static_cast<double>(written) / 1e6;
    std::printf("log: %.0f MB (600 generated seconds repeated), read through %s\n", mb,
                written > (1ull << 30) ? "mapped views" : "buffered reads");
    std::printf("continuity reading, all boxes ticked: %.3f s, %.1f MB/s (CPU time %.3f s of which system %.3f s, "
                "%.1f MB/s per core)\n",
                run.wall, mb / run.wall, run.cpu, run.system, mb / run.cpu);
    std::printf("wc -l on the same file: %.3f s, %.1f MB/s; continuity time / wc time = %.2f\n", wcSeconds,
                mb / wcSeconds, run.wall / wcSeconds);
    std::printf("machine load (1 min) at the end: %.1f\n", load[0]);
    std::printf("small log: %.0f MB in %.3f s; peak resident memory after it %.1f MiB, after the large log %.1f MiB "
                "(a view is %llu MiB)\n",
                static_cast<double>(small) / 1e6, smallRun.wall, smallPeak, peak,
                static_cast<unsigned long long>(1000 * platform::FileMapping::allocationGranularity() >> 20));
    std::remove(logPath.c_str());
    std::remove(smallPath.c_str());
    return 0;
}
