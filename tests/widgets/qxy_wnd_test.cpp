// The picture grid: layout, hit test, scrolling, picture modes, selection
// notifications to every window above the grid, the modal mouse tracking.
#include "widgets/qxy_wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/ui/driver.h"
#include "platform/ui/message_loop.h"
#include "widgets/draw_view_object.h"

namespace {

std::string text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// A window that notes every WM_COMMAND it gets.
class CommandLog : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.emplace_back(wParam, lParam);
        return TRUE;
    }
};

// Cells of 20 x 10 in the area the base lays out in (0, 0, 100, 50).
class TestGrid : public CQXYWnd {
public:
    long total = 20;
    int cellWidth = 20;
    int cellHeight = 10;
    std::vector<long> doubleClicked;
    std::vector<std::pair<long, int>> drawn;
    CDrawViewObject* picture = nullptr;  // shown stretched over every picture's cell when set

    using CQXYWnd::CalcRect;
    using CQXYWnd::SetPicNWidth;

    BOOL CalcPicRect(CRect& rect) override {
        rect = CRect(0, 0, 100, 50);
        return CQXYWnd::CalcPicRect(rect);
    }
    int GetWidthPerPicture() override { return cellWidth; }
    int GetHeightPerPicture() override { return cellHeight; }
    long GetTotalPictureNum() override { return total; }
    BOOL DrawPicture(CDC& dc, CRect& cell, long index, int mode) override {
        drawn.emplace_back(index, mode);
        if (picture && !(mode & QXY_PIC_BLANK)) picture->DoPaint(&dc, cell, kPaintStretch);
        return CQXYWnd::DrawPicture(dc, cell, index, mode);
    }
    void OnPicDoubleClick(long index) override { doubleClicked.push_back(index); }
    MDibHandle backBitmap() const { return m_hBackBmp; }
};

// A grid of 120 x 60 inside a parent inside a shown top-level window.
struct GridOnScreen {
    CommandLog top;
    CommandLog parent;
    TestGrid grid;

    explicit GridOnScreen(long pictures = 20) {
        top.CreateEx(0, nullptr, "top", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        parent.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 150), &top, 7);
        grid.total = pictures;
        CRect rect(5, 5, 125, 65);
        grid.Create(&parent, rect, 1000);
        grid.CalcRect();
    }
    ~GridOnScreen() { top.DestroyWindow(); }
};

}  // namespace

TEST(PictureGrid, BaseLayoutCentresTheCellsInTheRectangle) {
    GridOnScreen screen;
    CRect r(0, 0, 100, 50);
    ASSERT_TRUE(screen.grid.CQXYWnd::CalcPicRect(r));
    EXPECT_EQ(text(r), text(CRect(7, 2, 93, 48)));
    CRect a(0, 0, 100, 50);
    ASSERT_TRUE(screen.grid.CalcRect(a));
    EXPECT_EQ(screen.grid.GetPicNWidth(), 4);
    EXPECT_EQ(screen.grid.GetPicNHeight(), 4);
    // Without grid lines the cells divide the rectangle.
    screen.grid.EnableXYShow(FALSE);
    r = CRect(0, 0, 110, 55);
    screen.grid.CQXYWnd::CalcPicRect(r);
    EXPECT_EQ(text(r), text(CRect(5, 2, 105, 53)));
}

TEST(PictureGrid, CellsAndHitsOfTheDerivedArea) {
    GridOnScreen screen;
    TestGrid& g = screen.grid;
    CRect cell;
    ASSERT_TRUE(g.GetPictureBlankRect(cell, 5));
    EXPECT_EQ(text(cell), text(CRect(29, 14, 49, 24)));
    struct Case {
        int x, y;
        long hit;
    };
    const Case cases[] = {{40, 20, 5}, {10, 20, 4}, {7, 2, 0}, {92, 47, 20} /* no upper bound */, {6, 20, -2}, {93, 20, -2}, {40, 48, -2}};
    for (const Case& c : cases) EXPECT_EQ(g.GetHitIndex(c.x, c.y), c.hit) << c.x << "," << c.y;
    // Columns first when the layout is not vertical.
    EXPECT_EQ(g.EnableVShow(FALSE), 0);
    EXPECT_EQ(g.EnableVShow(FALSE), 0);
    EXPECT_EQ(g.GetHitIndex(40, 20), 5);  // column 1, row 1 of 4 rows
    EXPECT_EQ(g.GetHitIndex(61, 4), 8);
    TestGrid notMade;
    EXPECT_EQ(notMade.GetHitIndex(40, 20), -1);
    EXPECT_TRUE(notMade.IsIndexBlank(3));
    EXPECT_FALSE(notMade.SetCurSelectIndex(3, TRUE));
}

