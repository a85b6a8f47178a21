// Pixel tests of Lunvar's off-screen context and drawing functions, on
// bitmap surfaces of the drawing layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/surface.h"
#include "widgets/draw_functions.h"
#include "widgets/ex_mem_dc.h"

namespace {

// Tests paint on a Canvas, read single pixels back and pass the fill colour to changedOutside to
// show that everything else was left alone. White is that untouched colour on a default canvas, so
// a test should paint with other colours: a stray white pixel would go unseen.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A memory context over a bitmap of its own, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = kWhite) : width_(width), height_(height) {
        dc.Attach(platform::gdi::CreateBitmapDC(width, height, fill));
    }
    // Reads through the context itself, so it sees what has reached the bitmap at that moment; the
    // CExMemDC tests use this before and after the copy.
    COLORREF at(int x, int y) const { return dc.GetPixel(x, y); }
    // Every pixel, to compare a whole surface before and after.
    std::vector<COLORREF> all() const {
        // Row by row from the top left: pixel (x, y) lands at index y * width_ + x, so two
        // snapshots of one canvas can be compared with ==.
        std::vector<COLORREF> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) out.push_back(at(x, y));
        return out;
    }
    // Pixels outside `inside` that are not `colour`.
    int changedOutside(const RECT& inside, COLORREF colour) const {
        int changed = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                // Left and top belong to the rectangle, right and bottom do not: {0, 5, 300, 25}
                // covers columns 0 to 299 and rows 5 to 24.
                bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                if (!in && at(x, y) != colour) ++changed;
            }
        return changed;
    }
    CDC dc;

private:
    // The size given to the constructor, which bounds the loops of all() and changedOutside().
    int width_, height_;
};

int Red(COLORREF c) { return GetRValue(c); }

// ---- DrawGradient ----

TEST(DrawGradientTest, HorizontalBandsEndColoursMidpointAndRest) {
    Canvas canvas(320, 30);
    // Starts at column 0 so that a band's number is also its column. The canvas keeps 20 spare
    // columns and 5 rows above and below to catch paint that spills over.
    const RECT rect{0, 5, 300, 25};
    // The last argument picks the axis: 0 changes the colour from column to column, 1 from row to
    // row. DrawPipeRect below takes it the other way round, with 1 for columns.
    const int horizontal = 0;
    EXPECT_EQ(DrawGradient(&canvas.dc, rect, RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), 256, horizontal), 1);
    // 256 bands of step 255/256: columns 0 to 255 get red 0 to 254
    const struct { int column; int red; } bands[] = {{0, 0}, {1, 0}, {2, 1}, {128, 127}, {255, 254}};
    // Channel values are cut, not rounded: column 2 is 2 * 255 / 256 = 1.99 and gives 1, column
    // 128 is 127.5 and gives 127. Rows 5 and 24 are the first and last of the rectangle.
    for (const auto& b : bands) {
        EXPECT_EQ(canvas.at(b.column, 5), RGB(b.red, 0, 0)) << "column " << b.column;
        EXPECT_EQ(canvas.at(b.column, 24), RGB(b.red, 0, 0)) << "column " << b.column;
    }
    // columns 256 to 299 take the rest colour
    EXPECT_EQ(canvas.at(256, 10), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(299, 10), RGB(0, 0, 255));
    EXPECT_EQ(canvas.changedOutside(rect, kWhite), 0) << "nothing outside the rectangle changes";
}

TEST(DrawGradientTest, LengthBeyondTheRectangleIsItsExtentPlusOne) {
    Canvas canvas(20, 120);
    const RECT rect{0, 10, 20, 110};
    const int vertical = 1;
    // 101 bands from black to green: step 255/101, the last one outside the rectangle
    EXPECT_EQ(DrawGradient(&canvas.dc, rect, RGB(0, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0), 1000, vertical), 1);
    // Row 10 is band 0. Row 60 is band 50: 50 * 255 / 101 = 126.2, cut to 126. Row 109 is band 99:
    // 249.95, cut to 249. Band 100 would fall on row 110, just below the rectangle, and the last
    // check shows that it is not painted.
    EXPECT_EQ(canvas.at(5, 10), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(5, 60), RGB(0, 126, 0));
    EXPECT_EQ(canvas.at(5, 109), RGB(0, 249, 0));
    EXPECT_EQ(canvas.changedOutside(rect, kWhite), 0);
}

