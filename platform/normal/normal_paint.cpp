// Painting display bitmaps through the drawing layer, and bitmaps made from
// the pictures registered as resources.
#include <cstring>
#include <new>

#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"
#include "platform/normal/normal_internal.h"

namespace {

// A BITMAPINFO with room for the 256 grey entries of an 8-bit bitmap.
struct GreyBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

const BITMAPINFO* DescribeDib(const MDibImage& dib, GreyBitmapInfo& info) {
    std::memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = dib.width;
    info.header.biHeight = -dib.height;  // rows top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(dib.bitsPerPixel);
    info.header.biCompression = BI_RGB;
    if (dib.bitsPerPixel == 8) {
        info.header.biClrUsed = 256;
        for (int i = 0; i < 256; ++i) {
            const auto level = static_cast<BYTE>(i);
            info.colors[i] = RGBQUAD{level, level, level, 0};
        }
    }
    return reinterpret_cast<const BITMAPINFO*>(&info);
}

}  // namespace

int MDibPaint(MDibHandle dib, HDC dc, int left, int top, int right, int bottom, int mode) {
    if (dc == nullptr || !platform::normal::IsLiveDib(dib) || dib->pixels.empty()) return 0;
    if (right <= left || bottom <= top) return 0;  // nothing to cover
    GreyBitmapInfo info;
    const BITMAPINFO* description = DescribeDib(*dib, info);
    const int width = right - left;
    const int height = bottom - top;
    if (mode == kPaintStretch) {
        return StretchDIBits(dc, left, top, width, height, 0, 0, dib->width, dib->height, dib->pixels.data(),
                             description, DIB_RGB_COLORS, SRCCOPY) != 0 ? 1 : 0;
    }
    if (mode == kPaintActualSize) {
        // One bitmap pixel per device pixel from the rectangle's top left,
        // cut at the rectangle.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, left, top, right, bottom);
        const int lines = StretchDIBits(dc, left, top, dib->width, dib->height, 0, 0, dib->width, dib->height,
                                        dib->pixels.data(), description, DIB_RGB_COLORS, SRCCOPY);
        RestoreDC(dc, saved);
        return lines != 0 ? 1 : 0;
    }
    return 0;
}

MDibHandle MDibCreateFromBitmap(HINSTANCE /*instance: one resource table per process*/, UINT resourceId) {
    int width = 0, height = 0;
    const std::uint32_t* pixels = nullptr;
    if (!platform::gdi::FindBitmapResource(resourceId, &width, &height, &pixels) || pixels == nullptr) return nullptr;
    if (width < 1 || height < 1 || width > kMatrixMaxSide || height > kMatrixMaxSide) return nullptr;
    auto made = std::unique_ptr<MDibImage>(new (std::nothrow) MDibImage);
    if (!made) return nullptr;
    made->width = width;
    made->height = height;
    made->bitsPerPixel = 32;
    made->stride = static_cast<std::size_t>(width) * 4;
    try {
        made->pixels.resize(made->stride * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // 0x00RRGGBB words are blue, green, red, 0 in memory: the DIB's own order.
    std::memcpy(made->pixels.data(), pixels, made->pixels.size());
    return platform::normal::RegisterDib(std::move(made));
}
