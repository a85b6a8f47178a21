// The bound image view: the letter-box rectangle, the bars around it, the
// binding to a control.
#include "widgets/view_wnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/gdi/surface.h"
#include "platform/ui/driver.h"
#include "platform/ui/message_loop.h"

namespace {

// Gives the edges as "(left, top, right, bottom)", so a failed comparison prints all four numbers.
std::string text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// No value in kLevels is 64, so a bar pixel can't pass for a pixel of the Levels image.
constexpr COLORREF kBar = RGB(64, 64, 64);

// Owns its matrix from construction to destruction. Each row holds the ramp 0, 2, 4 and so on; the
// cast to a byte wraps it, so column 128 starts again at 0.
struct Picture {
    MatrixHandle m;
    Picture(int width, int height) : m(MatrixAlloc(kMatrixTypeByte, width, height)) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) static_cast<std::uint8_t*>(m[y])[x] = static_cast<std::uint8_t>(x * 2);
    }
    ~Picture() { MatrixFree(m); }
};

// A 4 x 3 image of twelve grey levels. Its value range is 0 .. 255, so each
// value shows as the grey of the same level.
constexpr std::uint8_t kLevels[3][4] = {{0, 23, 46, 69}, {92, 115, 138, 161}, {184, 207, 230, 255}};
// The twelve levels all differ, so a pixel drawn from the wrong row or column shows up as a wrong
// colour.
struct Levels {
    MatrixHandle m;
    Levels() : m(MatrixAlloc(kMatrixTypeByte, 4, 3)) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) static_cast<std::uint8_t*>(m[y])[x] = kLevels[y][x];
    }
    ~Levels() { MatrixFree(m); }
};

// The host is 20 pixels larger each way than the view asked for. Destroying the host takes the
// child window with it, and this happens in the destructor body, before the two window objects
// themselves are destroyed.
struct ViewOnScreen {
    CWnd host;
    CViewWnd view;
    ViewOnScreen(int width, int height) {
        host.CreateEx(0, nullptr, "host", WS_VISIBLE, CRect(0, 0, width + 20, height + 20), nullptr, 0);
        CRect rect(0, 0, width, height);
        view.Create(&host, rect, 1200, 0);
    }
    ~ViewOnScreen() { host.DestroyWindow(); }
    // Reads what is already on the window's surface and paints nothing, so a test calls
    // PaintWindow first.
    COLORREF pixel(int x, int y) {
        return platform::gdi::ColorOf(platform::gdi::WindowSurface(view.GetSafeHwnd()).at(x, y));
    }
};

}  // namespace

TEST(ViewWnd, LetterBoxKeepsTheImageShapeCentred) {
    struct Case {
        int imageWidth, imageHeight, windowWidth, windowHeight;
        CRect view;
    };
    // The smaller of the two side ratios sets the size and the rest is halved. 200 x 100 in 400 x
    // 400 has ratios 2 and 4: it becomes 400 x 200, and the 200 rows left over put the top at 100.
    const Case cases[] = {
        {200, 100, 400, 400, {0, 100, 400, 300}},
        {100, 100, 300, 100, {100, 0, 200, 100}},
        {100, 50, 300, 150, {0, 0, 300, 150}},  // the same shape
    };
    for (const Case& c : cases) {
        ViewOnScreen screen(c.windowWidth, c.windowHeight);
        Picture picture(c.imageWidth, c.imageHeight);
        CRect untouched(1, 2, 3, 4);
        // Without an image the call returns 0 and must leave the caller's rectangle alone; the
        // values 1 to 4 would betray a write.
        EXPECT_EQ(screen.view.GetViewRect(untouched), 0);
        EXPECT_EQ(text(untouched), text(CRect(1, 2, 3, 4)));
        ASSERT_TRUE(screen.view.SetImageData(picture.m, TRUE));
        CRect r;
        EXPECT_NE(screen.view.GetViewRect(r), 0);
        EXPECT_EQ(text(r), text(c.view));
    }
}

// Without an image the whole window counts as bar, up to its last pixel.
TEST(ViewWnd, PaintsDarkGreyBarsBesideTheImage) {
    ViewOnScreen empty(40, 40);
    ASSERT_TRUE(platform::gdi::PaintWindow(empty.view.GetSafeHwnd()));
    EXPECT_EQ(empty.pixel(0, 0), kBar);
    EXPECT_EQ(empty.pixel(39, 39), kBar);

    ViewOnScreen screen(400, 400);
    Picture picture(200, 100);
    ASSERT_TRUE(screen.view.SetImageData(picture.m, FALSE));
    ASSERT_TRUE(platform::gdi::PaintWindow(screen.view.GetSafeHwnd()));
    // At twice its size the image fills rows 100 to 299, so the bars end at row 99 and start again
    // at row 300. The points tested include both of these border rows.
    EXPECT_EQ(screen.pixel(0, 0), kBar);
    EXPECT_EQ(screen.pixel(399, 99), kBar);
    EXPECT_EQ(screen.pixel(0, 300), kBar);
    EXPECT_EQ(screen.pixel(399, 399), kBar);
}

