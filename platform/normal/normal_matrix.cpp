// Matrices: allocation and the record of live handles, flips and quarter
// turns, the histogram and the saved file forms.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/normal/normal_internal.h"

namespace platform::normal {
namespace {

// A picture larger than this is refused rather than half allocated.
constexpr std::size_t kMatrixMaxBytes = std::size_t{1} << 30;
// Applies to the distance between row starts, so row ends may carry unused bytes.
constexpr std::size_t kRowAlignment = 16;

std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}
// Owns every live matrix record, keyed by the handle given to the caller. Erasing an entry is what
// ends a matrix's life.
std::unordered_map<MatrixHandle, std::unique_ptr<MatrixBlock>>& Registry() {
    static std::unordered_map<MatrixHandle, std::unique_ptr<MatrixBlock>> blocks;
    return blocks;
}

}  // namespace

// A size of 0 marks a type that cannot hold pixels; MatrixAlloc refuses it.
int ElementSizeOf(RAW_TYPE type) {
    switch (type) {
        case kMatrixTypeWord: return 2;
        case kMatrixTypeByte: return 1;
        default: return 0;
    }
}

// The returned pointer outlives the lock because the map holds only a pointer to the record:
// adding or removing other matrices never moves it.
MatrixBlock* FindMatrix(MatrixHandle matrix) {
    if (matrix == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto found = Registry().find(matrix);
    return found == Registry().end() ? nullptr : found->second.get();
}

}  // namespace platform::normal

using platform::normal::FindMatrix;
using platform::normal::MatrixBlock;

// Makes a zero-filled matrix, or returns null for a bad type, a bad size or lack of pixel memory.
// Five words by three rows give lineSize 10, stride 16 and 48 bytes in all.
MatrixHandle MatrixAlloc(RAW_TYPE type, int width, int height) {
    const int elementSize = platform::normal::ElementSizeOf(type);
    if (elementSize == 0 || width < 1 || height < 1 || width > kMatrixMaxSide || height > kMatrixMaxSide) {
        return nullptr;
    }
    auto block = std::make_unique<MatrixBlock>();
    block->type = type;
    block->width = width;
    block->height = height;
    block->elementSize = elementSize;
    block->lineSize = static_cast<std::size_t>(width) * static_cast<std::size_t>(elementSize);
    // Rounds up to the next multiple of 16: 10 becomes 16, 16 stays 16 and 17 becomes 32.
    block->stride = (block->lineSize + platform::normal::kRowAlignment - 1) / platform::normal::kRowAlignment *
                    platform::normal::kRowAlignment;
    const std::size_t total = block->stride * static_cast<std::size_t>(height);
    if (total > platform::normal::kMatrixMaxBytes) return nullptr;
    // The trailing parentheses zero the pixels. The row table goes without them, as the loop below
    // fills each entry.
    block->pixels.reset(new (std::nothrow) std::uint8_t[total]());
    block->rows.reset(new (std::nothrow) void*[static_cast<std::size_t>(height)]);
    if (!block->pixels || !block->rows) return nullptr;
    for (int y = 0; y < height; ++y) {
        block->rows[static_cast<std::size_t>(y)] = block->pixels.get() + block->stride * static_cast<std::size_t>(y);
    }
    // The handle is the address of the row table. It is read before the move, which empties block
    // but leaves the table where it is.
    MatrixHandle handle = block->rows.get();
    std::lock_guard<std::mutex> guard(platform::normal::RegistryLock());
    platform::normal::Registry().emplace(handle, std::move(block));
    return handle;
}

void MatrixFree(MatrixHandle matrix) {
    if (matrix == nullptr) return;
    // Declared outside the locked scope so that the pixel memory is released after the lock is
    // dropped. An unknown or already freed handle is ignored.
    std::unique_ptr<MatrixBlock> block;
    {
        std::lock_guard<std::mutex> guard(platform::normal::RegistryLock());
        auto found = platform::normal::Registry().find(matrix);
        if (found == platform::normal::Registry().end()) return;
        block = std::move(found->second);
        platform::normal::Registry().erase(found);
    }
}

