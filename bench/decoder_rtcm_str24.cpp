// How fast the RTCM 3 framer and decoders read a real base-station stream:
// the STR24 capture (MSM4 of GPS, GLONASS, Galileo, QZSS and BDS with station
// messages and ephemerides, 1.3 MB) fed in 4 KiB chunks, every record fetched
// and released, as a caller of the library does. Prints the throughput in
// MB/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "decoder/include/sarnel.h"
#include "tests/support/shared_data.h"

namespace {

constexpr size_t kChunk = 4096;

const std::string& str24() {
    static const std::string bytes = [] {
        const std::string path = testsupport::sharedDataFile("rtcm3/gnssconv_dropped-packets-STR24.rtcm3");
        return path.empty() ? std::string() : testsupport::readWholeFile(path);
    }();
    return bytes;
}

// One pass over the stream; gives the number of records fetched.
size_t decodeAll(sarnel::StreamDecoder& d, const std::string& bytes) {
    size_t records = 0;
    GNSSMSG msg{};
    for (size_t pos = 0; pos < bytes.size(); pos += kChunk) {
        const size_t n = std::min(kChunk, bytes.size() - pos);
        d.putData(reinterpret_cast<const uint8_t*>(bytes.data() + pos), static_cast<uint32_t>(n));
        while (d.getMsg(&msg, 0) == 0) {
            ++records;
            GNSSFreeMem(&msg);
        }
    }
    return records;
}

void BM_Str24In4KiBChunks(benchmark::State& state) {
    const std::string& bytes = str24();
    if (bytes.empty()) {
        state.SkipWithError("rtcm3/gnssconv_dropped-packets-STR24.rtcm3 not found (set GW_SHARED_DATA_DIR)");
        return;
    }
    sarnel::StreamDecoder d;
    size_t records = 0;
    for (auto _ : state) records = decodeAll(d, bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_Str24In4KiBChunks)->Unit(benchmark::kMillisecond);

// The figure for the record: best of several whole passes on a fresh decoder.
void printFigure() {
    const std::string& bytes = str24();
    if (bytes.empty()) {
        std::printf("STR24 capture not found: no figure\n");
        return;
    }
    double best = 1e9;
    size_t records = 0;
    for (int pass = 0; pass < 15; ++pass) {
        sarnel::StreamDecoder d;
        const auto t0 = std::chrono::steady_clock::now();
        records = decodeAll(d, bytes);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    const double mbps = bytes.size() / best / 1e6;
    std::printf("RTCM STR24 (%zu bytes, %zu records) in 4 KiB chunks: %.1f MB/s\n", bytes.size(), records, mbps);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigure();
    return 0;
}