TEST(ViewWnd, BindsToAControlAndLetsGoOfIt) {
    ViewOnScreen screen(40, 40);
    CWnd control;
    // Created without SS_NOTIFY, so the style found after binding must have been added by the
    // binding.
    control.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(50, 5, 90, 45), &screen.host, 1300);
    HWND hwnd = control.Detach();  // a control of the dialog, bound to no object
    CViewWnd bound;
    ASSERT_TRUE(bound.BindWithControl(CWnd::FromHandle(hwnd)));
    EXPECT_EQ(bound.GetSafeHwnd(), hwnd);
    // The handle now leads back to the bound object itself, not to a temporary wrapper.
    EXPECT_EQ(CWnd::FromHandle(hwnd), &bound);
    EXPECT_TRUE(bound.GetStyle() & SS_NOTIFY);
    CRect rect;
    bound.GetWindowRect(&rect);
    screen.host.ScreenToClient(&rect);
    EXPECT_EQ(text(rect), text(CRect(50, 5, 90, 45)));
    // A null target returns false but still releases the control bound before. The cast picks the
    // overload, since a bare nullptr would fit both the handle and the pointer version.
    EXPECT_FALSE(bound.BindWithControl(static_cast<HWND>(nullptr)));
    EXPECT_EQ(bound.GetSafeHwnd(), nullptr);
    EXPECT_NE(CWnd::FromHandle(hwnd), &bound);
    EXPECT_FALSE(bound.BindWithControl(static_cast<CWnd*>(nullptr)));
}

// Needs no window. EnableMouseMove returns the value just set, not the former one: the second call
// would otherwise give TRUE.
TEST(ViewWnd, RunTimeClassAndMouseMoveFlag) {
    CViewWnd view;
    EXPECT_STREQ(view.GetRuntimeClass()->m_lpszClassName, "CViewWnd");
    EXPECT_TRUE(view.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_EQ(view.EnableMouseMove(TRUE), TRUE);
    EXPECT_EQ(view.EnableMouseMove(FALSE), FALSE);
}

TEST(ViewWnd, ShowsItsImageStretchedOverTheLetterBox) {
    struct Case {
        int width, height;
        CRect view;  // the letter box: 10 x 10 window pixels per image pixel
    };
    const Case cases[] = {
        {40, 40, {0, 5, 40, 35}},  // wider than high: bars above and below
        {60, 30, {10, 0, 50, 30}}, // bars left and right
        {0, 0, {0, 0, 0, 0}},      // no area: nothing to paint
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ViewOnScreen screen(c.width, c.height);
        Levels image;
        ASSERT_TRUE(screen.view.SetImageData(image.m, FALSE));
        CRect view;
        // Nonzero means that an image is set, even when the window, and so the rectangle, is
        // empty.
        ASSERT_NE(screen.view.GetViewRect(view), 0);
        EXPECT_EQ(text(view), text(c.view));
        ASSERT_TRUE(platform::gdi::PaintWindow(screen.view.GetSafeHwnd()));
        // 40 / 4 gives 10. For the empty window it is 0, but then the loops below never run and
        // nothing is divided by it.
        const int cell = c.view.Width() / 4;  // pixels per image pixel, the same down
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                COLORREF expected = kBar;
                if (c.view.PtInRect(CPoint(x, y))) {
                    // Window pixel (15, 27) in the first case lies in row (27 - 5) / 10 = 2 and
                    // column 15 / 10 = 1, so level 207 is expected.
                    const std::uint8_t level = kLevels[(y - c.view.top) / cell][(x - c.view.left) / cell];
                    expected = RGB(level, level, level);
                }
                EXPECT_EQ(screen.pixel(x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

// With the mouse-move flag a press lets the window follow the mouse inside
// its parent until the button is released; Escape or the right button put
// it back; without the flag a press does nothing.
TEST(ViewWnd, APressMovesTheWindowWithTheMouseOnlyWhenAllowed) {
    enum class End { Release, Escape, RightButton };
    struct Case {
        BOOL mayMove;
        End end;
        CRect after;
    };
    // The window moves by the last mouse point less the press point: (25, 20) - (5, 5) = (20, 15),
    // which takes (10, 10) to (30, 25) with the size kept. The step through (15, 10) must not be
    // added on top.
    const Case cases[] = {
        {TRUE, End::Release, {30, 25, 70, 55}},
        {TRUE, End::Escape, {10, 10, 50, 40}},
        {TRUE, End::RightButton, {10, 10, 50, 40}},
        {FALSE, End::Release, {10, 10, 50, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "may move " << c.mayMove << ", end " << static_cast<int>(c.end));
        platform::HeadlessDriver driver;
        CWnd host;
        host.CreateEx(0, nullptr, "host", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0);
        CViewWnd view;
        CRect rect(10, 10, 50, 40);
        ASSERT_TRUE(view.Create(&host, rect, 1200, 0));
        view.EnableMouseMove(c.mayMove);
        ASSERT_TRUE(driver.mouse(&view, WM_LBUTTONDOWN, {5, 5}, MK_LBUTTON));
        ASSERT_TRUE(driver.mouse(&view, WM_MOUSEMOVE, {15, 10}, MK_LBUTTON));
        ASSERT_TRUE(driver.mouse(&view, WM_MOUSEMOVE, {25, 20}, MK_LBUTTON));
        // The cancel has to come before the button release, which would otherwise end the move at
        // the new place.
        if (c.end == End::Escape) platform::PostMessageTo(view.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        if (c.end == End::RightButton) {
            ASSERT_TRUE(driver.mouse(&view, WM_RBUTTONDOWN, {25, 20}, MK_LBUTTON | MK_RBUTTON));
        }
        ASSERT_TRUE(driver.mouse(&view, WM_LBUTTONUP, {25, 20}));
        driver.pumpUntilIdle();
        CRect now;
        view.GetWindowRect(&now);
        // GetWindowRect answers in screen coordinates, while the expected rectangles are relative
        // to the parent.
        host.ScreenToClient(&now);
        EXPECT_EQ(text(now), text(c.after));
        // However the press ends, the mouse must not stay captured.
        EXPECT_EQ(GetCapture(), nullptr);
        host.DestroyWindow();
    }
}
