// Speed of the image path on a 4096 x 4096 16-bit picture: the histogram
// (with the copy into the display image), the linearity look-up table, the
// render through the table into the grey display bitmap, the three in a
// row, a whole CDrawViewObject::SetImageData, and each filter. Figures are
// pixels per second of the picture (items_per_second); the table alone is
// also given in entries per second. Histogram, table and render run on the
// calling thread only; filters are timed by the wall clock, since the image
// processing library may spread one filter over several threads.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/normal/normal.h"
#include "widgets/draw_view_object.h"

namespace {

constexpr int kSide = 4096;
constexpr std::int64_t kPixels = std::int64_t{kSide} * kSide;

// A picture with a smooth part and noise, so the histogram is spread.
MatrixHandle MakePicture() {
    MatrixHandle m = MatrixAlloc(kMatrixTypeWord, kSide, kSide);
    std::uint32_t state = 12345;
    for (int y = 0; y < kSide; ++y) {
        auto* row = static_cast<std::uint16_t*>(m[y]);
        for (int x = 0; x < kSide; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = static_cast<std::uint16_t>(((x + y) * 8 + (state >> 22)) & 0xffff);
        }
    }
    return m;
}

struct Fixture {
    MatrixHandle picture = MakePicture();
    MatrixHandle display = MatrixAlloc(kMatrixTypeWord, kSide, kSide);
    std::vector<std::uint32_t> counts = std::vector<std::uint32_t>(kNormalLevels);
    std::vector<float> table = std::vector<float>(kNormalLevels);
    MDibHandle dib = nullptr;
    ~Fixture() {
        MatrixFree(picture);
        MatrixFree(display);
        MDibDestroy(dib);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_Histogram(benchmark::State& state) {
    Fixture& f = Shared();
    int low = 0, high = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Matrix2Histogram(f.picture, f.counts.data(), kNormalLevels, &f.display, &low, &high));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond);

void BM_LookupTable(benchmark::State& state) {
    Fixture& f = Shared();
    const float gamma = state.range(0) ? 0.7f : 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MDibLinearityLookupTable(f.table.data(), kNormalLevels, 1000, 60000, 256, gamma, 1.0f, 1.0f, 0));
    }
    state.SetItemsProcessed(state.iterations() * kNormalLevels);
    state.SetLabel(state.range(0) ? "gamma 0.7, entries/s" : "linear, entries/s");
}
BENCHMARK(BM_LookupTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Render(benchmark::State& state) {
    Fixture& f = Shared();
    MDibLinearityLookupTable(f.table.data(), kNormalLevels, 1000, 60000, 256, 1.0f, 1.0f, 1.0f, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Matrix2MDibAdjustCurve(f.picture, &f.dib, f.table.data(), kNormalLevels, FALSE));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);

void BM_HistogramTableRender(benchmark::State& state) {
    Fixture& f = Shared();
    int low = 0, high = 0;
    for (auto _ : state) {
        Matrix2Histogram(f.picture, f.counts.data(), kNormalLevels, &f.display, &low, &high);
        MDibLinearityLookupTable(f.table.data(), kNormalLevels, low, high, 256, 1.0f, 1.0f, 1.0f, 0);
        benchmark::DoNotOptimize(Matrix2MDibAdjustCurve(f.display, &f.dib, f.table.data(), kNormalLevels, FALSE));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_HistogramTableRender)->Unit(benchmark::kMillisecond);

void BM_SetImageData(benchmark::State& state) {
    Fixture& f = Shared();
    CDrawViewObject stack;
    for (auto _ : state) benchmark::DoNotOptimize(stack.SetImageData(f.picture));
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetLabel("copy, histogram, table, render");
}
BENCHMARK(BM_SetImageData)->Unit(benchmark::kMillisecond);

struct FilterRow {
    const char* name;
    int (*apply)(MatrixHandle);
};
const FilterRow kFilters[] = {
    {"BlurNormal", [](MatrixHandle m) { return MatrixIntFilter_BlurNormal(m); }},
    {"BlurMore", [](MatrixHandle m) { return MatrixIntFilter_BlurMore(m); }},
    {"BlurMeanFilter", [](MatrixHandle m) { return MatrixIntFilter_BlurMeanFilter(m); }},
    {"BlurGauss 5x5 sigma 1.5", [](MatrixHandle m) { return MatrixIntFilter_BlurGauss(m, 5, 5, 1.5); }},
    {"SharpSharpen", [](MatrixHandle m) { return MatrixIntFilter_SharpSharpen(m); }},
    {"Laplacian aperture 3", [](MatrixHandle m) { return MatrixIntFilter_Laplacian(m, 3, 32768, 1.0); }},
    {"StylizeMotion 9", [](MatrixHandle m) { return MatrixIntFilter_StylizeMotion(m, 9); }},
    {"StylizeShake", [](MatrixHandle m) { return MatrixIntFilter_StylizeShake(m); }},
    {"StylizeEmboss", [](MatrixHandle m) { return MatrixIntFilter_StylizeEmboss(m); }},
    {"StylizeFindEdges", [](MatrixHandle m) { return MatrixIntFilter_StylizeFindEdges(m); }},
};

void BM_Filter(benchmark::State& state) {
    const FilterRow& row = kFilters[state.range(0)];
    MatrixHandle m = MatrixFlipErect(Shared().picture, 0, 0, 0);  // a copy of its own
    for (auto _ : state) benchmark::DoNotOptimize(row.apply(m));
    MatrixFree(m);
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetLabel(row.name);
}
BENCHMARK(BM_Filter)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