// A length of 0 or below has no bands to divide the colour range by: the
// rest colour fills the rectangle. Rectangles turned inside out paint
// nothing and give 0.
TEST(DrawGradientTest, DegenerateLengthsAndRectanglesGiveDefinedResults) {
    for (int length : {0, -5}) {
        Canvas canvas(40, 40);
        const RECT rect{10, 10, 30, 30};
        EXPECT_EQ(DrawGradient(&canvas.dc, rect, RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 200, 0), length, 0), 1);
        EXPECT_EQ(canvas.at(10, 10), RGB(0, 200, 0)) << length;
        EXPECT_EQ(canvas.at(29, 29), RGB(0, 200, 0)) << length;
        EXPECT_EQ(canvas.changedOutside(rect, kWhite), 0) << length;
    }
    // With the limit of extent plus one, an extent of -1 would leave 0 bands and one of -20 would
    // leave -19, so both are tried on each axis. Running each rectangle in both directions puts
    // the inverted side along the gradient and across it.
    const RECT insideOut[] = {{30, 10, 29, 30}, {30, 10, 10, 30}, {10, 30, 30, 10}, {10, 30, 30, 29}};
    for (const RECT& rect : insideOut)
        for (int vertical : {0, 1}) {
            // A fresh canvas for each case, so that paint left by one case cannot make the next
            // one fail.
            Canvas canvas(40, 40);
            const std::vector<COLORREF> before = canvas.all();
            EXPECT_EQ(DrawGradient(&canvas.dc, rect, RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 200, 0), 10, vertical), 0);
            EXPECT_EQ(canvas.all(), before);
        }
    EXPECT_EQ(DrawGradient(nullptr, RECT{0, 0, 10, 10}, 0, 0, 0, 10, 0), 0);
}

// ---- DrawPipeRect ----

TEST(DrawPipeTest, PipeIsSymmetricAboutItsSplit) {
    // 100 wide, ratio 0.5: outer to inner over 50 columns (step 4), then back
    for (int horizontal : {1, 0}) {
        Canvas canvas(110, 110);
        CRect rect(0, 0, 100, 100);
        EXPECT_EQ(DrawPipeRect(&canvas.dc, rect, RGB(0, 0, 0), RGB(200, 200, 200), 0.5, horizontal), 1);
        // Walks along the axis on which the colour changes, at a fixed 40 on the other, so one set
        // of expectations serves both directions.
        auto at = [&](int i) { return horizontal ? canvas.at(i, 40) : canvas.at(40, i); };
        EXPECT_EQ(at(0), RGB(0, 0, 0));
        // Going up, offset i has 4 * i: 25 gives 100. Going down from the split it has 200 - 4 *
        // (i - 50): 75 gives 100 and 99 gives 4, so the outer colour itself appears only at offset
        // 0.
        EXPECT_EQ(at(25), RGB(100, 100, 100));
        EXPECT_EQ(at(50), RGB(200, 200, 200));
        EXPECT_EQ(at(75), RGB(100, 100, 100));
        EXPECT_EQ(at(99), RGB(4, 4, 4));
        // Starts at 1 because offset 0 would pair with 100, which lies outside the rectangle.
        for (int i = 1; i < 50; ++i) EXPECT_EQ(at(i), at(100 - i)) << "offset " << i;
        EXPECT_EQ(rect, CRect(0, 0, 100, 100)) << "the caller's rectangle is not changed";
        EXPECT_EQ(canvas.changedOutside(rect, kWhite), 0);
    }
}

TEST(DrawPipeTest, OddWidthSplitsIntoFiftyAndFiftyOneColumns) {
    Canvas canvas(101, 4);
    CRect rect(0, 0, 101, 4);
    // grey 204: 50 columns of step 4.08 up, 51 columns of step -4 down
    EXPECT_EQ(DrawPipe(&canvas.dc, rect, RGB(0, 0, 0), 204, 0.5, 1), 1);
    // Column 49 is 49 * 4.08 = 199.92, cut to 199. Column 50 opens the second part at the full
    // 204, and column 100 is 204 - 50 * 4 = 4.
    EXPECT_EQ(Red(canvas.at(49, 1)), 199);
    EXPECT_EQ(Red(canvas.at(50, 1)), 204);
    EXPECT_EQ(Red(canvas.at(100, 1)), 4);
    EXPECT_EQ(DrawPipe(nullptr, rect, 0, 0, 0.5, 1), 0);
}

