// Speed of the line checks on 200-byte log lines: CalcCrc32 (libdeflate's
// CRC-32) against the one-table-per-byte loop, and the three line tests, with
// the time that `wc -l` takes over the same lines in the same run.
//
//   bench_extraction_line_checks [megabytes of lines, default 256]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/extraction/log_checks.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wc_timer.h"


namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}


}  // namespace

// Exits with 2 when a sample line is not 200 bytes long, 1 when the two CRC routines disagree, and
// 0 otherwise, including when wc could not be run.
int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 256.0;
    // Lines of exactly 200 bytes with CR LF, varied contents.
    std::vector<std::string> samples;
    for (int k = 0; k < 64; ++k) {
        std::string text = "#BESTPOSA,COM1,0,55.0,FINESTEERING,2200," + std::to_string(100000 + k) +
                           ".000,02000000,5103,16248;SOL_COMPUTED,NARROW_INT,40.0" + std::to_string(k * 7919);
        // Leaves 11 bytes for the star, eight hex digits and CR LF. The text is shorter than 189
        // characters, so resize pads it with a digit that changes with k.
        text.resize(200 - 11, static_cast<char>('0' + k % 10));
        samples.push_back(testsupport::WithLogCrc(text, "\r\n"));
        if (samples.back().size() != 200) return 2;
    }
    // The default 256 gives 256e6 / 200 = 1,280,000 lines. The cast drops a partial line, so mb is
    // taken from the real size afterwards.
    const std::size_t lineCount = static_cast<std::size_t>(megabytes * 1e6 / 200);
    std::string all;
    all.reserve(lineCount * 200);
    for (std::size_t k = 0; k < lineCount; ++k) all += samples[k % samples.size()];
    const double mb = static_cast<double>(all.size()) / 1e6;

    // Same results as the byte loop, on every line and on odd spans.
    for (std::size_t k = 0; k < lineCount; k += 97) {
        const char* line = all.data() + k * 200;
        // Reading starts after the # sign. Spans 1 and 7 are shorter than one 8-byte step, 188
        // ends just before the star and 199 ends on the last byte of the line.
        for (std::uint32_t span : {1u, 7u, 188u, 199u}) {
            if (CalcCrc32(span, line + 1) != CalcCrc32Bytewise(span, line + 1)) {
                std::printf("CalcCrc32 differs from the byte loop\n");
                return 1;
            }
        }
    }

    // Times one pass of body over the lines and returns the seconds for the ratios below. Adding
    // the results into sink and printing it keeps the compiler from dropping the calls.
    auto run = [&](const char* name, auto&& body) {
        std::uint64_t sink = 0;
        auto start = Clock::now();
        for (std::size_t k = 0; k < lineCount; ++k) sink += body(all.data() + k * 200);
        double seconds = secondsSince(start);
        std::printf("%-34s %9.1f MB/s  (%zu lines, check %llu)\n", name, mb / seconds, lineCount,
                    static_cast<unsigned long long>(sink));
        return seconds;
    };
    const int star = 200 - 11;
    double crc = run("CalcCrc32 (8 bytes a step)", [&](const char* l) { return CalcCrc32(star - 1u, l + 1); });
    run("CalcCrc32Bytewise (byte loop)", [&](const char* l) { return CalcCrc32Bytewise(star - 1u, l + 1); });
    double logCrc = run("CheckLogCrc", [&](const char* l) { return CheckLogCrc(l, 200, star) ? 1u : 0u; });
    double lineCrc =
        run("CheckLogLineCrc", [&](const char* l) { return CheckLogLineCrc(std::string_view(l, 200)) ? 1u : 0u; });
    // The star's place is searched for here, while the CheckLogCrc run above gets it as a
    // constant.
    double withStar = run("FindLastStar + CheckLogCrc", [&](const char* l) {
        return CheckLogCrc(l, 200, FindLastStar(std::string_view(l, 200))) ? 1u : 0u;
    });

    testsupport::TempFolder dir;
    const std::string path = dir.file("lines.log");
    testsupport::writeWholeFile(path, all);
    double wc = testsupport::TimeWcLines(path);
    if (wc > 0) {
        std::printf("%-34s %9.1f MB/s\n", "wc -l (same lines, from the page cache)", mb / wc);
        // Times are divided, so above 1 means faster than wc: 0.2 s for wc against 0.1 s for a
        // check prints 2.00.
        std::printf("ratio against wc -l: CalcCrc32 %.2f, CheckLogCrc %.2f, CheckLogLineCrc %.2f, with star search %.2f\n",
                    wc / crc, wc / logCrc, wc / lineCrc, wc / withStar);
    } else {
        std::printf("wc -l could not be run\n");
    }
    return 0;
}
