// The ROI image view and its mouse tool, driven as a person would: presses,
// drags and keys go through the platform's input entry points into the
// view's modal loops.
#include "widgets/roi_draw_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/surface.h"
#include "platform/ui/driver.h"
#include "platform/ui/input.h"
#include "platform/ui/message_loop.h"


namespace {

// Rectangles compare as their text, so that a failure shows the values.
std::string text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

constexpr COLORREF kBackground = RGB(193, 210, 240);

// A caller's 8-bit matrix with a ramp of values; freed by the test.
struct Picture {
    MatrixHandle m;
    Picture(int width, int height) : m(MatrixAlloc(kMatrixTypeByte, width, height)) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) static_cast<std::uint8_t*>(m[y])[x] = static_cast<std::uint8_t>((x + y) % 256);
    }
    ~Picture() { MatrixFree(m); }
};

// A 4 x 3 image of twelve grey levels. Its value range is 0 .. 255, so each
// value shows as the grey of the same level.
constexpr std::uint8_t kLevels[3][4] = {{0, 23, 46, 69}, {92, 115, 138, 161}, {184, 207, 230, 255}};
struct Levels {
    MatrixHandle m;
    Levels() : m(MatrixAlloc(kMatrixTypeByte, 4, 3)) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) static_cast<std::uint8_t*>(m[y])[x] = kLevels[y][x];
    }
    ~Levels() { MatrixFree(m); }
};

// A shown top-level window holding one ROI view of the given client size.
struct ViewOnScreen {
    CWnd host;
    CROIDrawView* view = nullptr;
    std::unique_ptr<CObject> owner;

    ViewOnScreen(int width, int height) {
        host.CreateEx(0, nullptr, "host", WS_VISIBLE, CRect(0, 0, width + 20, height + 20), nullptr, 0);
        owner.reset(CROIDrawView::CreateObject());
        view = dynamic_cast<CROIDrawView*>(owner.get());
        CCreateContext context;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &host, 100, &context);
    }
    ~ViewOnScreen() { host.DestroyWindow(); }

    CRect roi() {
        CRect r;
        view->GetROIRect(&r);
        return r;
    }
    COLORREF pixel(int x, int y) {
        platform::gdi::PixelView v = platform::gdi::WindowSurface(view->GetSafeHwnd());
        return platform::gdi::ColorOf(v.at(x, y));
    }
};

}  // namespace

