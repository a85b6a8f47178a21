// Text on pixels: turned text's box for each escapement, DrawText's flags,
// and the mapping of faces that Linux lacks. Text is measured in a pinned,
// installed face (DejaVu Sans) so that pictures are stable.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/surface.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

struct BitmapDc {
    HDC dc;
    BitmapDc(int w, int h) : dc(platform::gdi::CreateBitmapDC(w, h, kWhite)) {}
    ~BitmapDc() { DeleteDC(dc); }
    CDC* operator->() const { return CDC::FromHandle(dc); }
    // The box of every pixel that is not white; empty when none is.
    CRect ink() const {
        platform::gdi::PixelView v = platform::gdi::Pixels(dc);
        CRect box(v.width, v.height, 0, 0);
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x)
                if ((v.at(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
};

LOGFONTA Pinned(LONG height, LONG escapement = 0) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    return lf;
}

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
        CSize extent = d->GetTextExtent("Hello World", 11);
        EXPECT_GT(extent.cx, 60);
        EXPECT_GE(extent.cy, 20);
        d->TextOut(100, 100, "Hello World", 11);
        d->SelectStockObject(SYSTEM_FONT);
        const CRect expected = c.box(extent.cx, extent.cy);
        const CRect ink = d.ink();
        EXPECT_TRUE(Within(ink, expected, 1)) << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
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
    EXPECT_EQ(d.ink(), CRect(5, 5, 5 + extent.cx, 5 + extent.cy));
    EXPECT_EQ(GetPixel(d.dc, 5, 5), RGB(0, 0, 255));
}

TEST(Text, DrawTextPlacesByItsFlags) {
    CFont font;
    LOGFONTA lf = Pinned(-14);
    font.CreateFontIndirect(&lf);
    const char* text = "Centre";
    BitmapDc probe(10, 10);
    probe->SelectObject(&font);
    const CSize extent = probe->GetTextExtent(text, 6);
    probe->SelectStockObject(SYSTEM_FONT);

    // DT_CALCRECT measures without drawing.
    {
        BitmapDc d(200, 100);
        d->SelectObject(&font);
        CRect r(10, 10, 10, 10);
        EXPECT_EQ(d->DrawText(text, -1, &r, DT_CALCRECT | DT_SINGLELINE), extent.cy);
        EXPECT_EQ(r, CRect(10, 10, 10 + extent.cx, 10 + extent.cy));
        CRect two(0, 0, 0, 0);
        EXPECT_EQ(d->DrawText("a\nb", -1, &two, DT_CALCRECT), 2 * extent.cy);
        EXPECT_EQ(d->DrawText("a\nb", -1, &two, DT_CALCRECT | DT_SINGLELINE), extent.cy);
        d->SelectStockObject(SYSTEM_FONT);
        EXPECT_EQ(d.ink(), CRect(200, 100, 0, 0));
    }
    struct Case {
        const char* name;
        UINT format;
        CRect expected;  // where the text's box must lie within the rectangle (20, 10, 180, 90)
    };
    const int cx = 20 + (160 - extent.cx) / 2, cy = 10 + (80 - extent.cy) / 2;
    const Case cases[] = {
        {"left top", DT_LEFT | DT_TOP, CRect(20, 10, 20 + extent.cx, 10 + extent.cy)},
        {"centre", DT_CENTER, CRect(cx, 10, cx + extent.cx, 10 + extent.cy)},
        {"right", DT_RIGHT, CRect(180 - extent.cx, 10, 180, 10 + extent.cy)},
        {"centre, single line, vertical centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE, CRect(cx, cy, cx + extent.cx, cy + extent.cy)},
        {"right bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, CRect(180 - extent.cx, 90 - extent.cy, 180, 90)},
        {"vertical centre without single line stays on top", DT_VCENTER, CRect(20, 10, 20 + extent.cx, 10 + extent.cy)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapDc d(200, 100);
        d->SelectObject(&font);
        d->SetBkMode(TRANSPARENT);
        CRect r(20, 10, 180, 90);
        d->DrawText(text, -1, &r, c.format);
        d->SelectStockObject(SYSTEM_FONT);
        const CRect ink = d.ink();
        EXPECT_TRUE(Within(ink, c.expected, 1)) << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
        EXPECT_GE(ink.Width(), extent.cx - 4);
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
        if (extra == 0) EXPECT_LE(ink.right, 40);
        else EXPECT_GT(ink.right, 60);
    }
}

TEST(Fonts, FacesLinuxLacksMapToInstalledOnes) {
    auto family = [](const char* face, BYTE charset = DEFAULT_CHARSET) {
        LOGFONTA lf{};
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
    EXPECT_EQ(family("Arial", GB2312_CHARSET), "WenQuanYi Zen Hei");
    LOGFONTA cell = Pinned(20);
    EXPECT_LT(platform::gdi::ResolvedPixelSize(cell), 20.0);  // a positive height is the cell's
    EXPECT_EQ(platform::gdi::ResolvedPixelSize(Pinned(-20)), 20.0);
}

TEST(Fonts, ChineseTextIsDrawn) {
    BitmapDc d(120, 40);
    CFont font;
    font.CreatePointFont(120, "宋体");
    d->SelectObject(&font);
    d->SetBkMode(TRANSPARENT);
    CSize extent = d->GetTextExtent("原始图像", static_cast<int>(std::strlen("原始图像")));
    EXPECT_GE(extent.cx, 4 * 12);
    d->TextOut(2, 2, "原始图像", static_cast<int>(std::strlen("原始图像")));
    d->SelectStockObject(SYSTEM_FONT);
    EXPECT_GE(d.ink().Width(), 40);
}

}  // namespace
