// Speed of the "INS" page's raw IMU filter on a generated log: RAWIMUXA
// records at 200 Hz mixed with a BESTPOSA and a RANGEA record and a GPGGA
// sentence every second, read word by word into raw IMU rows. Prints the
// log's megabytes per second, `wc -l` on the same file in the same run and
// the peak resident memory.
//
//   bench_app_ins_raw_imu_filter [megabytes=1024] [work folder=.]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pages/receiver_tests/ins_run.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/wc_timer.h"

namespace {

// One second of log: 200 RAWIMUXA records, then the once-a-second records.
std::string OneSecond(int second) {
    std::string text;
    char seconds[32];
    for (int n = 0; n < 200; ++n) {
        // Steps of 5 ms from the start of the second: second 1 with n = 3 gives "222101.015". The
        // same text goes into the header and the body, so the two times of a record agree.
        std::snprintf(seconds, sizeof seconds, "%.3f", 222100.0 + second + n * 0.005);
        testsupport::LongHeader header;
        header.seconds = seconds;
        // Apart from the time, the values depend on n alone: they change from line to line and
        // repeat every second.
        text += testsupport::LongHeaderLine(
            "RAWIMUXA", header,
            {"04", "74", "2209", seconds, n % 2 ? "00170000" : "FFF60000", std::to_string(-27436 + n),
             std::to_string(-6213 - n), std::to_string(8184190 + 3 * n), std::to_string(-2052 + n % 7),
             std::to_string(34 - n % 5), std::to_string(-1049 + n)});
    }
    // An empty header means the defaults, so this record and the range record below do not follow
    // `second`.
    text += testsupport::LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED", "NARROW_INT", "40.07896", "116.23652",
                                                         "50.1234", "-8.5", "WGS84", "0.0123", "0.0111", "0.0234",
                                                         "\"123\"", "1.500", "0.000", "20", "18", "16", "14"});
    // The observation count comes first and must equal the number of ten-field groups the loop
    // appends.
    std::vector<std::string> range = {"40"};
    for (int sat = 0; sat < 40; ++sat) {
        for (const char* field : {"3", "0", "21981912.123", "0.047", "-115513614.270", "0.008", "-1845.372",
                                  "48.7", "8451.540", "08109c04"})
            range.push_back(field);
        // Replaces the first of the ten fields just added with the satellite number. For sat = 0
        // the list holds 11 entries, so index 1 becomes "1"; with another number of fields in the
        // group the 10 has to change too.
        range[range.size() - 10] = std::to_string(sat + 1);
    }
    text += testsupport::LongHeaderLine("RANGEA", {}, range);
    text += testsupport::NmeaSentence({"GPGGA", "120000.00", "4004.7376", "N", "11614.1912", "E", "4", "20", "0.7",
                                       "58.6", "M", "-8.5", "M", "1.0", "0000"});
    return text;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 1024;
    const std::string folder = argc > 2 ? argv[2] : ".";
    const std::string log = platform::joinPath(folder, "bench_ins_raw_imu.log");
    const std::string rows = platform::joinPath(folder, "bench_ins_raw_imu_rows.txt");
    const std::uint64_t target = static_cast<std::uint64_t>(megabytes) << 20;
    // A log from an earlier run is kept if it is large enough, and a smaller one is written anew
    // from the start. After a change to OneSecond, delete the old log, or the run may still
    // measure the former lines.
    if (platform::fileSize(log).value_or(0) < target) {
        std::FILE* out = std::fopen(log.c_str(), "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", log.c_str());
            return 1;
        }
        std::uint64_t written = 0;
        // The time starts over after 3600 seconds, and the last second is written whole, so the
        // log can pass the target slightly.
        for (int second = 0; written < target; ++second) {
            const std::string text = OneSecond(second % 3600);
            std::fwrite(text.data(), 1, text.size(), out);
            written += text.size();
        }
        std::fclose(out);
    }
    // Taken from the file, not from the target, because a reused log may be much larger than asked
    // for.
    const double bytes = static_cast<double>(platform::fileSize(log).value_or(0));

    std::FILE* in = std::fopen(log.c_str(), "rb");
    std::FILE* out = std::fopen(rows.c_str(), "wb");
    if (in == nullptr || out == nullptr) {
        std::fprintf(stderr, "cannot open %s or %s\n", log.c_str(), rows.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    instest::FilterRawImuLines(in, out);
    // Closed before the clock is read, so that flushing the last buffered rows counts as part of
    // the filter's time.
    std::fclose(out);
    const double filter = Seconds(start);
    std::fclose(in);
    const double wc = testsupport::TimeWcLines(log);
    // The peak is that of the whole process, so it includes writing the log when this run had to
    // make it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A wc time that is not positive prints its rate and the ratio as 0 instead of dividing by it.
    std::printf("raw IMU filter: %.0f MB of log in %.3f s = %.0f MB/s; wc -l %.3f s = %.0f MB/s; ratio %.1f; "
                "peak resident %ld MB\n",
                bytes / 1e6, filter, bytes / 1e6 / filter, wc, wc > 0 ? bytes / 1e6 / wc : 0.0,
                wc > 0 ? filter / wc : 0.0, usage.ru_maxrss / 1024);
    // The rows go, while the log stays for the size check of the next run.
    platform::deleteFile(rows);
    return 0;
}
