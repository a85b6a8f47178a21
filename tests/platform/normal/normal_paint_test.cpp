/*
 * Checks painting of display bitmaps by reading single pixels back from an in-memory device
 * context that starts out in a marker colour. A bitmap comes either from a small word matrix or
 * from a registered resource, is painted into a rectangle, and pixels inside and outside that
 * rectangle are compared. Each test destroys its own context and bitmap.
 */
#include "platform/normal/normal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"

namespace {

// A 3 x 2 grey bitmap rendered from 0 .. 250 in steps of 50 through an identity table.
MDibHandle GreyBitmap() {
    MatrixHandle m = MatrixAlloc(kMatrixTypeWord, 3, 2);
    const int values[6] = {0, 50, 100, 150, 200, 250};
    // Index i runs row by row: i = 4 lands in row 1, column 1 and stores 200.
    for (int i = 0; i < 6; ++i) static_cast<std::uint16_t*>(m[i / 3])[i % 3] = static_cast<std::uint16_t>(values[i]);
    std::vector<float> table(256);
    for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<float>(v);
    MDibHandle dib = nullptr;
    Matrix2MDibAdjustCurve(m, &dib, table.data(), 256, FALSE);
    // The bitmap is used after this, so it must hold its own pixels and not point into the matrix
    // rows.
    MatrixFree(m);
    return dib;
}

COLORREF Grey(int level) { return RGB(level, level, level); }

TEST(NormalPaint, ActualSizePutsOneBitmapPixelOnEachDevicePixelAndCutsAtTheRectangle) {
    MDibHandle dib = GreyBitmap();
    HDC dc = platform::gdi::CreateBitmapDC(6, 4, RGB(255, 0, 0));
    // Right and bottom are exclusive: the rectangle is 2 wide and 3 high, so the 3 x 2 bitmap
    // loses a column and leaves a row unpainted.
    ASSERT_EQ(MDibPaint(dib, dc, 1, 1, 3, 4, kPaintActualSize), 1);
    EXPECT_EQ(GetPixel(dc, 1, 1), Grey(0));
    EXPECT_EQ(GetPixel(dc, 2, 1), Grey(50));
    EXPECT_EQ(GetPixel(dc, 1, 2), Grey(150));
    EXPECT_EQ(GetPixel(dc, 2, 2), Grey(200));
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(255, 0, 0));  // the third column lies outside the rectangle
    EXPECT_EQ(GetPixel(dc, 1, 3), RGB(255, 0, 0));  // below the bitmap
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    DeleteDC(dc);
    MDibDestroy(dib);
}

TEST(NormalPaint, StretchCoversTheWholeRectangle) {
    MDibHandle dib = GreyBitmap();
    HDC dc = platform::gdi::CreateBitmapDC(8, 6, RGB(255, 0, 0));
    // The 6 x 4 rectangle gives each bitmap pixel a 2 x 2 block. Device pixel (6, 4) maps to
    // column (6 - 1) / 2 = 2 and row (4 - 1) / 2 = 1, which holds 250.
    ASSERT_EQ(MDibPaint(dib, dc, 1, 1, 7, 5, kPaintStretch), 1);
    EXPECT_EQ(GetPixel(dc, 1, 1), Grey(0));
    EXPECT_EQ(GetPixel(dc, 6, 1), Grey(100));
    EXPECT_EQ(GetPixel(dc, 1, 4), Grey(150));
    EXPECT_EQ(GetPixel(dc, 6, 4), Grey(250));
    EXPECT_EQ(GetPixel(dc, 7, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    DeleteDC(dc);
    MDibDestroy(dib);
}

TEST(NormalPaint, EmptyOrCrossedRectanglesNoContextAndUnknownModesPaintNothing) {
    MDibHandle dib = GreyBitmap();
    HDC dc = platform::gdi::CreateBitmapDC(4, 4, RGB(255, 0, 0));
    EXPECT_EQ(MDibPaint(dib, dc, 2, 2, 2, 4, kPaintStretch), 0);
    EXPECT_EQ(MDibPaint(dib, dc, 3, 3, 1, 1, kPaintActualSize), 0);
    EXPECT_EQ(MDibPaint(dib, dc, 0, 0, 4, 4, 7), 0);
    EXPECT_EQ(MDibPaint(dib, nullptr, 0, 0, 4, 4, kPaintStretch), 0);
    EXPECT_EQ(MDibPaint(nullptr, dc, 0, 0, 4, 4, kPaintStretch), 0);
    // One sweep after the five refused calls shows that none of them touched the context.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc, x, y), RGB(255, 0, 0));
    DeleteDC(dc);
    MDibDestroy(dib);
}

TEST(NormalPaint, BitmapsFromResourcesKeepTheirColours) {
    const std::uint32_t pixels[2] = {0x00FF0000, 0x000000FF};  // red, blue
    platform::gdi::RegisterBitmapResource(47110, 2, 1, pixels);
    MDibHandle dib = MDibCreateFromBitmap(nullptr, 47110);
    ASSERT_NE(dib, nullptr);
    EXPECT_NE(MDibits(dib), 0);
    unsigned char* bytes = nullptr;
    ASSERT_EQ(MDibCopy(&dib, &bytes), 8);
    // Four bytes per pixel with blue first, so red reads 0, 0, 255, 0.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 8), (std::vector<int>{0, 0, 255, 0, 255, 0, 0, 0}));
    std::free(bytes);
    HDC dc = platform::gdi::CreateBitmapDC(2, 1, RGB(0, 0, 0));
    ASSERT_EQ(MDibPaint(dib, dc, 0, 0, 2, 1, kPaintActualSize), 1);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    DeleteDC(dc);
    MDibDestroy(dib);
    EXPECT_EQ(MDibCreateFromBitmap(nullptr, 47111), nullptr);  // no such resource
}

}  // namespace
