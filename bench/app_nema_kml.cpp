// Throughput and memory of the "Nema" page's KML job on a generated NMEA log
// (GGA, RMC, two GSA and seven GSV sentences an epoch at 10 Hz, all with
// valid checksums): the log becomes a GGA mix log and a GGA KML track
// (data type "OnlyGGA", checksums checked), as the page and the "kml" batch
// mode make them. Prints MB/s of log read by the wall clock and by the
// job's processor time (it runs on one thread: MB/s on one core, with the
// share spent in the system writing the outputs), the ratio to `wc -l` on the
// same file, the peak resident memory after a small and after the full log
// (equal figures: the memory does not grow with the log) and the machine load.
// Ends non-zero when the job did not write its track.
//
//   bench_app_nema_kml [megabytes=1024] [work folder=the program's folder]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pages/nmea_kml/mix_log.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/wc_timer.h"

namespace {

using testsupport::NmeaSentence;

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// NMEA "ddmm.mmmmm" / "dddmm.mmmmm" of a positive angle.
std::string Angle(double degrees, int degreeDigits) {
    const int whole = static_cast<int>(degrees);
    const double minutes = (degrees - whole) * 60;
    char text[64];
    std::snprintf(text, sizeof text, "%0*d%08.5f", degreeDigits, whole, minutes);
    return text;
}

// One epoch of a drive, `tenth` tenths of a second after 00:00:00.
std::string OneEpoch(long tenth) {
    const long secondOfDay = (tenth / 10) % 86400;
    char time[32];
    std::snprintf(time, sizeof time, "%02ld%02ld%02ld.%ld0", secondOfDay / 3600, secondOfDay / 60 % 60,
                  secondOfDay % 60, tenth % 10);
    const double lat = 30.5 + 1e-6 * static_cast<double>(tenth % 100000);
    const double lon = 114.25 + 0.7e-6 * static_cast<double>(tenth % 100000);
    const std::string quality = tenth % 7 == 0 ? "5" : "4";
    std::string epoch;
    epoch += NmeaSentence({"GNGGA", time, Angle(lat, 2), "N", Angle(lon, 3), "E", quality, "24", "0.62",
                           Fixed(25.1 + 0.001 * static_cast<double>(tenth % 1000), 3), "M", "-12.345", "M", "1.0",
                           "0000"});
    epoch += NmeaSentence({"GNRMC", time, "A", Angle(lat, 2), "N", Angle(lon, 3), "E", "12.345", "87.65", "141226",
                           "", "", "D", "V"});
    epoch += NmeaSentence({"GNGSA", "A", "3", "01", "03", "06", "09", "12", "14", "17", "19", "22", "25", "28", "31",
                           "1.05", "0.62", "0.85", "1"});
    epoch += NmeaSentence({"GNGSA", "A", "3", "201", "203", "206", "209", "212", "214", "217", "219", "222", "225",
                           "", "", "1.05", "0.62", "0.85", "4"});
    const char* gsv[] = {"GPGSV", "GPGSV", "GPGSV", "GBGSV", "GBGSV", "GBGSV", "GLGSV"};
    for (int s = 0; s < 7; ++s) {
        std::vector<std::string> fields = {gsv[s], "3", std::to_string(s % 3 + 1), "12"};
        for (int k = 0; k < 4; ++k) {
            fields.push_back(std::to_string(s * 4 + k + 1));
            fields.push_back(std::to_string(10 + (s * 4 + k) * 3 % 80));
            fields.push_back(std::to_string((s * 4 + k) * 37 % 360));
            fields.push_back(std::to_string(30 + (s + k) % 20));
        }
        epoch += NmeaSentence(fields);
    }
    return epoch;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Writes a log of at least `bytes` bytes: one hour at 10 Hz, repeated.
std::uint64_t WriteLog(const std::string& path, std::uint64_t bytes, const std::string& hour) {
    std::FILE* log = std::fopen(path.c_str(), "wb");
    if (log == nullptr) return 0;
    std::uint64_t written = 0;
    while (written < bytes) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(hour.size(), bytes - written));
        // Whole lines only.
        const std::size_t lastEnd = n == hour.size() ? n - 1 : hour.rfind('\n', n - 1);
        if (lastEnd == std::string::npos) break;
        const std::size_t cut = lastEnd + 1;
        std::fwrite(hour.data(), 1, cut, log);
        written += cut;
    }
    std::fclose(log);
    return written;
}

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Processor time of this process so far: in the program and in the system.
struct ProcessorTime {
    double user = 0;
    double system = 0;
};