TEST(PictureGrid, ScrollingByRowsOfThreeFixedColumns) {
    GridOnScreen screen(10);
    TestGrid& g = screen.grid;
    g.EnableStaticSize(TRUE, FALSE);
    g.SetPicNWidth(3);
    g.CalcRect();
    EXPECT_EQ(g.GetMaxScrollPos(), 3);
    EXPECT_EQ(g.GetCurScrollPos(), 0);
    EXPECT_TRUE(g.SetCurScrollPos(2, 0));
    EXPECT_EQ(g.GetFirstPicIndex(), 6);
    EXPECT_TRUE(g.SetCurScrollPos(1, 1));
    EXPECT_EQ(g.GetFirstPicIndex(), 9);
    EXPECT_FALSE(g.SetCurScrollPos(1, 1));
    EXPECT_FALSE(g.SetCurScrollPos(0, 2));  // already the last position
    EXPECT_TRUE(g.SetCurScrollPos(-3, 2));
    EXPECT_EQ(g.GetFirstPicIndex(), 0);
    EXPECT_FALSE(g.SetCurScrollPos(0, 3));
}

TEST(PictureGrid, PictureModes) {
    platform::HeadlessDriver driver;
    GridOnScreen screen;
    TestGrid& g = screen.grid;
    ASSERT_TRUE(g.SetCurSelectIndex(5, FALSE));
    g.EnableFlash(TRUE);
    platform::FireWindowTimer(g.GetSafeHwnd(), reinterpret_cast<UINT_PTR>(&g));
    driver.pumpUntilIdle();
    EXPECT_EQ(g.GetPicMode(5), 13);  // shown, selected, flash phase on
    EXPECT_EQ(g.GetPicMode(20), 2 + 8);  // blank, not shown (16 cells)
    g.SetCurFocusIndex(5, FALSE);
    EXPECT_EQ(g.GetPicMode(5), 29);
    platform::FireWindowTimer(g.GetSafeHwnd(), reinterpret_cast<UINT_PTR>(&g));
    driver.pumpUntilIdle();
    EXPECT_EQ(g.GetPicMode(5), 21);
    EXPECT_EQ(g.GetPicMode(16), 0);  // a picture, not shown
    g.total = 10;
    EXPECT_EQ(g.GetPicMode(12), 1 + 2);  // shown, blank
}

TEST(PictureGrid, SelectionIsSentToTheParentAndEveryAncestor) {
    GridOnScreen screen;
    TestGrid& g = screen.grid;
    ASSERT_TRUE(g.SetCurSelectIndex(5, FALSE));
    const LPARAM grid = reinterpret_cast<LPARAM>(g.GetSafeHwnd());
    ASSERT_EQ(screen.parent.commands.size(), 1u);
    ASSERT_EQ(screen.top.commands.size(), 1u);
    EXPECT_EQ(screen.parent.commands[0].first, 0x842003EDu);
    EXPECT_EQ(screen.parent.commands[0].second, grid);
    EXPECT_EQ(screen.top.commands[0].first, 0x842003EDu);
    // The same index again: nothing without force, everything with it.
    g.ValidateRect(nullptr);
    EXPECT_FALSE(g.SetCurSelectIndex(5, FALSE));
    EXPECT_EQ(screen.parent.commands.size(), 1u);
    CRect dirty;
    EXPECT_FALSE(g.GetUpdateRect(&dirty));
    EXPECT_TRUE(g.SetCurSelectIndex(5, TRUE));
    EXPECT_EQ(screen.parent.commands.size(), 2u);
    EXPECT_EQ(screen.top.commands.size(), 2u);
    ASSERT_TRUE(g.GetUpdateRect(&dirty));
    EXPECT_EQ(text(dirty), text(CRect(29, 14, 49, 24)));
    // A blank index is selected without a message.
    EXPECT_TRUE(g.SetCurSelectIndex(25, FALSE));
    EXPECT_EQ(screen.parent.commands.size(), 2u);
}

