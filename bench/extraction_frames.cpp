// Speed of cutting a mapped mixed log (ASCII, short and NMEA lines with
// binary frames between them) with SplitLogFrame and NextLogFrame, with the
// time that `wc -l` takes over the same file in the same run.
//
//   bench_extraction_frames [megabytes of log, default 256]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/extraction/log_frames.h"
#include "platform/base/file_mapping.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wc_timer.h"


namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}


// A mixed log of about `bytes` bytes.
std::string makeLog(std::size_t bytes) {
    // Builds 16 rounds of five pieces, each round ending in a binary frame, then repeats those 80
    // pieces in order. Times, ids and binary lengths vary with k, the binary bodies growing from
    // 72 to 672 bytes, so the cutters do not meet one fixed frame size.
    testsupport::LongHeader h;
    testsupport::BinaryHeader b;
    std::vector<std::string> pieces;
    for (int k = 0; k < 16; ++k) {
        h.seconds = std::to_string(345600 + k) + ".000";
        pieces.push_back(testsupport::LongHeaderLine(
            "BESTPOSA", h,
            {"SOL_COMPUTED", "NARROW_INT", "40.07234567890", "116.23456789012", "60.1234", "-8.3000", "WGS84",
             "0.0100", "0.0120", "0.0200", "\"0\"", "1.000", "0.000", "24", "22", "22", "18", "0", "01", "33", "37"}));
        std::string range = "RANGE";
        std::vector<std::string> body = {"40"};
        // The leading 40 is followed by 40 * 10 numbers, which makes this by far the longest text
        // line of the mix.
        for (int s = 0; s < 40 * 10; ++s) body.push_back(std::to_string(1000 + s * 37));
        pieces.push_back(testsupport::LongHeaderLine("RANGEA", h, body));
        pieces.push_back(testsupport::NmeaSentence({"GPGGA", "123519.00", "4807.038", "N", "01131.000", "E", "4",
                                                    "18", "0.9", "545.4", "M", "46.9", "M", "1.0", "0000"}));
        pieces.push_back(testsupport::ShortHeaderLine("ANGVELA", 2200, 345600000 + k, {"aa", "bb", "cc", "dd"}));
        b.messageId = static_cast<std::uint16_t>(42 + k);
        pieces.push_back(testsupport::BinaryFrame(b, std::string(static_cast<std::size_t>(72 + 40 * k), '\x3C')));
    }
    std::string log;
    log.reserve(bytes + 100000);
    // Only whole pieces are appended, so the log ends on a frame boundary and may run past the
    // requested size by less than one piece. The extra 100000 bytes reserved above absorb that
    // without a reallocation.
    for (std::size_t k = 0; log.size() < bytes; ++k) log += pieces[k % pieces.size()];
    return log;
}

}  // namespace

// Writes the log, maps it, and times both cutters and then wc over the same bytes. The argument
// counts millions of bytes, the unit the printed speeds use too.
int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 256.0;
    // Declared before the mapping and the view, so it is destroyed after both of them.
    testsupport::TempFolder dir;
    const std::string path = dir.file("mixed.log");
    testsupport::writeWholeFile(path, makeLog(static_cast<std::size_t>(megabytes * 1e6)));

    platform::FileMapping map;
    if (!map.open(path)) return 1;
    platform::MappedView view = map.mapView(0, static_cast<std::size_t>(map.size()));
    if (!view.valid()) return 1;
    const double mb = static_cast<double>(view.size()) / 1e6;
    std::vector<unsigned char> out(kLogFrameBufferSize);

    // Touch the pages once so both cutters see the file in memory.
    unsigned long long touch = 0;
    // The sum is printed at the end, which stops the compiler from dropping these reads.
    for (std::size_t k = 0; k < view.size(); k += 4096) touch += view.data()[k];

    auto start = Clock::now();
    // Indexed by the kind the cutter reports: 1 NMEA, 2 text, 3 binary, 0 anything else. The mask
    // at the increment keeps the index within the four counters.
    std::size_t frames[4] = {};
    std::size_t passed = 0;
    {
        const unsigned char* p = view.data();
        std::size_t left = view.size();
        while (left > 0) {
            // Pieces of at most 4 GiB: the count of one call is 32 bits.
            std::uint32_t remaining = left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(left);
            // The call lowers remaining in place, so the difference is what it consumed: 1000
            // before and 880 after takes 120 off left. Both left and p must advance, also when a
            // negative result only passes bytes over; a zero result ends the pass.
            const std::uint32_t before = remaining;
            int length = 0, kind = 0;
            const unsigned char* next = p;
            int r = SplitLogFrame(p, remaining, next, out.data(), length, kind);
            if (r == 0) break;
            if (r > 0) {
                ++frames[kind & 3];
            } else {
                ++passed;
            }
            left -= before - remaining;
            p = next;
        }
    }
    double split = secondsSince(start);

    start = Clock::now();
    std::size_t lines = 0;
    {
        const unsigned char* p = view.data();
        std::size_t left = view.size();
        while (left > 1) {
            // This cutter counts in a signed int, so one call is offered at most 0x7FFFFFFF bytes,
            // and a longer view is walked in several such windows.
            int remaining = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
            const int before = remaining;
            int length = 0;
            const unsigned char* next = p;
            int r = NextLogFrame(p, remaining, next, out.data(), length);
            if (r == 0) break;
            // Negative results are not counted as lines, but the bytes they consumed are still
            // taken off below.
            if (r > 0) ++lines;
            left -= static_cast<std::size_t>(before - remaining);
            p = next;
        }
    }
    double nextFrame = secondsSince(start);

    std::printf("mixed log: %.1f MB (touch %llu)\n", mb, touch);
    std::printf("%-26s %9.1f MB/s  (NMEA %zu, text %zu, binary %zu, other %zu, passed over %zu)\n", "SplitLogFrame",
                mb / split, frames[1], frames[2], frames[3], frames[0], passed);
    std::printf("%-26s %9.1f MB/s  (%zu lines)\n", "NextLogFrame", mb / nextFrame, lines);
    double wc = testsupport::TimeWcLines(path);
    if (wc > 0) {
        std::printf("%-26s %9.1f MB/s\n", "wc -l (same file)", mb / wc);
        // Ratios are wc time over cutter time, so above 1 means faster than wc: 0.10 s against
        // 0.05 s prints 2.00.
        std::printf("ratio against wc -l: SplitLogFrame %.2f, NextLogFrame %.2f\n", wc / split, wc / nextFrame);
    } else {
        std::printf("wc -l could not be run\n");
    }
    return 0;
}