ProcessorTime ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

struct Figures {
    double seconds = 0;
    ProcessorTime processor;
    double kmlBytes = 0;
    bool written = false;
};

Figures BuildTrack(const std::string& logPath) {
    nemakml::MixLogJob job;
    job.logPath = logPath;
    job.kindName = "GGA";
    job.trackKind = 1;
    const ProcessorTime processorStart = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int result = nemakml::BuildMixLog(job);
    Figures f;
    f.seconds = Seconds(start);
    const ProcessorTime processorEnd = ProcessorSeconds();
    f.processor.user = processorEnd.user - processorStart.user;
    f.processor.system = processorEnd.system - processorStart.system;
    f.written = result == 1;
    if (!f.written) std::fprintf(stderr, "the KML job failed (%d)\n", result);
    const std::string stem = logPath.substr(0, logPath.size() - 4);
    if (std::FILE* kml = std::fopen((stem + "_Mix_GGA.kml").c_str(), "rb")) {
        std::fseek(kml, 0, SEEK_END);
        f.kmlBytes = static_cast<double>(std::ftell(kml));
        std::fclose(kml);
    }
    return f;
}

void RemoveOutputs(const std::string& logPath) {
    const std::string stem = logPath.substr(0, logPath.size() - 4);
    std::remove(logPath.c_str());
    std::remove((stem + "_Mix.log").c_str());
    std::remove((stem + "_Mix_GGA.kml").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 1024;
    std::string folder = argc > 2 ? argv[2] : std::string(argv[0]);
    if (argc <= 2) {
        const std::size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    }
    std::string hour;
    for (long tenth = 0; tenth < 36000; ++tenth) hour += OneEpoch(tenth);

    // A small log first: the memory it takes is the baseline.
    const std::string smallPath = folder + "/nema_kml_bench_small.log";
    const std::uint64_t smallBytes = WriteLog(smallPath, std::min<std::uint64_t>(hour.size(), 16u << 20), hour);
    BuildTrack(smallPath);
    RemoveOutputs(smallPath);
    const double smallPeak = PeakResidentMiB();

    const std::string logPath = folder + "/nema_kml_bench.log";
    const std::uint64_t written = WriteLog(logPath, static_cast<std::uint64_t>(megabytes) << 20, hour);
    if (written == 0) {
        std::fprintf(stderr, "cannot write %s\n", logPath.c_str());
        std::remove(logPath.c_str());
        return 1;
    }
    const double wcSeconds = testsupport::TimeWcLines(logPath);
    const Figures f = BuildTrack(logPath);
    const double fullPeak = PeakResidentMiB();

    const double mb = static_cast<double>(written) / 1e6;
    std::printf("log: %.0f MB of NMEA at 10 Hz (%ld epochs an hour, %.0f bytes an epoch)\n", mb, 36000L,
                static_cast<double>(hour.size()) / 36000);
    std::printf("GGA KML track (OnlyGGA, checksums checked): %.3f s wall, %.1f MB/s of log; KML %.0f MB\n",
                f.seconds, mb / f.seconds, f.kmlBytes / 1e6);
    const double processorSeconds = f.processor.user + f.processor.system;
    std::printf("processor time of the job (one thread): %.3f s (%.3f s in the program, %.3f s in the system), "
                "%.1f MB/s of log on one core\n",
                processorSeconds, f.processor.user, f.processor.system, mb / processorSeconds);
    std::printf("wc -l on the same file: %.3f s, %.1f MB/s; KML job time / wc time = %.2f\n", wcSeconds,
                mb / wcSeconds, f.seconds / wcSeconds);
    std::printf("peak resident memory: %.1f MiB after a %.0f MB log, %.1f MiB after the %.0f MB log\n", smallPeak,
                static_cast<double>(smallBytes) / 1e6, fullPeak, mb);
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("machine load (1, 5, 15 min): %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    RemoveOutputs(logPath);
    return f.written ? 0 : 1;
}
