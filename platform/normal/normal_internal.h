// The library's records behind its handles (not for callers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/normal/normal.h"

namespace platform::normal {

struct MatrixBlock {
    RAW_TYPE type = kMatrixTypeNone;
    int width = 0;
    int height = 0;
    int elementSize = 0;
    std::size_t lineSize = 0;  // bytes of pixels per row
    std::size_t stride = 0;    // distance between row starts
    std::unique_ptr<void*[]> rows;
    std::unique_ptr<std::uint8_t[]> pixels;
};

// The record of a matrix this library made and has not freed, else null.
// The record stays valid until MatrixFree of its handle.
MatrixBlock* FindMatrix(MatrixHandle matrix);
int ElementSizeOf(RAW_TYPE type);

}  // namespace platform::normal

// A display bitmap: 8-bit grey (rendered images) or 32-bit colour (pictures
// from resources, blue-green-red-unused), rows top-down.
struct MDibImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;
    std::size_t stride = 0;
    std::vector<std::uint8_t> pixels;
};

namespace platform::normal {
bool IsLiveDib(MDibHandle dib);
MDibHandle RegisterDib(std::unique_ptr<MDibImage> dib);
}  // namespace platform::normal