RAW_TYPE MatrixGetType(MatrixHandle matrix) {
    const MatrixBlock* block = FindMatrix(matrix);
    return block ? block->type : kMatrixTypeNone;
}

int MatrixGetSize(MatrixHandle matrix, SIZE* size) {
    const MatrixBlock* block = FindMatrix(matrix);
    if (block == nullptr || size == nullptr) return 0;
    size->cx = block->width;
    size->cy = block->height;
    return 1;
}

// Counts pixel bytes without padding, so it is not the distance between rows: five words give 10,
// while their rows start 16 bytes apart.
int MatrixDataLineSize(MatrixHandle matrix) {
    const MatrixBlock* block = FindMatrix(matrix);
    return block ? static_cast<int>(block->lineSize) : 0;
}

// Points at the first pixel of row 0. The later rows follow in the same allocation, one stride
// apart.
void* MatrixGetPtr(MatrixHandle matrix) {
    const MatrixBlock* block = FindMatrix(matrix);
    return block ? block->rows[0] : nullptr;
}

namespace {

// Walks the destination and fetches each pixel from its source place, undoing the mirroring first
// and the transposition second. For a source 3 wide and 2 high, transposed and mirrored in x,
// destination (1, 2) gives tx = 0, ty = 2 and so source column 2, row 0.
template <class Element>
void FlipInto(const MatrixBlock& from, MatrixBlock& to, bool mirrorX, bool mirrorY, bool transpose) {
    const int outWidth = to.width;
    const int outHeight = to.height;
    for (int y = 0; y < outHeight; ++y) {
        auto* out = static_cast<Element*>(to.rows[static_cast<std::size_t>(y)]);
        const int ty = mirrorY ? outHeight - 1 - y : y;
        for (int x = 0; x < outWidth; ++x) {
            const int tx = mirrorX ? outWidth - 1 - x : x;
            // (tx, ty) is the place in the turned (not yet mirrored) picture.
            const int sx = transpose ? ty : tx;
            const int sy = transpose ? tx : ty;
            out[x] = static_cast<const Element*>(from.rows[static_cast<std::size_t>(sy)])[sx];
        }
    }
}

}  // namespace

// Returns a new matrix that the caller must free; the source is unchanged. Mirroring applies to
// the transposed picture, so transpose with mirrorX is a quarter turn clockwise and transpose with
// mirrorY one counter-clockwise.
MatrixHandle MatrixFlipErect(MatrixHandle matrix, int mirrorX, int mirrorY, int transpose) {
    const MatrixBlock* from = FindMatrix(matrix);
    if (from == nullptr) return nullptr;
    const int width = transpose ? from->height : from->width;
    const int height = transpose ? from->width : from->height;
    MatrixHandle result = MatrixAlloc(from->type, width, height);
    // Also covers a failed allocation, since FindMatrix answers null for a null handle.
    MatrixBlock* to = FindMatrix(result);
    if (to == nullptr) return nullptr;
    // The element size is 2 or 1 here, because MatrixAlloc lets no other type through.
    if (from->elementSize == 2) {
        FlipInto<std::uint16_t>(*from, *to, mirrorX != 0, mirrorY != 0, transpose != 0);
    } else {
        FlipInto<std::uint8_t>(*from, *to, mirrorX != 0, mirrorY != 0, transpose != 0);
    }
    return result;
}

