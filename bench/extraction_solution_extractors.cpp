// Speed of the position and NMEA extractors on realistic lines, each row
// written to a real file: BESTPOSA lines (target: 3 million per second on
// one core) and GGA sentences (target: 5 million per second), and one line
// each of the other solution families.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/extraction/baseline_extractors.h"
#include "app/extraction/dop_extractors.h"
#include "app/extraction/extraction_state.h"
#include "app/extraction/nmea_extractors.h"
#include "app/extraction/position_extractors.h"
#include "app/extraction/velocity_extractors.h"
#include "tests/support/fixture_writer.h"

namespace {

constexpr int kLines = 4096;

// A table file in the temporary folder, emptied for every benchmark.
struct OutputFile {
    // tmpfile gives a file without a lasting name that the system removes on close, so the
    // destructor is the only clean-up.
    std::FILE* stream = std::tmpfile();
    ~OutputFile() { std::fclose(stream); }
};

// Prints v with a chosen number of decimals, since std::to_string would give six whatever the
// field needs.
std::string fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

std::vector<std::string> bestPosLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        testsupport::LongHeader h;
        h.seconds = fixed(345600.0 + i * 0.1, 3);
        h.idle = fixed(40.0 + i % 20, 1);
        lines.push_back(testsupport::LongHeaderLine(
            "BESTPOSA", h,
            {"SOL_COMPUTED", i % 5 == 0 ? "NARROW_FLOAT" : "NARROW_INT", fixed(31.16812345678 + i * 1e-9, 11),
             fixed(121.43876543210 - i * 1e-9, 11), fixed(18.2345 + i * 1e-4, 4), "9.8761", "WGS84", "0.0102",
             "0.0098", "0.0213", "\"1024\"", "1.000", "0.000", "36", "34", "34", "30", "00", "21", "3f", "37"}));
    }
    return lines;
}

std::vector<std::string> ggaSentences() {
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        // Ten sentences share a whole second and i % 10 gives the tenth. The last one, i = 4095,
        // has t = 409 and the clock 100649.50.
        const int t = i / 10;
        char clock[32];
        std::snprintf(clock, sizeof clock, "%02d%02d%02d.%d0", 10 + t / 3600, t / 60 % 60, t % 60, i % 10);
        lines.push_back(testsupport::NmeaSentence({"GNGGA", clock, fixed(3110.08741234 + i * 1e-8, 8), "N",
                                                   fixed(12126.32574321 - i * 1e-8, 8), "E", "4", "34", "0.6",
                                                   fixed(18.234 + i * 1e-3, 3), "M", "9.876", "M", "1.0", "1024"}));
    }
    return lines;
}

// Runs the whole set once per iteration. Shared extraction state is reset first, so what an
// earlier benchmark left there does not carry over; it is not reset again between passes.
template <class Extract>
void runLines(benchmark::State& state, const std::vector<std::string>& lines, Extract extract) {
    TheExtractionState().ResetAll();
    OutputFile out;
    std::size_t bytes = 0;
    for (const std::string& l : lines) bytes += l.size();
    for (auto _ : state) {
        for (const std::string& l : lines) extract(l.c_str(), out.stream);
        // Rewinding after a pass makes the next pass overwrite its rows, so the table stays at
        // about the size of one pass.
        std::rewind(out.stream);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_BestPos(benchmark::State& state) {
    OutputFile plane;
    runLines(state, bestPosLines(), [&](const char* l, std::FILE* f) { ExtractBestPos(l, f, plane.stream, 0); });
}
BENCHMARK(BM_BestPos);

// Reference in the same run: only the BESTPOSA table row of every line,
// printed by fprintf to a file (no parsing, no plane table).
void BM_BestPosRowByFprintf(benchmark::State& state) {
    OutputFile out;
    int i = 0;
    for (auto _ : state) {
        // i runs on across iterations, so the printed time and position differ from row to row and
        // do not start again with the next pass.
        for (int k = 0; k < kLines; ++k, ++i) {
            std::fprintf(out.stream, "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%.lf,%i,%.4f,%d\n",
                         2200, 345600.0 + i * 0.1, 50, 31.16812345678 + i * 1e-9, 121.43876543210 - i * 1e-9,
                         28.1106, 0.0102, 0.0098, 0.0213, 36, 34, 34, 30, 1.0, 0.0, 55, 45.0, 63, 9.8761, 1024);
        }
        std::rewind(out.stream);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BestPosRowByFprintf);

void BM_RtkPos(benchmark::State& state) {
    std::vector<std::string> lines = bestPosLines();
    // Turns the start #BESTPOSA, into #RTKPOSA, in two steps: the eight letters of the name become
    // RTKPOSA and a comma, and erase removes the doubled comma at index 8.
    for (std::string& l : lines) l.replace(1, 8, "RTKPOSA,").erase(8, 1);
    // Declared outside the lambda and captured by reference, so the calls share one record.
    RtkFixRecord fix;
    OutputFile ttff, plane;
    runLines(state, lines, [&](const char* l, std::FILE* f) { ExtractRtkPos(l, f, ttff.stream, fix, plane.stream, 0); });
}
BENCHMARK(BM_RtkPos);

void BM_Gga(benchmark::State& state) {
    runLines(state, ggaSentences(), [](const char* l, std::FILE* f) { ExtractNmeaGga(l, f); });
}
BENCHMARK(BM_Gga);

void BM_BestVel(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        testsupport::LongHeader h;
        h.seconds = fixed(345600.0 + i * 0.1, 3);
        // Only the time and the two computed fields change from line to line; the rest of the body
        // is constant.
        lines.push_back(testsupport::LongHeaderLine(
            "BESTVELA", h, {"SOL_COMPUTED", "DOPPLER_VELOCITY", "0.150", "0.000", fixed(0.0239 + i * 1e-4, 4),
                            fixed(19.451947 + i * 1e-3, 6), "-0.0290", "0.0"}));
    }
    runLines(state, lines, [](const char* l, std::FILE* f) { ExtractBestVel(l, f, 0); });
}
BENCHMARK(BM_BestVel);

void BM_PsrDop(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        testsupport::LongHeader h;
        h.seconds = fixed(345600.0 + i * 0.1, 3);
        // The 10 in the body is the count of the satellite numbers that follow it, so the two must
        // be changed together.
        lines.push_back(testsupport::LongHeaderLine(
            "PSRDOPA", h, {"2.0268", "1.7665", "0.8726", "1.3225", "0.9937", "0.0", "10", "16", "3", "30", "20", "6",
                           "13", "19", "31", "32", "23"}));
    }
    runLines(state, lines, [](const char* l, std::FILE* f) { ExtractPsrDop(l, f, 0); });
}
BENCHMARK(BM_PsrDop);

void BM_Rmc(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        // The 4096 sentences are equal here, and some fields are empty, so the run also covers the
        // parsing of missing values.
        lines.push_back(testsupport::NmeaSentence({"GNRMC", "103607.00", "A", "5327.03942", "N", "00214.42462", "W",
                                                   "0.046", "", "060321", "", "", "A", "V"}));
    }
    runLines(state, lines, [](const char* l, std::FILE* f) { ExtractNmeaRmc(l, f); });
}
BENCHMARK(BM_Rmc);

}  // namespace

BENCHMARK_MAIN();
