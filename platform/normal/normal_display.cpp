// The linearity look-up table and the grey display bitmaps rendered through it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/normal/normal_internal.h"

namespace platform::normal {
namespace {

// The mutex and the set below are function-local statics, so each is built on its first use,
// whatever order static objects are initialised in.
std::mutex& DibLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_set<MDibHandle>& LiveDibs() {
    static std::unordered_set<MDibHandle> dibs;
    return dibs;
}

}  // namespace

// Compares addresses only and never reads through the handle, so a handle that was already
// destroyed gives false.
bool IsLiveDib(MDibHandle dib) {
    if (dib == nullptr) return false;
    std::lock_guard<std::mutex> guard(DibLock());
    return LiveDibs().count(dib) != 0;
}

// Ownership passes from the unique_ptr to the plain handle here; from now on the bitmap lives
// until MDibDestroy is called on it.
MDibHandle RegisterDib(std::unique_ptr<MDibImage> dib) {
    std::lock_guard<std::mutex> guard(DibLock());
    MDibHandle handle = dib.release();
    LiveDibs().insert(handle);
    return handle;
}

}  // namespace platform::normal

using platform::normal::FindMatrix;
using platform::normal::MatrixBlock;

// Fills table[0..size-1] with fractional display levels. With low 100, high 300, levels 256, gamma
// 2, gain 1 and ceiling 1, value 200 gives t = 0.5, curved = 0.25 and level 63.75, or 191.25 when
// inverted. Refused arguments return 0 before anything is written.
int MDibLinearityLookupTable(float* table, int size, int low, int high, int levels, float gamma, float gain,
                             float ceiling, int invert) {
    if (table == nullptr || size < 1 || low > high || levels < 2 || levels > 256) return 0;
    if (!std::isfinite(gamma) || !std::isfinite(gain) || !std::isfinite(ceiling)) return 0;
    if (gamma <= 0.0f || gain < 0.0f || ceiling <= 0.0f) return 0;
    const double top = levels - 1;
    // Subtracted as doubles, because high - low can exceed the range of int.
    const double span = static_cast<double>(high) - static_cast<double>(low);
    const bool linear = gamma == 1.0f;
    for (int v = 0; v < size; ++v) {
        double level;
        if (v < low) {
            level = 0.0;
        } else if (v > high || span == 0.0) {
            level = top;  // also the step of a window with low == high
        } else {
            // The window's top value (t = 1) is on the curve too: with a gain
            // or ceiling below 1 it stays below the top level.
            const double t = (static_cast<double>(v) - low) / span;
            const double curved = linear ? t : std::pow(t, static_cast<double>(gamma));
            // The gain is cut at 1 before the ceiling scales it: gain 2, curved 0.75 and ceiling
            // 0.5 give 1 * 0.5, half of the top level. Values above the window skip this line and
            // take the full top level.
            level = top * std::fmin(1.0, static_cast<double>(gain) * curved) * static_cast<double>(ceiling);
            // Needed for a ceiling above 1, which would otherwise lift the level past the top.
            level = std::fmin(level, top);
        }
        // Inversion comes last, so it also swaps the flat ends: values below the window become the
        // top level and those above it 0.
        if (invert) level = top - level;
        table[v] = static_cast<float>(level);
    }
    return 1;
}

namespace {

// Rounds to nearest: 63.75 becomes 64. The two range tests come first because converting an
// out-of-range float to an integer is undefined.
std::uint8_t LevelByte(float level) {
    if (!(level > 0.0f)) return 0;  // also NaN
    if (level >= 255.0f) return 255;
    return static_cast<std::uint8_t>(level + 0.5f);
}

}  // namespace