// Counts how often each value occurs, copies the pixels into a word matrix and reports the lowest
// and highest value present. If *display is null a matrix is made and belongs to the caller;
// otherwise the one given must be of word type and the same size. On failure no output is written.
int Matrix2Histogram(MatrixHandle raw, std::uint32_t* counts, int bins, MatrixHandle* display, int* low,
                     int* high) {
    const MatrixBlock* from = FindMatrix(raw);
    if (from == nullptr || counts == nullptr || display == nullptr || low == nullptr || high == nullptr) return 0;
    const int values = from->type == kMatrixTypeByte ? 256 : 65536;
    // The pixel value itself indexes counts, so the array needs a bin for each possible value: 256
    // for bytes, 65536 for words.
    if (bins < values) return 0;
    MatrixHandle target = *display;
    bool made = false;
    if (target == nullptr) {
        target = MatrixAlloc(kMatrixTypeWord, from->width, from->height);
        made = true;
    }
    const MatrixBlock* to = FindMatrix(target);
    if (to == nullptr || to->type != kMatrixTypeWord || to->width != from->width || to->height != from->height) {
        // Frees only a matrix made in this call; one the caller passed in stays theirs.
        if (made) MatrixFree(target);
        return 0;
    }
    // Clears bins past the value range too, so a byte matrix counted into 65536 bins leaves zeros
    // from 256 up.
    std::fill(counts, counts + bins, 0u);
    for (int y = 0; y < from->height; ++y) {
        auto* out = static_cast<std::uint16_t*>(to->rows[static_cast<std::size_t>(y)]);
        if (from->type == kMatrixTypeWord) {
            const auto* in = static_cast<const std::uint16_t*>(from->rows[static_cast<std::size_t>(y)]);
            std::memcpy(out, in, from->lineSize);
            for (int x = 0; x < from->width; ++x) ++counts[in[x]];
        } else {
            const auto* in = static_cast<const std::uint8_t*>(from->rows[static_cast<std::size_t>(y)]);
            for (int x = 0; x < from->width; ++x) {
                // Bytes are widened with their value unchanged, not scaled to the word range.
                out[x] = in[x];
                ++counts[in[x]];
            }
        }
    }
    int first = 0;
    while (counts[first] == 0) ++first;  // a matrix holds at least one pixel
    // Starts at the last possible value rather than the last bin. If only 3 and 7 occur, low
    // becomes 3 and high 7.
    int last = values - 1;
    while (counts[last] == 0) --last;
    *low = first;
    *high = last;
    *display = target;
    return 1;
}

namespace {

// Pixel rows are written straight from memory, so the byte order of saved words is that of the
// machine.
static_assert(std::endian::native == std::endian::little, "saved files are little-endian");

// Writes the lowest byte first: 0x0102 in two bytes becomes 02 01.
void PutLittle(unsigned char* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Writes the optional 16-byte header and then the rows without padding. A matrix of five words by
// three rows takes 30 bytes, or 46 with the header: the mark at 0, type at 4, element size at 6,
// width at 8 and height at 12.
int SaveMatrix(const char* path, MatrixHandle matrix, bool withHeader) {
    const MatrixBlock* block = FindMatrix(matrix);
    if (block == nullptr || path == nullptr || *path == '\0') return 0;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return 0;
    bool ok = true;
    if (withHeader) {
        unsigned char header[16];
        std::memcpy(header, "NBIN", 4);
        PutLittle(header + 4, static_cast<std::uint32_t>(block->type), 2);
        PutLittle(header + 6, static_cast<std::uint32_t>(block->elementSize), 2);
        PutLittle(header + 8, static_cast<std::uint32_t>(block->width), 4);
        PutLittle(header + 12, static_cast<std::uint32_t>(block->height), 4);
        ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    }
    for (int y = 0; ok && y < block->height; ++y) {
        ok = std::fwrite(block->rows[static_cast<std::size_t>(y)], 1, block->lineSize, file) == block->lineSize;
    }
    // fclose stands on the left so that it runs even after a failed write. Its result counts
    // because buffered data may reach the disk only here.
    ok = (std::fclose(file) == 0) && ok;
    // A failed save leaves no partial file behind; a previous file of that name was already
    // emptied by fopen.
    if (!ok) std::remove(path);
    return ok ? 1 : 0;
}

}  // namespace

// The raw form records neither type nor size, so a reader has to know them from elsewhere.
int SaveRawToFile(const char* path, MatrixHandle matrix) { return SaveMatrix(path, matrix, false); }
int SaveBinToFile(const char* path, MatrixHandle matrix) { return SaveMatrix(path, matrix, true); }