// A ratio outside 0..1 would put the split, and one of the two gradients,
// outside the rectangle: the split stays at an end instead.
TEST(DrawPipeTest, RatioOutsideZeroToOneStaysInTheRectangle) {
    // 1e300 times the width does not fit an int, and converting such a double is undefined in C++,
    // so the ratio has to be limited before it becomes a column.
    for (double ratio : {1.5, -0.5, 1e300}) {
        Canvas canvas(200, 40);
        // Unlimited, a ratio of 1.5 would put the split at 10 + 150 = 160, still on the 200-wide
        // canvas, where changedOutside would see the spill.
        CRect rect(10, 10, 110, 30);
        EXPECT_EQ(DrawPipeRect(&canvas.dc, rect, RGB(0, 0, 0), RGB(200, 0, 0), ratio, 1), 1);
        EXPECT_EQ(canvas.changedOutside(rect, kWhite), 0) << ratio;
    }
}

// ---- DrawBitmap ----

// A 30 x 30 bitmap whose every pixel names its place: red = 8x, green = 8y.
void MakeTile(CBitmap& bitmap) {
    // One 32-bit word per pixel, rows without padding. Red sits in bits 16 to 23 here, while a
    // COLORREF has it in the lowest byte. The largest value, 8 * 29 = 232, still fits a channel.
    std::vector<std::uint32_t> words(30 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) words[static_cast<size_t>(y * 30 + x)] = (8u * x) << 16 | (8u * y) << 8;
    // ASSERT_TRUE returns from this helper only, which is why it must be void; the calling test
    // records the failure but runs on.
    ASSERT_TRUE(bitmap.CreateBitmap(30, 30, 1, 32, words.data()));
}

TEST(DrawBitmapTest, CopiesTilesAndStretches) {
    CBitmap tile;
    MakeTile(tile);
    {
        // mode 2: ceil(100 / 30) x ceil(50 / 30) = 4 x 2 tiles
        Canvas canvas(120, 70);
        // The canvas has room for all 4 x 2 whole tiles, 120 x 60, so a tile not cut at column 100
        // or row 50 would show.
        const RECT rect{0, 0, 100, 50};
        EXPECT_EQ(DrawBitmap(&canvas.dc, &tile, rect, 2), 1);
        EXPECT_EQ(canvas.at(0, 0), RGB(0, 0, 0));
        EXPECT_EQ(canvas.at(35, 5), RGB(40, 40, 0));    // tile (1, 0), pixel (5, 5)
        EXPECT_EQ(canvas.at(99, 49), RGB(72, 152, 0));  // tile (3, 1), pixel (9, 19)
        EXPECT_EQ(canvas.changedOutside(rect, kWhite), 0) << "the fourth column of tiles is cut at the edge";
    }
    {
        // mode 1: the bitmap's top-left part, unscaled
        Canvas canvas(60, 60);
        const RECT rect{10, 10, 30, 25};
        EXPECT_EQ(DrawBitmap(&canvas.dc, &tile, rect, 1), 1);
        EXPECT_EQ(canvas.at(10, 10), RGB(0, 0, 0));
        // Target pixel (29, 24) is source pixel (19, 14): 8 * 19 = 152 and 8 * 14 = 112. The
        // source is counted from the rectangle's corner, not from the canvas origin.
        EXPECT_EQ(canvas.at(29, 24), RGB(152, 112, 0));
        EXPECT_EQ(canvas.changedOutside(rect, kWhite), 0);
    }
    {
        // mode 0: stretched to twice its size
        Canvas canvas(60, 60);
        const RECT rect{0, 0, 60, 60};
        EXPECT_EQ(DrawBitmap(&canvas.dc, &tile, rect, 0), 1);
        EXPECT_EQ(canvas.at(0, 0), RGB(0, 0, 0));
        EXPECT_EQ(canvas.at(59, 59), RGB(232, 232, 0));
        // Halving the position gives source pixel (10, 20), hence 80 and 160. Exact values mean
        // that each source pixel becomes a 2 x 2 block without blending.
        EXPECT_EQ(canvas.at(21, 41), RGB(80, 160, 0));
    }
}