TEST(PictureGrid, LeftPressTracksTheFocusAndSelectsWhereReleased) {
    platform::HeadlessDriver driver;
    GridOnScreen screen;
    TestGrid& g = screen.grid;
    ASSERT_TRUE(driver.drag(&g, {10, 20}, {{25, 20}, {40, 20}}));
    EXPECT_EQ(g.GetCurFocusIndex(), 5);
    EXPECT_EQ(g.GetCurSelectIndex(), 5);
    ASSERT_EQ(screen.parent.commands.size(), 1u);
    EXPECT_EQ(screen.parent.commands[0].first, 0x842003EDu);
    EXPECT_EQ(GetCapture(), nullptr);

    // The right button moves the focus only.
    ASSERT_TRUE(driver.drag(&g, {40, 20}, {{60, 30}}, true));
    EXPECT_EQ(g.GetCurFocusIndex(), 10);
    EXPECT_EQ(g.GetCurSelectIndex(), 5);

    // Outside the picture area: the selection becomes -1 and nothing is sent.
    ASSERT_TRUE(driver.drag(&g, {100, 55}, {}));
    EXPECT_EQ(g.GetCurSelectIndex(), -1);
    EXPECT_EQ(screen.parent.commands.size(), 1u);

    // Escape cancels: the focus is the hit result of (-1, -1).
    ASSERT_TRUE(driver.mouse(&g, WM_LBUTTONDOWN, {40, 20}, MK_LBUTTON));
    ASSERT_TRUE(driver.mouse(&g, WM_MOUSEMOVE, {60, 30}, MK_LBUTTON));
    platform::PostMessageTo(g.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    driver.pumpUntilIdle();
    EXPECT_EQ(g.GetCurFocusIndex(), -2);
    EXPECT_EQ(g.GetCurSelectIndex(), -1);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(PictureGrid, DoubleClickOpensTheSelectedPicture) {
    platform::HeadlessDriver driver;
    GridOnScreen screen;
    TestGrid& g = screen.grid;
    ASSERT_TRUE(driver.mouse(&g, WM_LBUTTONDBLCLK, {40, 20}));
    driver.pumpUntilIdle();
    EXPECT_TRUE(g.doubleClicked.empty());  // nothing selected
    g.SetCurSelectIndex(6, FALSE);
    ASSERT_TRUE(driver.mouse(&g, WM_LBUTTONDBLCLK, {40, 20}));
    driver.pumpUntilIdle();
    EXPECT_EQ(g.doubleClicked, std::vector<long>{6});
}

TEST(PictureGrid, CellsWithoutSizeHoldNoPictures) {
    platform::HeadlessDriver driver;
    GridOnScreen screen;
    TestGrid& g = screen.grid;
    g.cellWidth = 0;
    g.cellHeight = 0;
    g.EnableXYShow(FALSE);
    EXPECT_TRUE(g.CalcRect());
    EXPECT_EQ(g.GetHitIndex(40, 20), -1);
    CRect cell;
    EXPECT_FALSE(g.GetPictureBlankRect(cell, 0));
    EXPECT_TRUE(driver.drag(&g, {10, 20}, {{40, 20}}));
    EXPECT_EQ(g.GetCurSelectIndex(), -1);
    platform::gdi::PaintWindow(g.GetSafeHwnd());
}

TEST(PictureGrid, PaintsTheBackgroundTheLinesAndEveryShownCell) {
    GridOnScreen screen;
    TestGrid& g = screen.grid;
    g.SetBackColor(RGB(10, 20, 30));
    g.SetCurSelectIndex(5, FALSE);
    g.drawn.clear();
    ASSERT_TRUE(platform::gdi::PaintWindow(g.GetSafeHwnd()));
    const platform::gdi::PixelView v = platform::gdi::WindowSurface(g.GetSafeHwnd());
    auto at = [&](int x, int y) { return platform::gdi::ColorOf(v.at(x, y)); };
    EXPECT_EQ(at(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(at(119, 59), RGB(10, 20, 30));
    EXPECT_EQ(at(7, 20), RGB(128, 128, 255));   // the first vertical line
    EXPECT_EQ(at(28, 20), RGB(128, 128, 255));  // x = 7 + 21
    EXPECT_EQ(at(40, 13), RGB(128, 128, 255));  // y = 2 + 11
    EXPECT_EQ(at(40, 20), RGB(10, 20, 30));     // inside cell 5
    ASSERT_EQ(g.drawn.size(), 16u);
    EXPECT_EQ(g.drawn[5].first, 5);
    EXPECT_EQ(g.drawn[5].second, 1 + 4);
}

TEST(PictureGrid, EachCellShowsItsPictureOffScreenAndAtOnce) {
    // A 4 x 2 picture whose value range is 0 .. 255: each value shows as the
    // grey of the same level, each pixel 5 x 5 in a 20 x 10 cell.
    constexpr std::uint8_t kLevels[2][4] = {{0, 40, 80, 120}, {160, 200, 230, 255}};
    MatrixHandle m = MatrixAlloc(kMatrixTypeByte, 4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) static_cast<std::uint8_t*>(m[y])[x] = kLevels[y][x];
    CDrawViewObject picture;
    ASSERT_NE(picture.SetImageData(m), 0);
    MatrixFree(m);

    GridOnScreen screen(6);  // pictures 0 to 5; the cells of 6 to 15 are blank
    TestGrid& g = screen.grid;
    g.SetBackColor(RGB(10, 20, 30));
    g.picture = &picture;
    ASSERT_TRUE(platform::gdi::PaintWindow(g.GetSafeHwnd()));
    const platform::gdi::PixelView v = platform::gdi::WindowSurface(g.GetSafeHwnd());
    const CRect cell(29, 14, 49, 24);  // picture 5
    for (int y = cell.top; y < cell.bottom; ++y) {
        for (int x = cell.left; x < cell.right; ++x) {
            const std::uint8_t level = kLevels[(y - cell.top) / 5][(x - cell.left) / 5];
            EXPECT_EQ(platform::gdi::ColorOf(v.at(x, y)), RGB(level, level, level)) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(platform::gdi::ColorOf(v.at(28, 20)), RGB(128, 128, 255));  // the line left of it
    EXPECT_EQ(platform::gdi::ColorOf(v.at(49, 20)), RGB(128, 128, 255));  // and right of it
    EXPECT_EQ(platform::gdi::ColorOf(v.at(8, 3)), RGB(0, 0, 0));          // picture 0, its first pixel
    EXPECT_EQ(platform::gdi::ColorOf(v.at(55, 20)), RGB(10, 20, 30));     // picture 6 is blank
}

TEST(PictureGrid, BackgroundBitmapFromTheResources) {
    constexpr UINT kBackground = 31007;
    const std::uint32_t pixels[6] = {0x00FF0000, 0x0000FF00, 0x000000FF,   // red, green, blue
                                     0x00FFFF00, 0x0000FFFF, 0x00FF00FF};  // yellow, cyan, magenta
    platform::gdi::RegisterBitmapResource(kBackground, 3, 2, pixels);
    GridOnScreen screen;
    TestGrid& g = screen.grid;
    EXPECT_FALSE(g.LoadBackBitmap(kBackground + 1));  // no such bitmap
    ASSERT_TRUE(g.LoadBackBitmap(kBackground));
    EXPECT_FALSE(g.LoadBackBitmap(kBackground + 1));  // the loaded one stays
    g.SetBackColor(RGB(10, 20, 30));                   // the bitmap is painted instead
    ASSERT_TRUE(platform::gdi::PaintWindow(g.GetSafeHwnd()));
    const platform::gdi::PixelView v = platform::gdi::WindowSurface(g.GetSafeHwnd());
    auto at = [&](int x, int y) { return platform::gdi::ColorOf(v.at(x, y)); };
    EXPECT_EQ(at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(at(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(at(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(at(0, 1), RGB(255, 255, 0));
    EXPECT_EQ(at(1, 1), RGB(0, 255, 255));
    EXPECT_EQ(at(2, 1), RGB(255, 0, 255));
    EXPECT_EQ(at(7, 20), RGB(128, 128, 255));  // the lines over it

    // A grid whose window never came still lets go of its bitmap.
    MDibHandle loaded = nullptr;
    {
        TestGrid unshown;
        ASSERT_TRUE(unshown.LoadBackBitmap(kBackground));
        loaded = unshown.backBitmap();
        ASSERT_NE(MDibits(loaded), 0);
    }
    EXPECT_EQ(MDibits(loaded), 0);
}

TEST(PictureGrid, AWindowWithoutAreaPaintsWithoutWritingAnywhere) {
    CWnd top;
    top.CreateEx(0, nullptr, "top", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    TestGrid g;  // its cells lie in (0, 0, 100, 50) whatever the window's size
    g.SetBackColor(RGB(10, 20, 30));
    CRect rect(5, 5, 5, 5);
    ASSERT_TRUE(g.Create(&top, rect, 1000));
    ASSERT_TRUE(platform::gdi::PaintWindow(g.GetSafeHwnd()));
    EXPECT_FALSE(g.drawn.empty());
    EXPECT_EQ(platform::gdi::WindowSurface(g.GetSafeHwnd()).width, 0);
    top.DestroyWindow();
}
