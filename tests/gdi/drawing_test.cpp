// Clipping, coordinates, shapes, stretching, gradients, device-independent
// bitmaps and saved states, on pixels.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/surface.h"

namespace {

// Owns a device context on a fresh bitmap and deletes it at the end of the scope. The arrow
// reaches the class interface and dc the plain functions, so a test can draw through one and read
// through the other.
struct BitmapDc {
    HDC dc;
    BitmapDc(int w, int h, COLORREF fill = RGB(255, 255, 255)) : dc(platform::gdi::CreateBitmapDC(w, h, fill)) {}
    ~BitmapDc() { DeleteDC(dc); }
    CDC* operator->() const { return CDC::FromHandle(dc); }
    // Reads through GetPixel, which goes by the current origins and clip region. Both must be back
    // to their defaults before counting, or pixels are missed or looked up in the wrong place.
    int count(COLORREF c, int w, int h) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += GetPixel(dc, x, y) == c;
        return n;
    }
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(Clipping, IntersectClipRectKeepsFillsInside) {
    BitmapDc d(20, 20);
    // Right and bottom are outside: columns 5 to 14 and rows 6 to 11 remain, 10 by 6 pixels.
    d->IntersectClipRect(5, 6, 15, 12);
    CRect all(0, 0, 20, 20);
    CBrush red(kRed);
    d->FillRect(&all, &red);
    // Removes the clip region first, because GetPixel reports CLR_INVALID for points outside it.
    d->SelectClipRgn(nullptr);
    EXPECT_EQ(d.count(kRed, 20, 20), 10 * 6);
    EXPECT_EQ(GetPixel(d.dc, 5, 6), kRed);
    EXPECT_EQ(GetPixel(d.dc, 14, 11), kRed);
    EXPECT_EQ(GetPixel(d.dc, 15, 11), kWhite);
    EXPECT_EQ(GetPixel(d.dc, 14, 12), kWhite);
}

TEST(Clipping, AUnionOfOverlappingRectanglesInvertsEachPixelOnce) {
    BitmapDc d(20, 20);
    CRgn a, b, both;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    // CombineRgn needs a destination region that already exists, so an empty one is made for it.
    both.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    d->SelectClipRgn(&both);
    // Inverting shows what a plain fill would hide: if the 25 shared pixels were painted once per
    // rectangle, they would turn white again and only 150 would be black.
    d->PatBlt(0, 0, 20, 20, DSTINVERT);
    d->SelectClipRgn(nullptr);
    // 100 + 100 - 25 pixels, each inverted once (white to black).
    EXPECT_EQ(d.count(RGB(0, 0, 0), 20, 20), 175);
    EXPECT_EQ(GetPixel(d.dc, 7, 7), RGB(0, 0, 0));
}

TEST(Coordinates, WindowOriginMovesLogicalDrawing) {
    BitmapDc d(20, 20);
    d->SetWindowOrg(100, 50);  // logical (100, 50) is the bitmap's origin
    d->FillSolidRect(102, 53, 3, 2, kRed);
    // Read with the origin still moved: logical (104, 54) is device (4, 4), the last pixel of the
    // 3 by 2 block that starts at (2, 3).
    EXPECT_EQ(d->GetPixel(104, 54), kRed);
    d->SetWindowOrg(0, 0);
    EXPECT_EQ(d.count(kRed, 20, 20), 6);
    // Looks straight into the bitmap, past any coordinate mapping, so drawing and GetPixel cannot
    // agree on the same wrong place.
    EXPECT_EQ(platform::gdi::Pixels(d.dc).at(2, 3), platform::gdi::PixelOf(kRed));
    d->SetViewportOrg(10, 10);
    d->FillSolidRect(0, 0, 1, 1, RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(0, 0, 255));  // logical (0,0) is device (10,10)
    d->SetViewportOrg(0, 0);
    EXPECT_EQ(GetPixel(d.dc, 10, 10), RGB(0, 0, 255));
}

TEST(Shapes, RectangleFramesWithThePenAndFillsWithTheBrush) {
    BitmapDc d(10, 10);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CBrush brush(kRed);
    d->SelectObject(&pen);
    d->SelectObject(&brush);
    // Covers columns 1 to 5 and rows 1 to 4. The frame takes two rows of 5 and two sides of 2, 14
    // pixels, and leaves 3 by 2 for the brush.
    d->Rectangle(1, 1, 6, 5);  // right and bottom are outside
    // The stock objects go back in before the local pen and brush are destroyed, so neither is
    // deleted while selected.
    d->SelectStockObject(BLACK_PEN);
    d->SelectStockObject(WHITE_BRUSH);
    EXPECT_EQ(d.count(RGB(0, 0, 255), 10, 10), 5 * 2 + 2 * 2);
    EXPECT_EQ(d.count(kRed, 10, 10), 3 * 2);
    EXPECT_EQ(GetPixel(d.dc, 5, 4), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(d.dc, 6, 4), kWhite);
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    BitmapDc e(10, 10);
    e->SelectStockObject(NULL_PEN);
    e->SelectObject(&brush);
    // The 4 by 4 rectangle therefore fills only 3 by 3 pixels.
    e->Rectangle(0, 0, 4, 4);
    e->SelectStockObject(WHITE_BRUSH);
    EXPECT_EQ(e.count(kRed, 10, 10), 9);
}

// The object a handle stands for is of the handle's kind however it was
// asked for, so the old object SelectStockObject hands back may be used as
// the pen or brush it is (as drawing code does with the selected brush).
TEST(Brushes, EachHatchStyleRepeatsItsEightByEightMaskFromTheDeviceOrigin) {
    // '#' is a line pixel. The masks repeat every 8 pixels from the brush
    // origin (0, 0) of the device, whatever rectangle is filled.
    struct Case {
        int style;
        // One string per row, top first, with one character per column from the left.
        const char* rows[8];
    };
    const Case cases[] = {
        {HS_HORIZONTAL, {"........", "........", "........", "........", "........", "........", "........", "########"}},
        {HS_VERTICAL, {".......#", ".......#", ".......#", ".......#", ".......#", ".......#", ".......#", ".......#"}},
        {HS_FDIAGONAL, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
        {HS_BDIAGONAL, {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
        {HS_CROSS, {".......#", ".......#", ".......#", ".......#", ".......#", ".......#", ".......#", "########"}},
        {HS_DIAGCROSS, {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}},
    };
    constexpr COLORREF kBlue = RGB(0, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // In opaque mode the gaps between the lines take the background colour; in transparent
        // mode they keep the white already there.
        for (int mode : {OPAQUE, TRANSPARENT}) {
            BitmapDc d(24, 24, kWhite);
            d->SetBkMode(mode);
            d->SetBkColor(kBlue);
            CBrush brush;
            ASSERT_TRUE(brush.CreateHatchBrush(c.style, kRed));
            // A pattern anchored at the rectangle's corner would fail here: for HS_FDIAGONAL it
            // would put a line pixel at (3, 5), where the mask, counted from the device origin,
            // has a gap.
            CRect r(3, 5, 21, 22);  // not on the pattern's grid
            d->FillRect(&r, &brush);
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    COLORREF want = kWhite;
                    if (r.PtInRect(CPoint(x, y))) {
                        // Indexed by device coordinates, not by the distance from the rectangle's
                        // corner.
                        if (c.rows[y % 8][x % 8] == '#') want = kRed;
                        else if (mode == OPAQUE) want = kBlue;  // the gaps take the background colour
                    }
                    // A fatal check stops at the first wrong pixel instead of reporting up to 576
                    // of them; the trace above adds the style to the message.
                    ASSERT_EQ(GetPixel(d.dc, x, y), want) << "mode " << mode << " at " << x << "," << y;
                }
        }
    }
    CBrush none;
    // HS_DIAGCROSS is the highest hatch style, so the next number must be refused.
    EXPECT_FALSE(none.CreateHatchBrush(HS_DIAGCROSS + 1, kRed));
}

TEST(Objects, TheObjectOfAHandleIsOfTheHandlesKind) {
    BitmapDc d(4, 4);
    // The context's first brush was never wrapped by this test, so the wrapper handed back must
    // get its class from the handle itself.
    auto* oldBrush = d->SelectStockObject(NULL_BRUSH);
    EXPECT_NE(dynamic_cast<CBrush*>(oldBrush), nullptr);
    auto* oldPen = d->SelectStockObject(NULL_PEN);
    EXPECT_NE(dynamic_cast<CPen*>(oldPen), nullptr);
    EXPECT_NE(dynamic_cast<CBrush*>(CGdiObject::FromHandle(GetStockObject(WHITE_BRUSH))), nullptr);
    EXPECT_NE(dynamic_cast<CPen*>(CGdiObject::FromHandle(GetStockObject(BLACK_PEN))), nullptr);
    EXPECT_NE(dynamic_cast<CFont*>(CGdiObject::FromHandle(GetStockObject(DEFAULT_GUI_FONT))), nullptr);
    // Asked for as a plain object first, then as a brush: the same brush.
    CBrush red(kRed);
    // Detach takes the handle away from red, whose destructor then leaves it alone; the test
    // deletes it at the end.
    HBRUSH handle = static_cast<HBRUSH>(red.Detach());
    // The order matters: if this first, untyped request made a plain CGdiObject, the later brush
    // request would meet a wrapper of the wrong class.
    CGdiObject* plain = CGdiObject::FromHandle(handle);
    EXPECT_EQ(static_cast<CGdiObject*>(CBrush::FromHandle(handle)), plain);
    EXPECT_NE(dynamic_cast<CBrush*>(plain), nullptr);
    DeleteObject(handle);
}

TEST(Stretching, MirrorsAndStretchesNearestPixel) {
    BitmapDc src(2, 1);
    SetPixel(src.dc, 0, 0, kRed);
    SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
    BitmapDc d(4, 2);
    // Each source pixel becomes a 2 by 2 block: columns 0 and 1 are red, 2 and 3 blue, with no
    // blended colours between.
    d->StretchBlt(0, 0, 4, 2, CDC::FromHandle(src.dc), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(d.dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(d.dc, 1, 1), kRed);
    EXPECT_EQ(GetPixel(d.dc, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(d.dc, 3, 1), RGB(0, 0, 255));
    // A negative width mirrors: the rectangle runs leftwards from x.
    BitmapDc m(2, 1);
    // Width -2 from x 1 covers pixels 1 and 0 in that order, so the red source pixel 0 lands on
    // the right.
    m->StretchBlt(1, 0, -2, 1, CDC::FromHandle(src.dc), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 1, 0), kRed);
}

TEST(DefinedResults, ZeroAndNegativeSizesDrawNothing) {
    BitmapDc src(4, 4, kRed);
    BitmapDc d(8, 8);
    // An empty source or target counts as success with nothing drawn, not as an error; an empty
    // source must not lead to a division by its width.
    EXPECT_TRUE(d->StretchBlt(0, 0, 8, 8, CDC::FromHandle(src.dc), 0, 0, 0, 4, SRCCOPY));
    EXPECT_TRUE(d->StretchBlt(0, 0, 0, 8, CDC::FromHandle(src.dc), 0, 0, 4, 4, SRCCOPY));
    EXPECT_TRUE(d->BitBlt(0, 0, -3, 4, CDC::FromHandle(src.dc), 0, 0, SRCCOPY));
    TRIVERTEX v[2] = {{2, 0, 0xFF00, 0, 0, 0}, {2, 8, 0, 0, 0xFF00, 0}};  // zero width
    GRADIENT_RECT r{0, 1};
    EXPECT_TRUE(d->GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_TRUE(d->GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_V));  // height 8: drawn
    EXPECT_EQ(d.count(kRed, 8, 8), 0);
    CBitmap b;
    // A negative size is an error, while the 0 by 0 bitmap below is created and can be selected.
    EXPECT_FALSE(b.CreateCompatibleBitmap(CDC::FromHandle(d.dc), -1, 5));
    CBitmap empty;
    EXPECT_TRUE(empty.CreateCompatibleBitmap(CDC::FromHandle(d.dc), 0, 0));
    HDC memory = CreateCompatibleDC(d.dc);
    SelectObject(memory, empty.m_hObject);
    EXPECT_TRUE(PatBlt(memory, 0, 0, 10, 10, WHITENESS));  // nothing to draw on
    EXPECT_EQ(GetPixel(memory, 0, 0), CLR_INVALID);
    // Deleting the context here, before the local bitmap's destructor runs, means the bitmap is no
    // longer selected when it is deleted.
    DeleteDC(memory);
}

TEST(Gradients, HorizontalRunsFromTheFirstToTheLastColour) {
    BitmapDc d(256, 2);
    // Vertex colours have 16 bits per channel with the 8-bit value in the high byte, so 0xFF00 is
    // 255. The last colour belongs to x 256, just outside the bitmap: x 128 gives 255 * 128 / 256
    // = 127 and x 255 gives 254.
    TRIVERTEX v[2] = {{0, 0, 0x0000, 0x0000, 0x0000, 0}, {256, 2, 0xFF00, 0x0000, 0x0000, 0}};
    GRADIENT_RECT r{0, 1};
    d->GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_H);
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(d.dc, 128, 1), RGB(127, 0, 0));
    EXPECT_EQ(GetPixel(d.dc, 255, 0), RGB(254, 0, 0));
}

TEST(Dibs, BottomUpRowsAndColourTablesLandUpright) {
    // 2 x 2, 24 bits, bottom-up: the first row in memory is the bottom one.
    const BYTE bits[] = {0, 0, 255, 0, 255, 0, 0, 0,      // bottom: red, green (+2 padding)
                         255, 0, 0, 255, 255, 255, 0, 0};  // top: blue, white
    BITMAPINFO info{};
    // The positive height marks the rows as bottom-up. Rows are padded to a multiple of 4 bytes,
    // so two 3-byte pixels take 8 bytes, each pixel stored blue, green, red.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    BitmapDc d(2, 2, RGB(1, 1, 1));
    // The result is the number of scan lines, not a plain success flag.
    EXPECT_EQ(StretchDIBits(d.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(d.dc, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(d.dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(d.dc, 1, 1), RGB(0, 255, 0));

    // 8 bits through a grey table, top-down, four pixels in one row.
    struct {
        // The colour table must follow the header directly. BITMAPINFO declares room for only one
        // entry, hence this struct and the cast in the call.
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } grey{};
    grey.h = {sizeof(BITMAPINFOHEADER), 4, -1, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    // Entry i is the grey of level i, so a pixel byte of 64 must come out as RGB(64, 64, 64).
    for (int i = 0; i < 256; ++i) grey.colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    const BYTE row[4] = {0, 64, 128, 255};
    BitmapDc g(4, 1);
    EXPECT_EQ(SetDIBitsToDevice(g.dc, 0, 0, 4, 1, 0, 0, 0, 1, row, reinterpret_cast<BITMAPINFO*>(&grey), DIB_RGB_COLORS), 1);
    EXPECT_EQ(GetPixel(g.dc, 1, 0), RGB(64, 64, 64));
    EXPECT_EQ(GetPixel(g.dc, 3, 0), RGB(255, 255, 255));
}

TEST(Dibs, ATopDownDibSectionSharesItsPixels) {
    BITMAPINFO info{};
    // The negative height puts the top row first in memory. At 32 bits there is no row padding, so
    // pixel (x, y) is element y * 3 + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    // Written straight to memory and read back through the context below; the second half of the
    // test goes the other way.
    static_cast<std::uint32_t*>(bits)[4] = 0x00112233;  // x 1, y 1: blue 0x33, green 0x22, red 0x11
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, section);
    EXPECT_EQ(GetPixel(memory, 1, 1), RGB(0x11, 0x22, 0x33));
    SetPixel(memory, 2, 0, RGB(1, 2, 3));
    // Element 2 is x 2, y 0. Memory holds red in the third byte and blue in the lowest, the
    // reverse of a COLORREF, so RGB(1, 2, 3) is stored as 0x00010203.
    EXPECT_EQ(static_cast<std::uint32_t*>(bits)[2], 0x00010203u);
    // The context goes first, since a bitmap should not be deleted while it is selected.
    DeleteDC(memory);
    DeleteObject(section);
}

TEST(States, RestoreDcGivesBackObjectsColoursAndClip) {
    BitmapDc d(10, 10);
    const int saved = d->SaveDC();
    // Made on the heap so that it can be deleted in mid-test, while the context still uses it.
    auto* pen = new CPen(PS_SOLID, 1, kRed);
    d->SelectObject(pen);
    d->SetTextColor(RGB(1, 2, 3));
    d->IntersectClipRect(0, 0, 1, 1);
    delete pen;  // deleted while selected: it goes when the context lets it go
    EXPECT_TRUE(d->RestoreDC(saved));
    EXPECT_EQ(d->GetTextColor(), RGB(0, 0, 0));
    // The saved state held the default pen, so that one must be current again, not the deleted red
    // one.
    EXPECT_EQ(d->GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN));
    CRect box;
    d->GetClipBox(&box);
    // The clip box is the whole bitmap again instead of the single pixel left by
    // IntersectClipRect.
    EXPECT_EQ(box, CRect(0, 0, 10, 10));
    // Restoring used up the only saved state, so level 5 does not exist and the call must fail.
    EXPECT_FALSE(d->RestoreDC(5));
}

}  // namespace