TEST(DrawBitmapTest, MissingOrEmptyBitmapDrawsNothing) {
    Canvas canvas(40, 40);
    const std::vector<COLORREF> before = canvas.all();
    const RECT rect{0, 0, 40, 40};
    CBitmap none;
    EXPECT_EQ(DrawBitmap(&canvas.dc, nullptr, rect, 2), 0);
    EXPECT_EQ(DrawBitmap(&canvas.dc, &none, rect, 2), 0);
    CBitmap empty;
    // Unlike `none`, this bitmap exists but has no size; a tile count worked out from it would
    // divide by zero.
    ASSERT_TRUE(empty.CreateBitmap(0, 0, 1, 32, nullptr));
    for (BYTE mode : {0, 1, 2}) EXPECT_EQ(DrawBitmap(&canvas.dc, &empty, rect, mode), 0) << int(mode);
    EXPECT_EQ(canvas.all(), before);
    CBitmap tile;
    MakeTile(tile);
    // The tile is a good one, so the missing context is the only reason for the 0.
    EXPECT_EQ(DrawBitmap(nullptr, &tile, rect, 2), 0);
}

// ---- CExMemDC ----

TEST(ExMemDCTest, CopiesItsRectangleInOneBlockAndLeavesTheRest) {
    Canvas target(100, 60);
    const RECT rect{20, 10, 70, 40};
    {
        // The copy to the target happens when memDC is destroyed, so the inner braces decide when
        // the target may be checked.
        CExMemDC memDC(&target.dc);
        CRect area(rect);
        EXPECT_EQ(memDC.SetDrawRect(area), 1);
        // drawing at the rectangle's own coordinates, and beyond it
        memDC.FillSolidRect(0, 0, 100, 60, RGB(255, 0, 0));
        // The first and last pixels inside the rectangle, in colours of their own: a copy shifted
        // or short by one pixel loses one of them.
        memDC.SetPixel(20, 10, RGB(0, 0, 255));
        memDC.SetPixel(69, 39, RGB(0, 255, 0));
        EXPECT_EQ(target.at(30, 20), kWhite) << "nothing reaches the target before the copy";
    }
    EXPECT_EQ(target.at(20, 10), RGB(0, 0, 255));
    EXPECT_EQ(target.at(69, 39), RGB(0, 255, 0));
    EXPECT_EQ(target.at(45, 25), RGB(255, 0, 0));
    EXPECT_EQ(target.changedOutside(rect, kWhite), 0);
}

TEST(ExMemDCTest, SecondRectangleReplacesTheFirst) {
    Canvas target(100, 60);
    {
        CExMemDC memDC(&target.dc);
        // The two rectangles do not overlap, so red still copied from the first would be counted
        // as a change outside the second.
        CRect first(0, 0, 50, 30);
        memDC.SetDrawRect(first);
        memDC.FillSolidRect(0, 0, 100, 60, RGB(255, 0, 0));
        CRect second(60, 40, 90, 55);
        EXPECT_EQ(memDC.SetDrawRect(second), 1);
        memDC.FillSolidRect(0, 0, 100, 60, RGB(0, 255, 0));
    }
    EXPECT_EQ(target.at(75, 45), RGB(0, 255, 0));
    EXPECT_EQ(target.changedOutside(RECT{60, 40, 90, 55}, kWhite), 0);
}

TEST(ExMemDCTest, StartsLikeItsTarget) {
    Canvas target(20, 20);
    // Each attribute gets a value of its own, so one left at its default or swapped with another
    // is noticed.
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    CBrush brush(RGB(4, 5, 6));
    CFont font;
    LOGFONTA lf{};
    lf.lfHeight = -17;
    std::strcpy(lf.lfFaceName, "Arial");
    font.CreateFontIndirect(&lf);
    CPen* oldPen = target.dc.SelectObject(&pen);
    CBrush* oldBrush = target.dc.SelectObject(&brush);
    CFont* oldFont = target.dc.SelectObject(&font);
    target.dc.SetTextColor(RGB(7, 8, 9));
    target.dc.SetBkColor(RGB(10, 11, 12));
    target.dc.SetBkMode(TRANSPARENT);
    {
        CExMemDC memDC(&target.dc);
        EXPECT_EQ(memDC.GetTextColor(), RGB(7, 8, 9));
        EXPECT_EQ(memDC.GetBkColor(), RGB(10, 11, 12));
        EXPECT_EQ(memDC.GetBkMode(), TRANSPARENT);
        // Handles are compared because a different wrapper object may stand for the same pen.
        EXPECT_EQ(memDC.GetCurrentPen()->GetSafeHandle(), pen.GetSafeHandle());
        EXPECT_EQ(memDC.GetCurrentBrush()->GetSafeHandle(), brush.GetSafeHandle());
        EXPECT_EQ(memDC.GetCurrentFont()->GetSafeHandle(), font.GetSafeHandle());
        EXPECT_EQ(memDC->GetTextColor(), RGB(7, 8, 9)) << "the object stands in for a context pointer";
        CExMemDC* self = memDC;
        EXPECT_EQ(self, &memDC);
    }
    // pen, brush and font are declared after target and so destroyed before it; they must be out
    // of the context by then. memDC, which has them selected too, is already gone.
    target.dc.SelectObject(oldPen);
    target.dc.SelectObject(oldBrush);
    target.dc.SelectObject(oldFont);
}

