// Throughput and memory of the extraction engine on a generated receiver log
// (BESTPOSA, RTKPOSA, PSRPOSA, RANGEA, GGA, RMC and raw IMU lines in the
// proportions of a 1 Hz GNSS plus 100 Hz IMU recording, all with valid
// checks), extracted with the "Acuracy" option list of the "Static" page.
// Prints MB/s, the ratio to `wc -l` on the same file, and the peak resident
// memory.
//
//   bench_app_extraction_engine [megabytes=1024] [work folder=/tmp]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/extraction_engine.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/wc_timer.h"


namespace {

using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::NmeaSentence;

// Builds one range record: the observation count first, then ten fields for each observation. Two
// signals a satellite make the count satellites * 2, so 30 satellites give "60" followed by 600
// fields.
std::string RangeLine(const LongHeader& h, int satellites) {
    std::vector<std::string> body = {std::to_string(satellites * 2)};
    for (int s = 0; s < satellites; ++s) {
        for (int signal = 0; signal < 2; ++signal) {
            // Only the satellite number and the last word vary; the two signals of a satellite
            // differ in that last word alone. A field added or dropped here must keep the same
            // number for every observation, as the count in front says how many groups follow.
            const std::vector<std::string> obs = {std::to_string(s + 1), "0", "21066848.213", "0.041",
                                                  "-110708464.553", "0.006", "-2887.832", "48.1", "13462.820",
                                                  signal == 0 ? "08109c04" : "01309c0b"};
            body.insert(body.end(), obs.begin(), obs.end());
        }
    }
    return LongHeaderLine("RANGEA", h, body);
}

// One second of a recording.
std::string OneEpoch(int second) {
    // The header's other fields keep their defaults. Second 0 gives "300000.000" and second 19
    // gives "300019.000".
    LongHeader h;
    h.seconds = std::to_string(300000 + second) + ".000";
    // The three position records share this one body and differ only in their record name.
    const std::vector<std::string> position = {"SOL_COMPUTED", "NARROW_INT", "40.07900438611", "116.23679719722",
                                               "60.3014",      "-9.2000",    "WGS84",          "0.0090",
                                               "0.0073",       "0.0187",     "\"0\"",          "1.000",
                                               "0.000",        "31",         "26",             "26",
                                               "22",           "0",          "0",              "0",
                                               "33"};
    std::string epoch;
    epoch += LongHeaderLine("BESTPOSA", h, position);
    epoch += LongHeaderLine("RTKPOSA", h, position);
    epoch += LongHeaderLine("PSRPOSA", h, position);
    epoch += RangeLine(h, 30);
    // The two sentences carry a fixed time, so they are the same bytes in every epoch, while the
    // header time of the records above moves with `second`.
    epoch += NmeaSentence({"GNGGA", "082400.00", "4004.74026", "N", "11614.20783", "E", "4", "26", "0.6", "60.301",
                           "M", "-9.200", "M", "1.0", "0000"});
    epoch += NmeaSentence({"GNRMC", "082400.00", "A", "4004.74026", "N", "11614.20783", "E", "0.01", "0.0",
                           "141226", "", "", "D"});
    for (int i = 0; i < 100; ++i) {
        // A copy for each IMU line, so that setting its seconds leaves the epoch's own header as
        // it was.
        LongHeader ih = h;
        ih.seconds = std::to_string(300000 + second) + "." + std::to_string(100 + i * 10).substr(1) + "0";
        epoch += LongHeaderLine("RAWIMUA", ih,
                                {"2200", ih.seconds, "00000077", "-8153423", "-22566", "-15245", "-2171", "1460",
                                 "-1207"});
    }
    return epoch;
}

// Uses the steady clock because a change of the system time during a long run must not alter the
// measured span.
double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}


// Adds user and system time, whole seconds and microseconds separately, then joins them: 1 s + 2 s
// and 300000 us + 900000 us give 4.2 s.
double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the calling thread only. Work done on other threads would show in the wall clock figure
// but not in this one.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