// Renders a word matrix into an 8-bit bitmap. A bitmap passed in through dib is reused if its size
// and depth fit, else it is replaced; a return of 0 leaves the caller's handle as it was.
int Matrix2MDibAdjustCurve(MatrixHandle display, MDibHandle* dib, const float* table, int tableSize,
                           BOOL /*sourceIsByte*/) {
    const MatrixBlock* from = FindMatrix(display);
    if (from == nullptr || from->type != kMatrixTypeWord || dib == nullptr || table == nullptr || tableSize < 1) {
        return 0;
    }
    // One byte per value: the table is read once per render, not per pixel.
    static thread_local std::uint8_t bytes[kNormalLevels];
    const int known = tableSize < kNormalLevels ? tableSize : kNormalLevels;
    for (int v = 0; v < known; ++v) bytes[v] = LevelByte(table[v]);
    // Values past the end of a short table take the byte of its last entry.
    std::memset(bytes + known, bytes[known - 1], static_cast<std::size_t>(kNormalLevels - known));

    MDibHandle target = *dib;
    // Must come before the size comparison, which reads through the handle.
    if (target != nullptr && !platform::normal::IsLiveDib(target)) return 0;
    if (target == nullptr || target->bitsPerPixel != 8 || target->width != from->width ||
        target->height != from->height) {
        auto made = std::unique_ptr<MDibImage>(new (std::nothrow) MDibImage);
        if (!made) return 0;
        made->width = from->width;
        made->height = from->height;
        made->bitsPerPixel = 8;
        // Rows are padded to a multiple of four bytes, as a DIB needs: width 5 gives stride 8.
        made->stride = (static_cast<std::size_t>(from->width) + 3) / 4 * 4;
        try {
            made->pixels.resize(made->stride * static_cast<std::size_t>(from->height));
        } catch (const std::bad_alloc&) {
            return 0;
        }
        // The old bitmap goes only once the new one is complete, so a failed allocation costs the
        // caller nothing. Its handle is dead after this, hence the new one stored in *dib.
        if (target != nullptr) MDibDestroy(target);
        target = platform::normal::RegisterDib(std::move(made));
        *dib = target;
    }
    const std::size_t width = static_cast<std::size_t>(from->width);
    for (int y = 0; y < from->height; ++y) {
        const auto* in = static_cast<const std::uint16_t*>(from->rows[static_cast<std::size_t>(y)]);
        std::uint8_t* out = target->pixels.data() + target->stride * static_cast<std::size_t>(y);
        for (std::size_t x = 0; x < width; ++x) out[x] = bytes[in[x]];
    }
    return 1;
}

// Hands out the pixels with the row padding removed: an 8-bit bitmap of width 5 has stride 8 but
// is copied as 5 bytes per row. The result is the byte count, and the caller releases the buffer
// with free().
int MDibCopy(MDibHandle* dib, unsigned char** out) {
    if (dib == nullptr || out == nullptr || !platform::normal::IsLiveDib(*dib)) return 0;
    const MDibImage& image = **dib;
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.bitsPerPixel / 8);
    const std::size_t total = rowBytes * static_cast<std::size_t>(image.height);
    // The size is returned as an int, so it has to fit one.
    if (total == 0 || total > static_cast<std::size_t>(INT32_MAX)) return 0;
    auto* copy = static_cast<unsigned char*>(std::malloc(total));
    if (copy == nullptr) return 0;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(copy + rowBytes * static_cast<std::size_t>(y),
                    image.pixels.data() + image.stride * static_cast<std::size_t>(y), rowBytes);
    }
    *out = copy;
    return static_cast<int>(total);
}

void MDibDestroy(MDibHandle dib) {
    if (dib == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(platform::normal::DibLock());
        // Erasing nothing means the handle was never registered or is already destroyed. Of two
        // calls with the same handle, only the one that erases it goes on to delete.
        if (platform::normal::LiveDibs().erase(dib) == 0) return;
    }
    delete dib;
}

int MDibits(MDibHandle dib) {
    return platform::normal::IsLiveDib(dib) && !dib->pixels.empty() ? 1 : 0;
}
