// Raster operations on pixels: every blit code and pen mode on a 2 x 2 (or
// 4 x 1) pattern against the pixels it must give, XOR drawn twice, and
// monochrome patterns.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/surface.h"

namespace {

// A memory context over a bitmap of its own, deleted with the test.
struct BitmapDc {
    HDC dc;
    BitmapDc(int w, int h, COLORREF fill = RGB(255, 255, 255)) : dc(platform::gdi::CreateBitmapDC(w, h, fill)) {}
    ~BitmapDc() { DeleteDC(dc); }
    // The index runs along a row first: with w = 2 pixel 2 lands at (0, 1), with w = 4 at (2, 0).
    // So one list of four colours serves both the 2 x 2 and the 4 x 1 surfaces.
    void set(const std::vector<COLORREF>& pixels, int w) {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            SetPixel(dc, static_cast<int>(i) % w, static_cast<int>(i) / w, pixels[i]);
    }
    // Reads back in the same row-by-row order that set() writes, so a result compares directly
    // with an expected list.
    std::vector<COLORREF> get(int w, int h) const {
        std::vector<COLORREF> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
        return out;
    }
};

// A COLORREF is 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue. Position by position,
// destination and source pair black with white, white with black, red with red and green with
// blue; the expected lists depend on this order.
const std::vector<COLORREF> kDest = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00};
const std::vector<COLORREF> kSource = {0xFFFFFF, 0x000000, 0x0000FF, 0xFF0000};
// Green, the same as the fourth destination pixel, so an XOR of pattern and destination gives
// black there.
constexpr COLORREF kPattern = 0x00FF00;

struct RopCase {
    const char* name;
    DWORD rop;
    std::vector<COLORREF> expected;
};

TEST(RasterOps, EachBlitCodeOnATwoByTwoPattern) {
    // Each expected pixel is the code's bitwise formula applied to the three colours at that
    // position. SRCERASE is source AND NOT destination: for the fourth pixel 0xFF0000 & 0xFF00FF =
    // 0xFF0000. PATPAINT is pattern OR NOT source OR destination: 0x00FF00 | 0x00FFFF | 0x00FF00 =
    // 0x00FFFF. Changing any of the three colour constants means working out these rows again.
    const RopCase cases[] = {
        {"SRCCOPY", SRCCOPY, {0xFFFFFF, 0x000000, 0x0000FF, 0xFF0000}},
        {"SRCPAINT", SRCPAINT, {0xFFFFFF, 0xFFFFFF, 0x0000FF, 0xFFFF00}},
        {"SRCAND", SRCAND, {0x000000, 0x000000, 0x0000FF, 0x000000}},
        {"SRCINVERT", SRCINVERT, {0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFF00}},
        {"SRCERASE", SRCERASE, {0xFFFFFF, 0x000000, 0x000000, 0xFF0000}},
        {"NOTSRCCOPY", NOTSRCCOPY, {0x000000, 0xFFFFFF, 0xFFFF00, 0x00FFFF}},
        {"NOTSRCERASE", NOTSRCERASE, {0x000000, 0x000000, 0xFFFF00, 0x0000FF}},
        {"MERGECOPY", MERGECOPY, {0x00FF00, 0x000000, 0x000000, 0x000000}},
        {"MERGEPAINT", MERGEPAINT, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x00FFFF}},
        {"PATCOPY", PATCOPY, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}},
        {"PATPAINT", PATPAINT, {0x00FF00, 0xFFFFFF, 0xFFFFFF, 0x00FFFF}},
        {"PATINVERT", PATINVERT, {0x00FF00, 0xFF00FF, 0x00FFFF, 0x000000}},
        {"DSTINVERT", DSTINVERT, {0xFFFFFF, 0x000000, 0xFFFF00, 0xFF00FF}},
        {"BLACKNESS", BLACKNESS, {0x000000, 0x000000, 0x000000, 0x000000}},
        {"WHITENESS", WHITENESS, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
        {"inverted pattern 0x000F0001", 0x000F0001, {0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFF00FF}},
    };
    for (const RopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New surfaces for each case, because a blit overwrites the destination that the next
        // formula would read.
        BitmapDc dst(2, 2), src(2, 2);
        dst.set(kDest, 2);
        src.set(kSource, 2);
        CBrush brush(kPattern);
        HGDIOBJ old = SelectObject(dst.dc, brush.m_hObject);
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, c.rop));
        // The brush is destroyed before dst at the end of the pass, so it has to leave the context
        // first: a GDI object must not be deleted while it is selected.
        SelectObject(dst.dc, old);
        EXPECT_EQ(dst.get(2, 2), c.expected);
    }
}

