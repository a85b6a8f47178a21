// The program icon (resource 128), drawn here: a receiver's orbit picture on
// a dark teal tile: a white orbit ring, a gold satellite on it and a green
// receiver dot. 32 x 32 pixels, straight alpha, smoothed by 4 x 4 samples.
#include <array>
#include <cmath>
#include <cstdint>

#include "app/resources/program_icon.h"
#include "app/resources/templates.h"
#include "platform/gdi/surface.h"

namespace resources {
namespace {

constexpr int kSize = 32;

struct Rgba {
    double r, g, b, a;
};

// What covers one sample point, painted from the back to the front.
Rgba SampleAt(double x, double y) {
    Rgba c{0, 0, 0, 0};
    auto over = [&](double r, double g, double b) { c = Rgba{r, g, b, 1}; };
    // The tile: a rounded square.
    const double m = 1.0, radius = 6.0;
    const double qx = std::max(std::max(m + radius - x, x - (kSize - m - radius)), 0.0);
    const double qy = std::max(std::max(m + radius - y, y - (kSize - m - radius)), 0.0);
    if (qx * qx + qy * qy > radius * radius) return c;
    over(31, 95, 122);
    // The orbit: an ellipse ring tilted across the tile.
    const double cx = 16, cy = 16, angle = -0.45;
    const double ux = (x - cx) * std::cos(angle) - (y - cy) * std::sin(angle);
    const double uy = (x - cx) * std::sin(angle) + (y - cy) * std::cos(angle);
    const double ring = std::sqrt((ux / 12.5) * (ux / 12.5) + (uy / 6.0) * (uy / 6.0));
    if (std::fabs(ring - 1.0) < 0.09) over(240, 244, 246);
    // The receiver: a green dot in the middle.
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 3.2 * 3.2) over(92, 201, 96);
    // The satellite: a gold body with two panels, on the ring at the top right.
    const double sx = 25.2, sy = 9.0;
    if (std::fabs(x - sx) < 1.8 && std::fabs(y - sy) < 1.8) over(245, 190, 40);
    if (std::fabs(y - sy) < 1.0 && std::fabs(x - sx) > 2.4 && std::fabs(x - sx) < 5.6) over(120, 170, 230);
    return c;
}

std::array<std::uint32_t, kSize * kSize> Draw() {
    std::array<std::uint32_t, kSize * kSize> pixels{};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const Rgba s = SampleAt(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            const auto channel = [&](double sum) { return static_cast<std::uint32_t>(a > 0 ? std::lround(sum / a) : 0); };
            const auto alpha = static_cast<std::uint32_t>(std::lround(a / 16 * 255));
            pixels[static_cast<std::size_t>(y * kSize + x)] = (alpha << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    return pixels;
}

}  // namespace

void RegisterProgramIcon() {
    static const std::array<std::uint32_t, kSize * kSize> pixels = Draw();
    platform::gdi::RegisterIconResource(IDR_MAINFRAME, kSize, kSize, pixels.data());
}

}  // namespace resources
