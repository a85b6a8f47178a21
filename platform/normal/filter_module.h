// The integer filters live in a module of their own that the image library
// loads on the first filter call: it brings OpenCV's image processing (and
// the numeric libraries behind it), which nothing else in a process needs.
// The module hands the library one table of its filters.
#pragma once

#include "platform/normal/normal.h"

namespace platform::normal {

struct FilterModule {
    int (*blurNormal)(MatrixHandle matrix);
    int (*blurMore)(MatrixHandle matrix);
    int (*blurMeanFilter)(MatrixHandle matrix);
    int (*blurGauss)(MatrixHandle matrix, int kernelWidth, int kernelHeight, double sigma);
    int (*sharpSharpen)(MatrixHandle matrix);
    int (*laplacian)(MatrixHandle matrix, int aperture, int offset, double scale);
    int (*stylizeMotion)(MatrixHandle matrix, int distance);
    int (*stylizeShake)(MatrixHandle matrix);
    int (*stylizeEmboss)(MatrixHandle matrix);
    int (*stylizeFindEdges)(MatrixHandle matrix);
};

// The module's file: "libplatform_normal_filters.so" beside the image library.
constexpr const char* kFilterModuleFile = "libplatform_normal_filters.so";
constexpr const char* kFilterModuleEntry = "gw_normal_filters";

}  // namespace platform::normal