TEST(RasterOps, PatBltCodesNeedNoSource) {
    BitmapDc dst(2, 2);
    dst.set(kDest, 2);
    CBrush brush(kPattern);
    SelectObject(dst.dc, brush.m_hObject);
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 2, 2, PATINVERT));
    EXPECT_EQ(dst.get(2, 2), (std::vector<COLORREF>{0x00FF00, 0xFF00FF, 0x00FFFF, 0x000000}));
    // This works on the result of the PATINVERT above, not on kDest: the third pixel goes from
    // 0x00FFFF to 0xFF0000.
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 2, 2, DSTINVERT));
    EXPECT_EQ(dst.get(2, 2), (std::vector<COLORREF>{0xFF00FF, 0x00FF00, 0xFF0000, 0xFFFFFF}));
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    // A source code without a source context draws nothing and fails.
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
}

struct PenCase {
    const char* name;
    int mode;
    std::vector<COLORREF> expected;
};

TEST(RasterOps, EachPenModeOnARowOfFour) {
    // The pen has the pattern's colour and the row holds kDest. R2_MASKNOTPEN is destination AND
    // NOT pen, so white gives 0xFFFFFF & 0xFF00FF = 0xFF00FF and green gives black. R2_MERGENOTPEN
    // is destination OR NOT pen, so red gives 0x0000FF | 0xFF00FF = 0xFF00FF. R2_NOT does not use
    // the pen, and R2_NOP must leave kDest as it is.
    const PenCase cases[] = {
        {"R2_COPYPEN", R2_COPYPEN, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}},
        {"R2_XORPEN", R2_XORPEN, {0x00FF00, 0xFF00FF, 0x00FFFF, 0x000000}},
        {"R2_MASKNOTPEN", R2_MASKNOTPEN, {0x000000, 0xFF00FF, 0x0000FF, 0x000000}},
        {"R2_NOT", R2_NOT, {0xFFFFFF, 0x000000, 0xFFFF00, 0xFF00FF}},
        {"R2_MERGEPEN", R2_MERGEPEN, {0x00FF00, 0xFFFFFF, 0x00FFFF, 0x00FF00}},
        {"R2_NOTCOPYPEN", R2_NOTCOPYPEN, {0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFF00FF}},
        {"R2_MERGENOTPEN", R2_MERGENOTPEN, {0xFF00FF, 0xFFFFFF, 0xFF00FF, 0xFFFFFF}},
        {"R2_NOP", R2_NOP, {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00}},
    };
    for (const PenCase& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapDc dst(4, 1);
        dst.set(kDest, 4);
        CPen pen(PS_SOLID, 1, kPattern);
        CDC* dc = CDC::FromHandle(dst.dc);
        CPen* old = dc->SelectObject(&pen);
        dc->SetROP2(c.mode);
        dc->MoveTo(0, 0);
        // The line runs to 4 to cover pixels 0 to 3; ending at 3 would leave the last pixel
        // without the pen mode.
        dc->LineTo(4, 0);  // the end point is not drawn
        dc->SelectObject(old);
        EXPECT_EQ(dst.get(4, 1), c.expected);
    }
}

