// The integer filters, done with OpenCV's image processing over the
// matrix's own rows (a cv::Mat header on row 0 with the row distance as its
// step, so the picture is not copied in). Each filter writes into a scratch
// picture and copies the result back, so that no pixel is read after it was
// changed.
//
// Kernels (correlation; the centre is the pixel written):
//   BlurNormal      1 2 1 / 2 4 2 / 1 2 1, divided by 16
//   BlurMore        the 5 x 5 binomial 1 4 6 4 1 (outer product), divided by 256
//   BlurMeanFilter  3 x 3 mean
//   BlurGauss       Gaussian of kernelWidth x kernelHeight (odd, 1..99, or
//                   both 0 to derive them from sigma) and sigma (0..100; 0
//                   derives it from the size)
//   SharpSharpen    0 -1 0 / -1 5 -1 / 0 -1 0
//   Laplacian       OpenCV's Laplacian with aperture 1, 3, 5 or 7, times
//                   scale (finite), plus offset
//   StylizeMotion   mean of `distance` (1..255) pixels along the row,
//                   centred on the pixel (the extra pixel of an even
//                   distance lies to the left)
//   StylizeShake    mean of the pixel and its up-left and down-right neighbours
//   StylizeEmboss   -1 -1 0 / -1 0 1 / 0 1 1, plus mid-grey (128 or 32768)
//   StylizeFindEdges |Sobel x| + |Sobel y|
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

#include "platform/normal/filter_module.h"
#include "platform/normal/normal_internal.h"

using platform::normal::FindMatrix;
using platform::normal::MatrixBlock;

namespace {

constexpr int kBorder = cv::BORDER_REPLICATE;

cv::Mat Wrap(const MatrixBlock& block) {
    return cv::Mat(block.height, block.width, block.type == kMatrixTypeWord ? CV_16UC1 : CV_8UC1,
                   block.rows[0], block.stride);
}

template <class Apply>
int RunFilter(MatrixHandle matrix, Apply apply) {
    const MatrixBlock* block = FindMatrix(matrix);
    if (block == nullptr) return 0;
    try {
        cv::Mat pixels = Wrap(*block);
        cv::Mat result;
        apply(pixels, result);
        if (result.empty()) return 0;
        if (result.type() != pixels.type()) {
            cv::Mat converted;
            result.convertTo(converted, pixels.type());
            result = converted;
        }
        result.copyTo(pixels);  // same size and type: written into the rows, no new buffer
        return 1;
    } catch (const cv::Exception&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int Correlate(MatrixHandle matrix, cv::Mat kernel, double delta = 0.0) {
    return RunFilter(matrix, [&](const cv::Mat& in, cv::Mat& out) {
        cv::filter2D(in, out, CV_32F, kernel, cv::Point(-1, -1), delta, kBorder);
    });
}

double MidGrey(MatrixHandle matrix) { return MatrixGetType(matrix) == kMatrixTypeWord ? 32768.0 : 128.0; }

int BlurNormal(MatrixHandle matrix) {
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 1, 2, 1, 2, 4, 2, 1, 2, 1) / 16.0;
    return Correlate(matrix, kernel);
}

int BlurMore(MatrixHandle matrix) {
    const cv::Mat row = (cv::Mat_<float>(1, 5) << 1, 4, 6, 4, 1);
    return Correlate(matrix, row.t() * row / 256.0);
}

int BlurMeanFilter(MatrixHandle matrix) {
    return RunFilter(matrix, [](const cv::Mat& in, cv::Mat& out) {
        cv::Mat wide;
        in.convertTo(wide, CV_32F);
        cv::blur(wide, out, cv::Size(3, 3), cv::Point(-1, -1), kBorder);
    });
}

int BlurGauss(MatrixHandle matrix, int kernelWidth, int kernelHeight, double sigma) {
    const auto sizeOk = [](int n) { return n == 0 || (n >= 1 && n <= 99 && n % 2 == 1); };
    if (!sizeOk(kernelWidth) || !sizeOk(kernelHeight) || (kernelWidth == 0) != (kernelHeight == 0)) return 0;
    if (!std::isfinite(sigma) || sigma < 0.0 || sigma > 100.0) return 0;
    if (kernelWidth == 0 && sigma == 0.0) return 0;
    return RunFilter(matrix, [&](const cv::Mat& in, cv::Mat& out) {
        cv::Mat wide;
        in.convertTo(wide, CV_32F);
        cv::GaussianBlur(wide, out, cv::Size(kernelWidth, kernelHeight), sigma, sigma, kBorder);
    });
}

int SharpSharpen(MatrixHandle matrix) {
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
    return Correlate(matrix, kernel);
}

int Laplacian(MatrixHandle matrix, int aperture, int offset, double scale) {
    if (aperture != 1 && aperture != 3 && aperture != 5 && aperture != 7) return 0;
    if (!std::isfinite(scale)) return 0;
    return RunFilter(matrix, [&](const cv::Mat& in, cv::Mat& out) {
        cv::Laplacian(in, out, CV_32F, aperture, scale, static_cast<double>(offset), kBorder);
    });
}

int StylizeMotion(MatrixHandle matrix, int distance) {
    if (distance < 1 || distance > 255) return 0;
    return RunFilter(matrix, [&](const cv::Mat& in, cv::Mat& out) {
        cv::Mat wide;
        in.convertTo(wide, CV_32F);
        cv::blur(wide, out, cv::Size(distance, 1), cv::Point(-1, -1), kBorder);
    });
}

int StylizeShake(MatrixHandle matrix) {
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 1, 0, 0, 0, 1, 0, 0, 0, 1) / 3.0;
    return Correlate(matrix, kernel);
}

int StylizeEmboss(MatrixHandle matrix) {
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -1, -1, 0, -1, 0, 1, 0, 1, 1);
    return Correlate(matrix, kernel, MidGrey(matrix));
}

int StylizeFindEdges(MatrixHandle matrix) {
    return RunFilter(matrix, [](const cv::Mat& in, cv::Mat& out) {
        cv::Mat gx, gy;
        cv::Sobel(in, gx, CV_32F, 1, 0, 3, 1.0, 0.0, kBorder);
        cv::Sobel(in, gy, CV_32F, 0, 1, 3, 1.0, 0.0, kBorder);
        out = cv::abs(gx) + cv::abs(gy);
    });
}

constexpr platform::normal::FilterModule kFilters = {
    BlurNormal, BlurMore,  BlurMeanFilter, BlurGauss,     SharpSharpen,
    Laplacian,  StylizeMotion, StylizeShake, StylizeEmboss, StylizeFindEdges,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::normal::FilterModule* gw_normal_filters() {
    return &kFilters;
}
