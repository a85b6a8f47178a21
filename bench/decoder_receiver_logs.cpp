// How fast the decoder frames and parses a stream of receiver text logs: a real
// capture of RANGEA, BESTXYZA and GPSEPHEMA lines repeated to 64 MiB, fed in
// 4 KiB chunks with board type 7, every record fetched and freed. Target: at
// least 100 MB/s on one core (Release build).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "decoder/core/stream_decoder.h"
#include "tests/support/shared_data.h"

namespace {

using namespace sarnel;

constexpr size_t kStreamBytes = 64u << 20;
constexpr size_t kChunkBytes = 4096;
constexpr double kTargetMBps = 100.0;

const std::string& stream() {
    static const std::string s = [] {
        const std::string path = testsupport::sharedDataFile("oem/gavlab_test2_rcvr1_decompressed.ASC");
        if (path.empty()) return std::string();
        const std::string capture = testsupport::readWholeFile(path);
        std::string out;
        out.reserve(kStreamBytes + capture.size());
        while (out.size() < kStreamBytes) out += capture;
        out.resize(kStreamBytes);
        return out;
    }();
    return s;
}

// Feeds the whole stream and drains the queue after every chunk; gives the
// number of records.
size_t decodeOnce(const std::string& bytes) {
    auto d = std::make_unique<StreamDecoder>();
    d->setBoardType(kBoardTypeReceiverLog);
    size_t records = 0;
    GNSSMSG msg{};
    for (size_t at = 0; at < bytes.size(); at += kChunkBytes) {
        const size_t n = std::min(kChunkBytes, bytes.size() - at);
        d->putData(reinterpret_cast<const uint8_t*>(bytes.data()) + at, static_cast<uint32_t>(n));
        while (d->getMsg(&msg, 0) == 0) {
            freeRecord(msg.data);
            ++records;
        }
    }
    return records;
}

void BM_ReceiverTextLogs(benchmark::State& state) {
    const std::string& bytes = stream();
    if (bytes.empty()) {
        state.SkipWithError("oem/gavlab_test2_rcvr1_decompressed.ASC not found (set GW_SHARED_DATA_DIR)");
        return;
    }
    size_t records = 0;
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        records = decodeOnce(bytes);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, static_cast<double>(bytes.size()) / 1e6 / seconds);
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["records"] = static_cast<double>(records);
    state.counters["best_MBps"] = best;
    std::printf("receiver text logs: %zu bytes in %zu-byte chunks, %zu records per pass, best %.1f MB/s (target %.0f): %s\n",
                bytes.size(), kChunkBytes, records, best, kTargetMBps, best >= kTargetMBps ? "met" : "NOT met");
}
BENCHMARK(BM_ReceiverTextLogs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