// Writes the log, times `wc -l`, then the engine, and reports at the end. The log must be complete
// and closed before either of them reads it.
int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 1024;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string logPath = folder + "/engine_bench.log";
    const std::string outFolder = folder + "/engine_bench_out";
    // The result is not looked at: a folder left by an earlier run makes the call fail with EEXIST
    // and is simply used again.
    mkdir(outFolder.c_str(), 0755);

    std::string block;
    for (int s = 0; s < 20; ++s) block += OneEpoch(s);
    // The shift counts in MiB while the report divides by 1e6: the default 1024 asks for
    // 1073741824 bytes and is printed as about 1074 MB.
    const std::uint64_t target = static_cast<std::uint64_t>(megabytes) << 20;
    std::FILE* log = std::fopen(logPath.c_str(), "wb");
    if (!log) {
        std::fprintf(stderr, "cannot write %s\n", logPath.c_str());
        return 1;
    }
    std::uint64_t written = 0;
    // Whole blocks only, so the log ends at a line end and may pass the target by less than one
    // block. Header times jump back to 300000 at each new block.
    while (written < target) {
        std::fwrite(block.data(), 1, block.size(), log);
        written += block.size();
    }
    // Closing flushes the buffered tail, which has to be on file before it is read by name below.
    std::fclose(log);

    // Laid out like a command line: output folder, "-i" with the log, then each option with its
    // table name. "-1", "-2" and "-PS" are followed by two names.
    const std::vector<std::string> words = {
        outFolder, "-i", logPath, "-RP", "rtkpos.txt", "-RV", "rtkvel.txt", "-RD", "rtkdop.txt", "-MP", "match.txt",
        "-PP", "psrpos.txt", "-PV", "psrvel.txt", "-PD", "psrdop.txt", "-T", "time.txt", "-1", "range.txt",
        "FreqList.txt", "-BP", "bestpos.txt", "-GG", "gngga.txt", "-GR", "gnrmc.txt", "-GV", "gnvtg.txt", "-BV",
        "bestvel.txt", "-GN", "gpntr.txt", "-D", "drpva.txt", "-J", "pvtsol.txt", "-GY", "gyoacc.txt", "-ZP",
        "tdifpdppos.txt", "-ZV", "tdifpdpvel.txt", "-ZA", "ppppos.txt", "-ZD", "pppdop.txt", "-C", "clkdt.txt",
        "-PS", "perfstat.txt", "perfstat_Name.txt", "-AB", "alignbslnenua.txt", "-o", "Odometer.txt", "-RI",
        "RawImux.txt", "-RQ", "rtkpos2.txt", "-RW", "rtkvel2.txt", "-RE", "rtkdop2.txt", "-MQ", "match2.txt",
        "-BG", "bestgnss.txt", "-IP", "inspva.txt", "-RM", "RawImu.txt", "-B1", "bestpos1.txt", "-B2",
        "bestpos2.txt", "-B3", "bestvel1.txt", "-B4", "bestvel2.txt", "-P1", "psrpos2.txt", "-P2", "psrvel2.txt",
        "-P3", "psrdop2.txt", "-BX", "bestxyz.txt", "-RS", "refstation.txt", "-RX", "rtkdopplervel.txt", "-IQ",
        "inspvax.txt", "-MH", "matchh.txt", "-2", "rangeh.txt", "FreqhList.txt", "-KS", "ksxt.txt", "-AG",
        "agric.txt", "-S1", "cangear.txt", "-S2", "canangle.txt", "-S3", "canspeed.txt", "-S4", "corrimudata.txt",
        "-S5", "timedwheeldata.txt", "-S6", "dop-ErrorInfo.txt", "-S7", "bslnxyz.txt", "-S8",
        "IMU2VELATTBIASA.txt", "-S9", "rtkvelD.txt", "-Sa", "RTK.txt", "-GS", "GNS.txt"};
    // The pointers refer to the strings in `words`, which must stay alive and unchanged until the
    // engine returns.
    std::vector<const char*> args;
    for (const std::string& w : words) args.push_back(w.c_str());

    // RUSAGE_CHILDREN sums over the children already waited for, so only the difference of two
    // readings belongs to the run between them.
    rusage childrenBefore{};
    getrusage(RUSAGE_CHILDREN, &childrenBefore);
    const double wcSeconds = testsupport::TimeWcLines(logPath);
    rusage childrenAfter{};
    getrusage(RUSAGE_CHILDREN, &childrenAfter);
    const double wcCpuSeconds = CpuSeconds(childrenAfter) - CpuSeconds(childrenBefore);
    // Both clocks start before the settings are built, so that small cost is part of the engine's
    // figures.
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    ExtractionSettings settings;
    RunExtractionEngine(static_cast<int>(args.size()), args.data(), settings, TheExtractionState());
    const double engineSeconds = Seconds(start);
    const double engineCpuSeconds = ThreadCpuSeconds() - cpuStart;

    // The peak covers the whole life of the process, including the generation of the log, not just
    // the extraction.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double mb = static_cast<double>(written) / 1e6;
    std::printf("log: %.0f MB (%zu-byte block of 20 epochs repeated)\n", mb, block.size());
    std::printf("engine (Acuracy option list): %.3f s, %.1f MB/s\n", engineSeconds, mb / engineSeconds);
    std::printf("wc -l on the same file: %.3f s, %.1f MB/s; engine time / wc time = %.2f\n", wcSeconds,
                mb / wcSeconds, engineSeconds / wcSeconds);
    // On a loaded machine the processor time tells more than the clock.
    std::printf("processor time: engine %.3f s (%.1f MB/s), wc -l %.3f s (%.1f MB/s); engine / wc = %.2f\n",
                engineCpuSeconds, mb / engineCpuSeconds, wcCpuSeconds, mb / wcCpuSeconds,
                engineCpuSeconds / wcCpuSeconds);
    // getloadavg returns how many averages it filled in; the line is left out unless all three
    // came, and only the one-minute value is printed.
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("load average while measured: %.2f\n", load[0]);
    // Linux gives ru_maxrss in KiB, hence the 1024. The product is formed before the shift: 1000
    // pages of 4096 bytes are 4096000 bytes, shown as 3 MiB because the shift drops the fraction.
    std::printf("peak resident memory: %.1f MiB (the view is %llu MiB of it at most)\n", usage.ru_maxrss / 1024.0,
                static_cast<unsigned long long>(1000 * sysconf(_SC_PAGESIZE) >> 20));
    // Only the log is removed; the output folder stays.
    std::remove(logPath.c_str());
    return 0;
}
