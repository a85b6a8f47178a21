// Speed of the observation extractor on RANGEA lines, the longest and most
// frequent lines of a receiver log: real lines of a capture (about 3 kB) and
// lines built to the sizes of busy multi-system receivers (48 satellites with
// one to four signals: 4 to 16 kB). Tables are written to temporary files. Prints MB/s of line
// text; the target is at least 200 MB/s on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/extraction/observation_extractors.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"

namespace {

// Tables that are emptied now and then so a long run does not fill the disk.
class ScratchTables {
public:
    ScratchTables() : table_(std::tmpfile()), frequencies_(std::tmpfile()) {}
    ~ScratchTables() {
        if (table_) std::fclose(table_);
        if (frequencies_) std::fclose(frequencies_);
    }
    std::FILE* table() const { return table_; }
    std::FILE* frequencies() const { return frequencies_; }
    void MaybeRewind(std::int64_t iteration) {
        if (iteration % 100000 == 0) {
            std::rewind(table_);
            std::rewind(frequencies_);
        }
    }

private:
    std::FILE* table_;
    std::FILE* frequencies_;
};

// A RANGEA line of 48 satellites (GPS, GLONASS, Galileo and BDS in turn)
// with `signals` signals each, values of real widths: 48 to 192 blocks, about
// 4 to 16 kB.
std::string RangeLine(int signals, int epoch) {
    // Signal types per system that fill slots 0 to 3.
    static const int kTypes[4][4] = {{0, 9, 14, 17}, {0, 5, 6, 7}, {2, 12, 17, 22}, {0, 1, 2, 8}};
    static const int kSystems[4] = {0, 1, 3, 4};
    const int satellites = 48;
    std::vector<std::string> body = {std::to_string(satellites * signals)};
    int k = 0;
    for (int sat = 0; sat < satellites; ++sat) {
        const int system = sat % 4;
        for (int signal = 0; signal < signals; ++signal, ++k) {
            const unsigned status = (static_cast<unsigned>(kTypes[system][signal]) << 21) |
                                    (static_cast<unsigned>(kSystems[system]) << 16) | 0x9c04u;
            char word[16];
            std::snprintf(word, sizeof word, "%08x", status);
            body.push_back(std::to_string(1 + sat / 4));
            body.push_back(system == 1 ? std::to_string(sat % 14 - 7) : "0");
            body.push_back(std::to_string(20000000 + 123457 * k + epoch) + ".859");
            body.push_back("0.050");
            body.push_back("-" + std::to_string(105000000 + 7654321 * k + epoch) + ".203125");
            body.push_back("0.006");
            body.push_back(std::to_string(-3000 + 37 * k) + ".695");
            body.push_back(std::to_string(35 + k % 15) + ".0");
            body.push_back(std::to_string(1000 + k) + ".062");
            body.push_back(word);
        }
    }
    testsupport::LongHeader header;
    header.seconds = std::to_string(317088 + epoch) + ".000";
    return testsupport::LongHeaderLine("RANGEA", header, body);
}

void BM_ExtractRange_Built(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int epoch = 0; epoch < 16; ++epoch) lines.push_back(RangeLine(static_cast<int>(state.range(0)), epoch));
    ScratchTables tables;
    std::int64_t bytes = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::string& line = lines[static_cast<std::size_t>(n % 16)];
        ExtractRange(line.c_str(), tables.table(), tables.frequencies());
        bytes += static_cast<std::int64_t>(line.size());
        tables.MaybeRewind(++n);
    }
    state.SetBytesProcessed(bytes);
    state.counters["line_bytes"] = static_cast<double>(lines[0].size());
}
BENCHMARK(BM_ExtractRange_Built)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

void BM_ExtractRange_RealCapture(benchmark::State& state) {
    const std::string path = testsupport::sharedDataFile("oem/gavlab_test2_rcvr1_decompressed.ASC");
    if (path.empty()) {
        state.SkipWithError("capture oem/gavlab_test2_rcvr1_decompressed.ASC not found");
        return;
    }
    std::vector<std::string> lines;
    std::istringstream text(testsupport::readWholeFile(path));
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("#RANGEA,", 0) == 0) lines.push_back(line + "\n");
    }
    ScratchTables tables;
    std::int64_t bytes = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::string& line = lines[static_cast<std::size_t>(n % static_cast<std::int64_t>(lines.size()))];
        ExtractRange(line.c_str(), tables.table(), tables.frequencies());
        bytes += static_cast<std::int64_t>(line.size());
        tables.MaybeRewind(++n);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ExtractRange_RealCapture);

}  // namespace

BENCHMARK_MAIN();
