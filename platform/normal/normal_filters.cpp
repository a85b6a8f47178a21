// The integer filters of the library's interface. The work is done by the
// filter module (filter_module.h), loaded beside this library the first time
// a filter is asked for; a filter whose module cannot be loaded fails (0),
// as any filter does that cannot run.
#include <dlfcn.h>

#include <string>

#include "platform/base/paths.h"
#include "platform/normal/filter_module.h"

namespace {

using platform::normal::FilterModule;
using FilterEntry = const FilterModule* (*)();

const FilterModule* LoadFilters() {
    const std::string path =
        platform::joinPath(platform::folderOfLoadedFile(reinterpret_cast<const void*>(&MatrixIntFilter_BlurNormal)),
                           platform::normal::kFilterModuleFile);
    // Kept for the rest of the process: the table points into the module.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return nullptr;
    auto entry = reinterpret_cast<FilterEntry>(dlsym(module, platform::normal::kFilterModuleEntry));
    return entry != nullptr ? entry() : nullptr;
}

const FilterModule* Filters() {
    static const FilterModule* const filters = LoadFilters();
    return filters;
}

}  // namespace

int MatrixIntFilter_BlurNormal(MatrixHandle matrix) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->blurNormal(matrix) : 0;
}
int MatrixIntFilter_BlurMore(MatrixHandle matrix) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->blurMore(matrix) : 0;
}
int MatrixIntFilter_BlurMeanFilter(MatrixHandle matrix) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->blurMeanFilter(matrix) : 0;
}
int MatrixIntFilter_BlurGauss(MatrixHandle matrix, int kernelWidth, int kernelHeight, double sigma) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->blurGauss(matrix, kernelWidth, kernelHeight, sigma) : 0;
}
int MatrixIntFilter_SharpSharpen(MatrixHandle matrix) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->sharpSharpen(matrix) : 0;
}
int MatrixIntFilter_Laplacian(MatrixHandle matrix, int aperture, int offset, double scale) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->laplacian(matrix, aperture, offset, scale) : 0;
}
int MatrixIntFilter_StylizeMotion(MatrixHandle matrix, int distance) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->stylizeMotion(matrix, distance) : 0;
}
int MatrixIntFilter_StylizeShake(MatrixHandle matrix) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->stylizeShake(matrix) : 0;
}
int MatrixIntFilter_StylizeEmboss(MatrixHandle matrix) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->stylizeEmboss(matrix) : 0;
}
int MatrixIntFilter_StylizeFindEdges(MatrixHandle matrix) {
    const FilterModule* f = Filters();
    return f != nullptr ? f->stylizeFindEdges(matrix) : 0;
}