TEST(RoiTool, RubberBandBecomesTheRoiOnlyWhenWiderAndHigherThanThreePixels) {
    platform::HeadlessDriver driver;
    struct Case {
        CPoint from;
        CPoint to;
        CRect roi;
    };
    const Case cases[] = {
        {{10, 10}, {14, 14}, {10, 10, 14, 14}},   // 4 x 4: the ROI
        {{10, 10}, {13, 20}, {0, 0, 100, 50}},    // 3 wide: none (the whole image)
        {{10, 10}, {20, 13}, {0, 0, 100, 50}},    // 3 high: none
        {{30, 30}, {20, 22}, {20, 22, 30, 30}},   // pulled up and to the left
        {{90, 40}, {150, 90}, {90, 40, 100, 50}}, // clamped to the image
    };
    for (const Case& c : cases) {
        ViewOnScreen screen(300, 200);
        Picture picture(100, 50);
        ASSERT_TRUE(screen.view->SetImageData(picture.m, FALSE, FALSE));
        ASSERT_TRUE(screen.view->EnableTracker(TRUE));
        ASSERT_TRUE(driver.drag(screen.view, c.from, {c.to}));
        EXPECT_EQ(text(screen.roi()), text(c.roi)) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
        EXPECT_EQ(screen.view->m_tool.GetDrawShap(), roiShapeReady);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST(RoiTool, ClickWithoutMovingOffTheRoiRemovesIt) {
    platform::HeadlessDriver driver;
    ViewOnScreen screen(300, 200);
    Picture picture(100, 50);
    ASSERT_TRUE(screen.view->SetImageData(picture.m, FALSE, FALSE));
    ASSERT_TRUE(screen.view->EnableTracker(TRUE));
    ASSERT_TRUE(driver.drag(screen.view, {10, 10}, {{40, 30}}));
    ASSERT_EQ(screen.roi(), CRect(10, 10, 40, 30));
    ASSERT_TRUE(driver.drag(screen.view, {70, 40}, {}));
    EXPECT_EQ(screen.roi(), CRect(0, 0, 100, 50));
    CRect none;
    EXPECT_FALSE(screen.view->m_tool.GetTrackerRect(none));
}

TEST(RoiTool, DraggingTheRoiMovesItAndTheImageBorderNarrowsIt) {
    platform::HeadlessDriver driver;
    ViewOnScreen screen(300, 200);
    Picture picture(100, 50);
    ASSERT_TRUE(screen.view->SetImageData(picture.m, FALSE, FALSE));
    ASSERT_TRUE(screen.view->EnableTracker(TRUE));
    ASSERT_TRUE(driver.drag(screen.view, {10, 10}, {{40, 30}}));
    ASSERT_TRUE(driver.drag(screen.view, {20, 20}, {{25, 22}}));
    EXPECT_EQ(screen.roi(), CRect(15, 12, 45, 32));
    // Pushed 10 pixels past the left border: left stops at 0, right does not follow.
    ASSERT_TRUE(driver.drag(screen.view, {25, 20}, {{0, 20}}));
    EXPECT_EQ(screen.roi(), CRect(0, 12, 20, 32));
    // A press on the lower-right corner resizes.
    ASSERT_TRUE(driver.drag(screen.view, {20, 32}, {{60, 40}}));
    EXPECT_EQ(screen.roi(), CRect(0, 12, 60, 40));
}

TEST(RoiTool, EscapeOrTheRightButtonDuringADragRestoresTheRoi) {
    for (bool escape : {true, false}) {
        platform::HeadlessDriver driver;
        ViewOnScreen screen(300, 200);
        Picture picture(100, 50);
        ASSERT_TRUE(screen.view->SetImageData(picture.m, FALSE, FALSE));
        ASSERT_TRUE(screen.view->EnableTracker(TRUE));
        ASSERT_TRUE(driver.drag(screen.view, {10, 10}, {{40, 30}}));
        ASSERT_TRUE(driver.mouse(screen.view, WM_LBUTTONDOWN, {20, 20}, MK_LBUTTON));
        ASSERT_TRUE(driver.mouse(screen.view, WM_MOUSEMOVE, {30, 25}, MK_LBUTTON));
        platform::PostMessageTo(screen.view->GetSafeHwnd(), WM_KEYDOWN, 'A', 0);  // other keys are dropped
        ASSERT_TRUE(driver.mouse(screen.view, WM_MOUSEMOVE, {32, 26}, MK_LBUTTON));
        if (escape) platform::PostMessageTo(screen.view->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        else ASSERT_TRUE(driver.mouse(screen.view, WM_RBUTTONDOWN, {32, 26}, MK_LBUTTON | MK_RBUTTON));
        ASSERT_TRUE(driver.mouse(screen.view, WM_LBUTTONUP, {32, 26}));
        driver.pumpUntilIdle();
        EXPECT_EQ(screen.roi(), CRect(10, 10, 40, 30)) << (escape ? "Escape" : "right button");
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST(RoiTool, APressOutsideTheWorkingAreaPutsTheOldRoiBack) {
    platform::HeadlessDriver driver;
    ViewOnScreen screen(300, 200);
    Picture picture(100, 50);
    ASSERT_TRUE(screen.view->SetImageData(picture.m, FALSE, FALSE));
    ASSERT_TRUE(screen.view->EnableTracker(TRUE));
    ASSERT_TRUE(driver.drag(screen.view, {10, 10}, {{40, 30}}));
    // More than 3 pixels right of and below the image's lower-right corner.
    ASSERT_TRUE(driver.drag(screen.view, {150, 80}, {{160, 90}}));
    EXPECT_EQ(screen.roi(), CRect(10, 10, 40, 30));
}

TEST(RoiTool, ObjectAtIgnoresHandlesAndSetTrackerRectInvalidatesOnlyTheNewArea) {
    platform::HeadlessDriver driver;
    ViewOnScreen screen(300, 200);
    Picture picture(100, 50);
    ASSERT_TRUE(screen.view->SetImageData(picture.m, FALSE, FALSE));
    CROIDrawTool& tool = screen.view->m_tool;
    EXPECT_FALSE(tool.SetTrackerRect(CRect(1, 1, 5, 5)));  // no ROI
    CROIDrawObj extra;
    extra.SetTrueRect(CRect(50, 10, 80, 40));
    extra.m_nStyle = CROIDrawObj::solidLine | CROIDrawObj::resizeOutside;
    extra.m_nHandleSize = 4;
    ASSERT_TRUE(tool.Add(&extra));
    EXPECT_FALSE(tool.Add(&extra));
    EXPECT_EQ(tool.ObjectAt(CPoint(65, 25)), &extra);
    EXPECT_EQ(tool.ObjectAt(CPoint(46, 6)), nullptr);  // its top-left handle
    ASSERT_TRUE(tool.Remove(&extra));
    EXPECT_FALSE(tool.Remove(&extra));

    ASSERT_TRUE(screen.view->EnableTracker(TRUE));
    ASSERT_TRUE(driver.drag(screen.view, {10, 10}, {{40, 30}}));
    screen.view->ValidateRect(nullptr);
    EXPECT_FALSE(screen.view->SetROIRect(CRect(10, 10, 40, 30)));  // its own place and size
    CRect dirty;
    EXPECT_FALSE(screen.view->GetUpdateRect(&dirty));
    ASSERT_TRUE(tool.SetTrackerRect(CRect(60, 5, 90, 45)));
    ASSERT_TRUE(screen.view->GetUpdateRect(&dirty));
    // The new rectangle grown by one for the outline, then 4 pixels left and
    // below and 5 above and right.
    EXPECT_EQ(text(dirty), text(CRect(55, -1, 96, 50)));
}

TEST(RoiView, EnableTrackerNeedsAnImageAndItsOffRemovesTheRoi) {
    platform::HeadlessDriver driver;
    ViewOnScreen screen(300, 200);
    EXPECT_FALSE(screen.view->EnableTracker(TRUE));
    EXPECT_EQ(screen.view->m_tool.GetDrawShap(), roiShapeOff);
    CRect r;
    EXPECT_FALSE(screen.view->GetROIRect(&r));
    EXPECT_FALSE(screen.view->GetROIRect(nullptr));
    Picture picture(100, 50);
    ASSERT_TRUE(screen.view->SetImageData(picture.m, FALSE, FALSE));
    ASSERT_TRUE(screen.view->EnableTracker(TRUE));
    ASSERT_TRUE(driver.drag(screen.view, {10, 10}, {{40, 30}}));
    EXPECT_FALSE(screen.view->EnableTracker(FALSE));
    EXPECT_EQ(screen.roi(), CRect(0, 0, 100, 50));
    // Off: a drag makes nothing.
    ASSERT_TRUE(driver.drag(screen.view, {10, 10}, {{40, 30}}));
    EXPECT_EQ(screen.roi(), CRect(0, 0, 100, 50));
}

TEST(RoiView, ZoomIsCutToThreeDecimalsAndNeverZero) {
    ViewOnScreen screen(800, 600);
    CROIDrawView& view = *screen.view;
    EXPECT_EQ(view.GetScale(), 1.0f);
    EXPECT_EQ(view.SetScale(0.0f, FALSE), 1.0f);
    EXPECT_EQ(view.SetScale(1.23456f, FALSE), 1.234f);
    // Below 0.001 the zoom would be 0 and every mapping a division by zero: refused.
    EXPECT_EQ(view.SetScale(0.0005f, FALSE), 1.234f);
    EXPECT_EQ(view.SetScale(0.001f, FALSE), 0.001f);
    EXPECT_EQ(view.AutoScale(FALSE), 1.0f);  // no image
    Picture picture(1024, 768);
    ASSERT_TRUE(view.SetImageData(picture.m, FALSE, TRUE));
    EXPECT_EQ(view.GetScale(), 0.781f);
    EXPECT_EQ(view.GetTotalSize(), CSize(799, 599));
}

TEST(RoiView, ClientAndImagePixelsAtZoomTwoAndScrolled) {
    ViewOnScreen screen(100, 80);
    CROIDrawView& view = *screen.view;
    Picture picture(100, 50);
    ASSERT_TRUE(view.SetImageData(picture.m, FALSE, FALSE));
    view.SetScale(2.0f, FALSE);
    EXPECT_EQ(view.GetTotalSize(), CSize(200, 100));
    CPoint p(21, 9);
    view.ClientToDoc(p);
    EXPECT_EQ(p, CPoint(10, 4));
    view.ScrollToPosition(CPoint(500, 10));  // kept within the range
    EXPECT_EQ(view.GetScrollPosition(), CPoint(100, 10));
    p = CPoint(21, 9);
    view.ClientToDoc(p);
    EXPECT_EQ(p, CPoint(60, 9));
    CRect r(60, 9, 10, 4);
    view.DocToClient(r);
    EXPECT_EQ(r, CRect(-80, -2, 20, 8));  // normalised
}

TEST(RoiView, RightButtonPansOnlyAnImageLargerThanTheWindow) {
    platform::HeadlessDriver driver;
    ViewOnScreen screen(100, 80);
    CROIDrawView& view = *screen.view;
    Picture picture(100, 50);
    ASSERT_TRUE(view.SetImageData(picture.m, FALSE, FALSE));
    ASSERT_TRUE(driver.drag(&view, {50, 40}, {{20, 10}}, true));
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 0));  // it fits
    view.SetScale(2.0f, FALSE);                        // 200 x 100 in 100 x 80
    ASSERT_TRUE(driver.mouse(&view, WM_RBUTTONDOWN, {50, 40}, MK_RBUTTON));
    ASSERT_TRUE(driver.mouse(&view, WM_MOUSEMOVE, {20, 30}, MK_RBUTTON));
    platform::PostMessageTo(view.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);  // ignored
    ASSERT_TRUE(driver.mouse(&view, WM_MOUSEMOVE, {10, 25}, MK_RBUTTON));
    platform::PostMessageTo(view.GetSafeHwnd(), WM_KEYDOWN, 'A', 0);  // ends it
    ASSERT_TRUE(driver.mouse(&view, WM_MOUSEMOVE, {0, 0}, MK_RBUTTON));
    driver.pumpUntilIdle();
    EXPECT_EQ(view.GetScrollPosition(), CPoint(40, 15));
    EXPECT_EQ(GetCapture(), nullptr);

    ViewOnScreen wide(100, 80);
    Picture widePicture(300, 40);  // wider, not taller
    ASSERT_TRUE(wide.view->SetImageData(widePicture.m, FALSE, FALSE));
    ASSERT_TRUE(driver.drag(wide.view, {50, 40}, {{20, 10}}, true));
    EXPECT_EQ(wide.view->GetScrollPosition(), CPoint(30, 0));
}

TEST(RoiView, PaintsTheBackgroundAroundTheWholeImage) {
    ViewOnScreen empty(300, 200);
    platform::gdi::PaintWindow(empty.view->GetSafeHwnd());
    EXPECT_EQ(empty.pixel(0, 0), kBackground);  // no image: all background
    EXPECT_EQ(empty.pixel(299, 199), kBackground);

    ViewOnScreen screen(300, 200);
    CROIDrawView& view = *screen.view;
    Picture picture(100, 50);
    ASSERT_TRUE(view.SetImageData(picture.m, FALSE, FALSE));
    platform::gdi::PaintWindow(view.GetSafeHwnd());
    EXPECT_EQ(screen.pixel(100, 0), kBackground);
    EXPECT_EQ(screen.pixel(0, 50), kBackground);
    EXPECT_EQ(screen.pixel(299, 199), kBackground);
    // The image's last column and row are the image's, not the background.
    EXPECT_NE(screen.pixel(99, 0), kBackground);
    EXPECT_NE(screen.pixel(0, 49), kBackground);
    EXPECT_NE(screen.pixel(99, 49), kBackground);
}

TEST(RoiView, PaintsEveryImagePixelWhereItBelongsAtItsZoomAndScrollPosition) {
    struct Case {
        float zoom;
        int shown;      // window pixels across and down per image pixel
        CPoint scroll;  // asked for, and kept (within the range)
        int width, height;
    };
    const Case cases[] = {
        {1.0f, 1, {0, 0}, 7, 5},  // the image and the background right of and below it
        {2.0f, 2, {0, 0}, 11, 8},
        {2.0f, 2, {3, 0}, 5, 8},    // 8 x 6 scrolled by 3 in a window 5 wide
        {0.001f, 1, {0, 0}, 7, 5},  // too small to be seen: shown at its own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", scrolled " << c.scroll.x << "," << c.scroll.y);
        ViewOnScreen screen(c.width, c.height);
        Levels image;
        ASSERT_TRUE(screen.view->SetImageData(image.m, FALSE, FALSE));
        ASSERT_EQ(screen.view->SetScale(c.zoom, FALSE), c.zoom);
        screen.view->ScrollToPosition(c.scroll);
        ASSERT_EQ(screen.view->GetScrollPosition(), c.scroll);
        ASSERT_TRUE(platform::gdi::PaintWindow(screen.view->GetSafeHwnd()));
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int column = (x + c.scroll.x) / c.shown;
                const int row = (y + c.scroll.y) / c.shown;
                const COLORREF expected = column < 4 && row < 3
                                              ? RGB(kLevels[row][column], kLevels[row][column], kLevels[row][column])
                                              : kBackground;
                EXPECT_EQ(screen.pixel(x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}