TEST(ExMemDCTest, PrinterTargetIsDrawnDirectlyAndKept) {
    CDC printer;
    printer.Attach(platform::gdi::CreatePrinterDC(50, 50));
    // Checks the premise first: on a context that is not a printer the rest of the test would
    // prove nothing.
    ASSERT_EQ(printer.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    printer.m_bPrinting = TRUE;  // as a print job sets it
    {
        CExMemDC memDC(&printer);
        CRect area(10, 10, 40, 40);
        EXPECT_EQ(memDC.SetDrawRect(area), 1);
        memDC.SetPixel(12, 12, RGB(255, 0, 0));
        // Read while memDC still exists, so the pixel cannot come from a copy made at destruction.
        EXPECT_EQ(printer.GetPixel(12, 12), RGB(255, 0, 0)) << "drawing shows on the printer at once";
    }
    // the printer's context lives on
    EXPECT_EQ(printer.SetPixel(1, 1, RGB(0, 255, 0)), RGB(0, 255, 0));
    EXPECT_EQ(printer.GetPixel(12, 12), RGB(255, 0, 0));
}

TEST(ExMemDCTest, NoTargetAndNegativeRectangles) {
    {
        // Leaving the scope also runs the destructor without a target, which has to get by with
        // nothing to copy to.
        CExMemDC none(nullptr);
        CRect area(0, 0, 10, 10);
        EXPECT_EQ(none.SetDrawRect(area), 0);
    }
    Canvas target(40, 40);
    const std::vector<COLORREF> before = target.all();
    {
        CExMemDC memDC(&target.dc);
        CRect insideOut(30, 30, 10, 10);
        // An inverted rectangle is accepted with 1, unlike in DrawGradient, but nothing is copied
        // at the end of the scope.
        EXPECT_EQ(memDC.SetDrawRect(insideOut), 1);
        memDC.FillSolidRect(0, 0, 40, 40, RGB(255, 0, 0));
    }
    {
        // Without SetDrawRect there is no area to copy, so the drawing is dropped with the object.
        CExMemDC neverSet(&target.dc);
        neverSet.FillSolidRect(0, 0, 40, 40, RGB(255, 0, 0));
    }
    EXPECT_EQ(target.all(), before);
}

// ---- text ----

TEST(TurnedTextTest, RectangleChangesForEachTurn) {
    using lunvar::TextTurn;
    using lunvar::TurnedTextRect;
    const RECT rect{10, 20, 110, 120};  // w = h = 100
    struct Case {
        TextTurn turn;
        UINT format;
        RECT expected;
    };
    // text 41 wide, 15 high
    const Case cases[] = {
        {TextTurn::Down, DT_CENTER, {10, 49, 166, 120}},      // top + (100 - 41) / 2 = +29
        {TextTurn::Down, DT_RIGHT, {10, 79, 166, 120}},       // top + 100 - 41
        {TextTurn::Down, DT_LEFT, {10, 20, 166, 120}},
        {TextTurn::Down, DT_RIGHT | DT_CENTER, {10, 79, 166, 120}},  // DT_RIGHT is tested first
        {TextTurn::UpsideDown, DT_RIGHT, {10, 20, 133, 150}},  // right + 3 * 41 - 100
        {TextTurn::UpsideDown, DT_CENTER, {10, 20, 192, 150}},
        {TextTurn::UpsideDown, DT_LEFT, {10, 20, 251, 150}},
        {TextTurn::Up, DT_RIGHT, {10, 20, 136, 117}},  // bottom + 2 * 41 - 100 + 15
        {TextTurn::Up, DT_CENTER, {10, 20, 136, 176}},
        {TextTurn::Up, DT_LEFT, {10, 20, 136, 235}},
    };
    for (const Case& c : cases) {
        // The edges without a note in the table are these sums: 166 = 110 + 41 + 15, 150 = 120 + 2
        // * 15, 192 = 110 + 2 * 41, 251 = 110 + 41 + 100, 176 = 120 + 41 + 15 and 235 = 120 + 100
        // + 15.
        RECT r = TurnedTextRect(c.turn, rect, c.format, 41, 15);
        // Wrapped in CRect for its ==, which a plain RECT does not have.
        EXPECT_EQ(CRect(r), CRect(c.expected)) << static_cast<int>(c.turn) << " format " << c.format;
    }
}

// Counts pixels of one colour.
int CountOf(const Canvas& canvas, const std::vector<COLORREF>& all, COLORREF colour) {
    (void)canvas;
    int n = 0;
    for (COLORREF c : all) n += c == colour;
    return n;
}

TEST(TextFunctionsTest, TextLiesOnTheBackgroundInsideTheRectangle) {
    const RECT rect{20, 10, 180, 50};
    using Draw = void (*)(CDC*, const CString&, const RECT&, UINT);
    // The four functions share one signature, so a single loop holds them to the same rules.
    for (Draw draw : {&DrawXText, &DrawXFText, &DrawYText, &DrawYFText}) {
        Canvas c(200, 60, RGB(0, 0, 255));
        c.dc.SetTextColor(RGB(255, 255, 0));
        c.dc.SetBkMode(TRANSPARENT);
        draw(&c.dc, CString("Wg"), rect, DT_CENTER);
        EXPECT_EQ(c.changedOutside(rect, RGB(0, 0, 255)), 0) << "nothing outside the rectangle changes";
        // A pixel just inside the corner, away from the centred text: it turns from blue if the
        // function lays down a background of its own.
        EXPECT_EQ(c.at(21, 11), RGB(0, 0, 255)) << "the caller's pixels stay under the text";
    }
    // horizontal text: drawn centred, in the text colour
    Canvas c(200, 60, RGB(0, 0, 255));
    c.dc.SetTextColor(RGB(255, 255, 0));
    c.dc.SetBkMode(TRANSPARENT);
    DrawXText(&c.dc, CString("WWWW"), rect, 0);
    // A low bound rather than an exact count, since the number of pixels depends on the font's
    // glyphs.
    EXPECT_GT(CountOf(c, c.all(), RGB(255, 255, 0)), 10);
}

TEST(TextFunctionsTest, OutlinedTextRestoresColourAndMode) {
    Canvas canvas(120, 40, kWhite);
    // Differs from both colours passed to TransTextOut, so a text colour left behind by the call
    // would show.
    canvas.dc.SetTextColor(RGB(1, 2, 3));
    canvas.dc.SetBkMode(OPAQUE);
    TransTextOut(&canvas.dc, 10, 10, "WWW", RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);
    const std::vector<COLORREF> all = canvas.all();
    // Both colours must survive: the text may cover part of the outline but not all of it.
    EXPECT_GT(CountOf(canvas, all, RGB(255, 0, 0)), 5) << "the outline";
    EXPECT_GT(CountOf(canvas, all, RGB(0, 0, 255)), 5) << "the text";

    Canvas boxed(120, 40, kWhite);
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    TransDrawText(&boxed.dc, RECT{0, 0, 120, 40}, "WWW", RGB(255, 0, 0), RGB(0, 0, 255),
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const std::vector<COLORREF> boxedAll = boxed.all();
    EXPECT_GT(CountOf(boxed, boxedAll, RGB(255, 0, 0)), 5);
    EXPECT_GT(CountOf(boxed, boxedAll, RGB(0, 0, 255)), 5);
    // No result to compare: a missing context or text passes if the call simply returns.
    TransTextOut(nullptr, 0, 0, "x", 0, 0);
    TransTextOut(&boxed.dc, 0, 0, nullptr, 0, 0);
}

}  // namespace