TEST(RasterOps, XorDrawnTwiceLeavesTheSurfaceAsItWas) {
    BitmapDc dst(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) SetPixel(dst.dc, x, y, RGB(x * 6, y * 8, (x * y) & 0xFF));
    const std::vector<COLORREF> before = dst.get(40, 30);
    BitmapDc src(40, 30, RGB(12, 200, 77));
    CDC* dc = CDC::FromHandle(dst.dc);
    CPen pen(PS_SOLID, 3, RGB(200, 10, 99));
    CBrush brush(HS_DIAGCROSS, RGB(1, 2, 3));
    dc->SelectObject(&pen);
    dc->SelectObject(&brush);
    dc->SetROP2(R2_XORPEN);
    // Every drawing call in the loop combines by XOR, so the second pass cancels the first even
    // where shapes overlap. A call added here must also be an XOR and draw the same pixels in both
    // passes.
    for (int pass = 0; pass < 2; ++pass) {
        // LineTo leaves the position at (37, 25), so without this move the second pass would draw
        // a different line and not cancel the first.
        dc->MoveTo(2, 3);
        dc->LineTo(37, 25);
        dc->Ellipse(5, 5, 30, 22);
        const POINT tri[] = {{3, 28}, {20, 2}, {38, 27}};
        dc->Polygon(tri, 3);
        dc->BitBlt(4, 4, 20, 20, CDC::FromHandle(src.dc), 1, 1, SRCINVERT);
        dc->PatBlt(10, 0, 15, 30, PATINVERT);
        CRect focus(3, 3, 33, 21);
        dc->DrawFocusRect(&focus);
    }
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(WHITE_BRUSH);
    EXPECT_EQ(dst.get(40, 30), before);
}

TEST(RasterOps, MonochromePatternTakesTheTextAndBackgroundColours) {
    // The tracker's diagonal hatch: rows are 16-bit words, first pixel in the top bit.
    const WORD rows[8] = {0x1111, 0x2222, 0x4444, 0x8888, 0x1111, 0x2222, 0x4444, 0x8888};
    BYTE bits[16];
    // Rows of a CreateBitmap bitmap are padded to 16 bits, so 8 pixels take two bytes and only the
    // first is shown. Splitting by shifts puts the high byte first whatever the machine's byte
    // order. Row 0 is 0x11 = 0001 0001: three text pixels, one background pixel, and the same
    // again.
    for (int i = 0; i < 8; ++i) {
        bits[i * 2] = static_cast<BYTE>(rows[i] >> 8);
        bits[i * 2 + 1] = static_cast<BYTE>(rows[i] & 0xFF);
    }
    CBitmap hatch;
    ASSERT_TRUE(hatch.CreateBitmap(8, 8, 1, 1, bits));
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(&hatch));
    BitmapDc dst(8, 4);
    CDC* dc = CDC::FromHandle(dst.dc);
    dc->SetTextColor(RGB(255, 0, 0));  // 0 bits
    dc->SetBkColor(RGB(0, 0, 255));    // 1 bits
    dc->SelectObject(&brush);
    dc->PatBlt(0, 0, 8, 4, PATCOPY);
    dc->SelectStockObject(WHITE_BRUSH);
    const COLORREF t = RGB(255, 0, 0), b = RGB(0, 0, 255);
    EXPECT_EQ(dst.get(8, 4), (std::vector<COLORREF>{t, t, t, b, t, t, t, b,
                                                    t, t, b, t, t, t, b, t,
                                                    t, b, t, t, t, b, t, t,
                                                    b, t, t, t, b, t, t, t}));
}

TEST(RasterOps, MonochromeBitmapBlitsInTextAndBackgroundColours) {
    // One row of four pixels, padded to two bytes; only the top four bits of the first byte are
    // used.
    const BYTE bits[2] = {0xA0, 0x00};  // 1 0 1 0
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(4, 1, 1, 1, bits));
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, mono.m_hObject);
    BitmapDc dst(4, 1);
    // The colours are set on the destination, not on the memory context: a blit from monochrome to
    // colour takes them from there, 0 bits as text and 1 bits as background.
    SetTextColor(dst.dc, RGB(10, 20, 30));
    SetBkColor(dst.dc, RGB(200, 100, 50));
    BitBlt(dst.dc, 0, 0, 4, 1, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.get(4, 1), (std::vector<COLORREF>{RGB(200, 100, 50), RGB(10, 20, 30), RGB(200, 100, 50), RGB(10, 20, 30)}));
    // Deleted before mono goes out of scope, as the bitmap is still selected into this context.
    DeleteDC(memory);
}

}  // namespace
