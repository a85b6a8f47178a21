// Speed of the raw IMU extractors on 200 Hz-style lines (a new epoch every
// 5 ms, counts changing from line to line), table written to a temporary
// file. Prints lines per second; the target is at least 3 million a second
// on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/extraction/imu_extractors.h"
#include "tests/support/fixture_writer.h"

namespace {

// Builds 1000 lines with epochs from 222101.000 to 222105.995 s. RunLines takes the line index
// modulo 1000, so both numbers must change together.
std::vector<std::string> ImuLines(const char* name, bool withImuType) {
    std::vector<std::string> lines;
    for (int n = 0; n < 1000; ++n) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", 222101.0 + n * 0.005);
        testsupport::LongHeader header;
        header.seconds = seconds;
        header.idle = "68.5";
        std::vector<std::string> body;
        // RAWIMUXA bodies begin with two more fields than RAWIMUA ones; the rest of the body is
        // the same.
        if (withImuType) body = {"04", "74"};
        // Three zeros added to the header's seconds make six decimals, as in 222101.005000. The
        // status word alternates and the six counts move by small steps.
        body.insert(body.end(), {"2209", std::string(seconds) + "000", n % 2 ? "00170000" : "FFF60000",
                                 std::to_string(-27436 + n), std::to_string(-6213 - n), std::to_string(8184190 + 3 * n),
                                 std::to_string(-2052 + n % 7), std::to_string(34 - n % 5), std::to_string(-1049 + n)});
        lines.push_back(testsupport::LongHeaderLine(name, header, body));
    }
    return lines;
}

// Takes the extractor as a template argument so the lambda can be inlined into the timed loop.
template <class Extract>
void RunLines(benchmark::State& state, const std::vector<std::string>& lines, Extract extract) {
    std::FILE* table = std::tmpfile();
    std::int64_t n = 0;
    for (auto _ : state) {
        extract(lines[static_cast<std::size_t>(n % 1000)].c_str(), table);
        // Going back to the start makes later rows overwrite earlier ones, which bounds the size
        // of the temporary file on long runs.
        if (++n % 200000 == 0) std::rewind(table);
    }
    std::fclose(table);
    state.SetItemsProcessed(n);
    // kIsRate divides the count by the measured time when the result is reported.
    state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

void BM_ExtractRawImux(benchmark::State& state) {
    const std::vector<std::string> lines = ImuLines("RAWIMUXA", true);
    RunLines(state, lines, [](const char* line, std::FILE* table) { ExtractRawImux(line, table); });
}
BENCHMARK(BM_ExtractRawImux);

void BM_ExtractRawImu(benchmark::State& state) {
    const std::vector<std::string> lines = ImuLines("RAWIMUA", false);
    RunLines(state, lines, [](const char* line, std::FILE* table) { ExtractRawImu(line, table, 7); });
}
BENCHMARK(BM_ExtractRawImu);

}  // namespace

BENCHMARK_MAIN();
