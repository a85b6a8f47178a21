// Throughput of the NMEA path through the C interface: the ZED-F9P NMEA
// capture repeated to 64 MiB, fed in 4 KiB chunks, every record fetched with
// GNSSGetMsg and freed. Target: at least 150 MB/s on one core. Also reports
// the worst case of the framer: a stream of "$" without "*".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "decoder/include/sarnel.h"
#include "tests/support/shared_data.h"

namespace {

constexpr size_t kStreamBytes = 64u << 20;
constexpr size_t kChunkBytes = 4096;

std::string repeatedCapture() {
    const std::string path = testsupport::sharedDataFile("nmea/gpsd_ublox-zed-f9p-nmea.log");
    if (path.empty()) return {};
    const std::string one = testsupport::readWholeFile(path);
    std::string all;
    all.reserve(kStreamBytes + one.size());
    while (all.size() < kStreamBytes) all += one;
    all.resize(kStreamBytes);
    return all;
}

size_t feedAll(const std::string& stream) {
    size_t records = 0;
    GNSSMSG msg{};
    for (size_t at = 0; at < stream.size(); at += kChunkBytes) {
        const size_t n = std::min(kChunkBytes, stream.size() - at);
        GNSSPutData(stream.data() + at, static_cast<uint32_t>(n));
        while (GNSSGetMsg(&msg, 0) == 0) {
            ++records;
            GNSSFreeMem(&msg);
        }
    }
    return records;
}

void BM_NmeaCapture64MiB(benchmark::State& state) {
    static const std::string stream = repeatedCapture();
    if (stream.empty()) {
        state.SkipWithError("nmea/gpsd_ublox-zed-f9p-nmea.log not found (set GW_SHARED_DATA_DIR)");
        return;
    }
    size_t records = 0;
    for (auto _ : state) records = feedAll(stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_NmeaCapture64MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Garbage that keeps the NMEA framer busy: "$" followed by letters and no "*".
void BM_DollarsWithoutStar(benchmark::State& state) {
    std::string stream;
    while (stream.size() < (8u << 20)) stream += "$GPGGA,1234567890";
    for (auto _ : state) feedAll(stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DollarsWithoutStar)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
