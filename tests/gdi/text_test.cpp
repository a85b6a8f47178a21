// Text on pixels: turned text's box for each escapement, DrawText's flags,
// and the mapping of faces that Linux lacks. Text is measured in a pinned,
// installed face (DejaVu Sans) so that pictures are stable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/surface.h"

namespace {

// The fill of each new surface. ink() compares with white directly, so another colour here would
// make the whole surface count as ink.
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct BitmapDc {
    HDC dc;
    BitmapDc(int w, int h) : dc(platform::gdi::CreateBitmapDC(w, h, kWhite)) {}
    ~BitmapDc() { DeleteDC(dc); }
    // Gives drawing calls as d->TextOut(...), while d.ink() and d.dc reach the members of this
    // struct.
    CDC* operator->() const { return CDC::FromHandle(dc); }
    // The box of every pixel that is not white; empty when none is.
    CRect ink() const {
        platform::gdi::PixelView v = platform::gdi::Pixels(dc);
        // Starts inside out, so the first inked pixel sets all four edges. Without ink it stays
        // (width, height, 0, 0), which the DT_CALCRECT test compares with, and its Width() is
        // negative.
        CRect box(v.width, v.height, 0, 0);
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x)
                if ((v.at(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    // Right and bottom are one past the last inked pixel: a single pixel at (3, 4)
                    // gives (3, 4, 4, 5), with width and height 1.
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
};

// A negative height asks for the size of the characters, a positive one for the height of the
// whole cell. Escapement is in tenths of a degree, counterclockwise.
LOGFONTA Pinned(LONG height, LONG escapement = 0) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    return lf;
}

// Each edge may stick out by slack pixels. The inside-out box of a surface without ink also
// passes, so a caller needs a separate check that something was drawn.
bool Within(const CRect& inner, const CRect& outer, int slack) {
    return inner.left >= outer.left - slack && inner.top >= outer.top - slack && inner.right <= outer.right + slack &&
           inner.bottom <= outer.bottom + slack;
}

TEST(Text, TurnedTextLiesInTheTurnedBoxOfItsExtent) {
    struct Case {
        LONG escapement;
        // The box, from the reference point (100, 100) and the unturned extent tw x th.
        CRect (*box)(int tw, int th);
        bool alongX;  // the text runs along x
    };
    // At 900 the text runs upwards and its lower side faces right: an extent of 80 x 24 gives
    // (100, 20, 124, 100). At -900 it runs downwards with its lower side facing left, giving (76,
    // 100, 100, 180).
    const Case cases[] = {
        {0, [](int tw, int th) { return CRect(100, 100, 100 + tw, 100 + th); }, true},
        {900, [](int tw, int th) { return CRect(100, 100 - tw, 100 + th, 100); }, false},
        {1800, [](int tw, int th) { return CRect(100 - tw, 100 - th, 100, 100); }, true},
        {-900, [](int tw, int th) { return CRect(100 - th, 100, 100, 100 + tw); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escapement);
        BitmapDc d(200, 200);
        CFont font;
        LOGFONTA lf = Pinned(-20, c.escapement);
        font.CreateFontIndirect(&lf);
        d->SelectObject(&font);
        d->SetBkMode(TRANSPARENT);
        // Measured with the turned font selected, yet used as the unturned width and height, so
        // the extent must not depend on the escapement.
        CSize extent = d->GetTextExtent("Hello World", 11);
        EXPECT_GT(extent.cx, 60);
        EXPECT_GE(extent.cy, 20);
        d->TextOut(100, 100, "Hello World", 11);
        // The font is destroyed before d, so it has to be out of the context by then. The other
        // tests put the stock font back for the same reason.
        d->SelectStockObject(SYSTEM_FONT);
        const CRect expected = c.box(extent.cx, extent.cy);
        const CRect ink = d.ink();
        EXPECT_TRUE(Within(ink, expected, 1)) << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
        // For a quarter turn the length of the text is the height of its ink. This check also
        // fails when nothing was drawn, which Within() alone would let through.
        const int run = c.alongX ? ink.Width() : ink.Height();
        EXPECT_GE(run, extent.cx * 8 / 10);  // the glyphs' side bearings are outside the ink
    }
}

TEST(Text, OpaqueBackgroundFillsTheTextBox) {
    BitmapDc d(100, 40);
    CFont font;
    LOGFONTA lf = Pinned(-16);
    font.CreateFontIndirect(&lf);
    d->SelectObject(&font);
    d->SetBkColor(RGB(0, 0, 255));
    d->SetBkMode(OPAQUE);
    CSize extent = d->GetTextExtent("Mg", 2);
    d->TextOut(5, 5, "Mg", 2);
    d->SelectStockObject(SYSTEM_FONT);
    // Blue background counts as ink, so the box must equal the extent exactly, without slack.
    EXPECT_EQ(d.ink(), CRect(5, 5, 5 + extent.cx, 5 + extent.cy));
    EXPECT_EQ(GetPixel(d.dc, 5, 5), RGB(0, 0, 255));
}

TEST(Text, DrawTextPlacesByItsFlags) {
    CFont font;
    LOGFONTA lf = Pinned(-14);
    font.CreateFontIndirect(&lf);
    const char* text = "Centre";
    // A throwaway surface that only measures; the placements below are computed from this extent
    // and need the same font selected.
    BitmapDc probe(10, 10);
    probe->SelectObject(&font);
    const CSize extent = probe->GetTextExtent(text, 6);
    probe->SelectStockObject(SYSTEM_FONT);

    // DT_CALCRECT measures without drawing.
    {
        BitmapDc d(200, 100);
        d->SelectObject(&font);
        CRect r(10, 10, 10, 10);
        // The return value is the height of the text, and the empty rectangle grows from its
        // top-left corner to the extent.
        EXPECT_EQ(d->DrawText(text, -1, &r, DT_CALCRECT | DT_SINGLELINE), extent.cy);
        EXPECT_EQ(r, CRect(10, 10, 10 + extent.cx, 10 + extent.cy));
        CRect two(0, 0, 0, 0);
        EXPECT_EQ(d->DrawText("a\nb", -1, &two, DT_CALCRECT), 2 * extent.cy);
        // With DT_SINGLELINE the line break no longer starts a new line, so the height falls back
        // from two lines to one.
        EXPECT_EQ(d->DrawText("a\nb", -1, &two, DT_CALCRECT | DT_SINGLELINE), extent.cy);
        d->SelectStockObject(SYSTEM_FONT);
        EXPECT_EQ(d.ink(), CRect(200, 100, 0, 0));
    }
    // Placement: the ink of every format is the ink of the text drawn at
    // the rectangle's top-left corner, shifted by the free room (or half of
    // it, rounded down) and by nothing else. The rectangle leaves odd room
    // on both axes, so that a half rounded up is seen.
    const int lineHeight = extent.cy;
    // Halved with integer division these give 20 and 15; rounding up would give 21 and 16 and move
    // the ink by a pixel.
    const int roomX = 41, roomY = 31;
    const CRect box(20, 10, 20 + extent.cx + roomX, 10 + lineHeight + roomY);
    // Draws the text on a new surface, either with TextOut at the corner as the reference (format
    // is then unused) or with DrawText, and returns all pixels row by row with the ink box. The
    // surface extends 20 pixels past the rectangle, so ink that lands a little outside it is still
    // seen.
    auto draw = [&](UINT format, bool textOut) {
        std::vector<std::uint32_t> picture;
        BitmapDc d(box.right + 20, box.bottom + 20);
        d->SelectObject(&font);
        d->SetBkMode(TRANSPARENT);
        CRect r = box;
        if (textOut) d->TextOut(box.left, box.top, text, 6);
        else d->DrawText(text, -1, &r, format);
        d->SelectStockObject(SYSTEM_FONT);
        EXPECT_EQ(r, box) << "the rectangle is not changed";
        platform::gdi::PixelView v = platform::gdi::Pixels(d.dc);
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) picture.push_back(v.at(x, y) & 0xFFFFFF);
        return std::make_pair(picture, d.ink());
    };
    const auto [atCorner, cornerInk] = draw(0, true);
    // Stops the test if the reference is blank or nearly so, since every comparison below is made
    // against it.
    ASSERT_GT(cornerInk.Width(), extent.cx / 2);
    // The row length of the pictures, which must stay equal to the surface width used in draw.
    const int width = box.right + 20;
    struct Case {
        const char* name;
        UINT format;
        int dx, dy;  // the shift of the ink from the text drawn at the corner
    };
    // DT_BOTTOM and DT_VCENTER take effect only together with DT_SINGLELINE, so the last two rows
    // expect dy = 0. With both centre flags and DT_SINGLELINE the shift is (20, 15).
    const Case cases[] = {
        {"left top", DT_LEFT | DT_TOP, 0, 0},
        {"left top, single line", DT_LEFT | DT_TOP | DT_SINGLELINE, 0, 0},
        {"right", DT_RIGHT, roomX, 0},
        {"centre", DT_CENTER, roomX / 2, 0},
        {"bottom, single line", DT_BOTTOM | DT_SINGLELINE, 0, roomY},
        {"vertical centre, single line", DT_VCENTER | DT_SINGLELINE, 0, roomY / 2},
        {"right bottom, single line", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, roomX, roomY},
        {"centre, vertical centre, single line", DT_CENTER | DT_VCENTER | DT_SINGLELINE, roomX / 2, roomY / 2},
        {"bottom without single line stays on top", DT_RIGHT | DT_BOTTOM, roomX, 0},
        {"vertical centre without single line stays on top", DT_VCENTER, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [picture, ink] = draw(c.format, false);
        EXPECT_EQ(ink, CRect(cornerInk.left + c.dx, cornerInk.top + c.dy, cornerInk.right + c.dx, cornerInk.bottom + c.dy))
            << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
        // Equal ink boxes do not prove equal glyphs, so each pixel of the reference box is
        // compared with the one at (x + dx, y + dy) in the other picture.
        int differing = 0;
        for (int y = cornerInk.top; y < cornerInk.bottom; ++y)
            for (int x = cornerInk.left; x < cornerInk.right; ++x) {
                const std::size_t from = static_cast<std::size_t>(y * width + x);
                const std::size_t to = static_cast<std::size_t>((y + c.dy) * width + x + c.dx);
                differing += atCorner[from] != picture[to];
            }
        EXPECT_EQ(differing, 0) << "the same pixels, shifted";
    }
}

TEST(Text, DrawTextClipsToItsRectangleUnlessTold) {
    CFont font;
    LOGFONTA lf = Pinned(-20);
    font.CreateFontIndirect(&lf);
    for (UINT extra : {0u, DT_NOCLIP}) {
        BitmapDc d(200, 60);
        d->SelectObject(&font);
        d->SetBkMode(TRANSPARENT);
        CRect r(10, 10, 40, 50);
        d->DrawText("Wide wide text", -1, &r, DT_SINGLELINE | extra);
        d->SelectStockObject(SYSTEM_FONT);
        const CRect ink = d.ink();
        // The right edge is exclusive, so 40 means that column 39, the last inside the rectangle,
        // may be inked. Without clipping the text must run well past it.
        if (extra == 0) EXPECT_LE(ink.right, 40);
        else EXPECT_GT(ink.right, 60);
    }
}

TEST(Fonts, FacesLinuxLacksMapToInstalledOnes) {
    auto family = [](const char* face, BYTE charset = DEFAULT_CHARSET) {
        LOGFONTA lf{};
        // Copies at most LF_FACESIZE - 1 bytes into a zeroed struct, so the name stays terminated
        // even when it is cut.
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        lf.lfCharSet = charset;
        return platform::gdi::ResolvedFamily(lf);
    };
    EXPECT_EQ(family("DejaVu Sans"), "DejaVu Sans");
    EXPECT_EQ(family("MS Shell Dlg"), "DejaVu Sans");
    EXPECT_EQ(family("Arial"), "DejaVu Sans");
    EXPECT_EQ(family("Times New Roman"), "DejaVu Serif");
    EXPECT_EQ(family("宋体"), "WenQuanYi Zen Hei");
    EXPECT_EQ(family("SimSun"), "WenQuanYi Zen Hei");
    // The character set outweighs the face: Arial alone maps to DejaVu Sans, but with the Chinese
    // set to the Chinese family.
    EXPECT_EQ(family("Arial", GB2312_CHARSET), "WenQuanYi Zen Hei");
    LOGFONTA cell = Pinned(20);
    EXPECT_LT(platform::gdi::ResolvedPixelSize(cell), 20.0);  // a positive height is the cell's
    EXPECT_EQ(platform::gdi::ResolvedPixelSize(Pinned(-20)), 20.0);
}

TEST(Fonts, ChineseTextIsDrawn) {
    BitmapDc d(120, 40);
    CFont font;
    // The size is in tenths of a point, so 120 is 12 points.
    font.CreatePointFont(120, "宋体");
    d->SelectObject(&font);
    d->SetBkMode(TRANSPARENT);
    // The length is counted in bytes, not characters: these four characters take more than four
    // bytes.
    CSize extent = d->GetTextExtent("原始图像", static_cast<int>(std::strlen("原始图像")));
    EXPECT_GE(extent.cx, 4 * 12);
    d->TextOut(2, 2, "原始图像", static_cast<int>(std::strlen("原始图像")));
    d->SelectStockObject(SYSTEM_FONT);
    EXPECT_GE(d.ink().Width(), 40);
}

TEST(Fonts, ChineseCharactersHaveTheirOwnShapesNotTheBoxOfAMissingGlyph) {
    // A face without the character shows a box as tall as the line for
    // each; the real glyphs differ: "一" is one flat stroke, "丨" one upright
    // stroke, "口" a square.
    struct Case {
        const char* text;
        bool flat, upright;
    };
    // The square alone could pass for the box of a missing glyph; the two strokes are what rule
    // that box out, as each must be thin in one direction.
    const Case cases[] = {{"一", true, false}, {"丨", false, true}, {"口", false, false}};
    for (const char* face : {"宋体", "DejaVu Sans"}) {  // a Chinese face, and a Latin one whose fallback must serve
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(face) + " " + c.text);
            BitmapDc d(60, 60);
            CFont font;
            LOGFONTA lf = Pinned(-32);
            // Replaces the pinned face and keeps its height of 32 pixels, on which the limits
            // below depend.
            std::strcpy(lf.lfFaceName, face);
            font.CreateFontIndirect(&lf);
            d->SelectObject(&font);
            d->SetBkMode(TRANSPARENT);
            d->TextOut(10, 10, c.text, static_cast<int>(std::strlen(c.text)));
            d->SelectStockObject(SYSTEM_FONT);
            const CRect ink = d.ink();
            // At 32 pixels a stroke must be at least 20 long and at most 6 thick, so a box as tall
            // as the line fails the flat case by its height and a wide one fails the upright case
            // by its width.
            if (c.flat) {
                EXPECT_GE(ink.Width(), 20);
                EXPECT_LE(ink.Height(), 6);
            } else if (c.upright) {
                EXPECT_LE(ink.Width(), 6);
                EXPECT_GE(ink.Height(), 20);
            } else {
                EXPECT_GE(ink.Width(), 16);
                EXPECT_GE(ink.Height(), 16);
                // A square with an empty middle.
                EXPECT_EQ(GetPixel(d.dc, ink.CenterPoint().x, ink.CenterPoint().y), RGB(255, 255, 255));
            }
        }
    }
}

}  // namespace
