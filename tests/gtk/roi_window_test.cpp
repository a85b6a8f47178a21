// Lunvar's image views under the real mouse (Xvfb): the X server presses,
// drags and releases over a dialog's ROI image view, whose modal tracking
// loop reads the moves through GetMessage while GTK's main loop runs, and
// the screenshot shows the image and the ROI's frame; a bound image view
// that may move follows the mouse inside its dialog.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gtk/gtk_backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_loop.h"
#include "tests/gtk/test_display.h"
#include "tests/gtk/x_pointer.h"
#include "tests/support/hang_limit.h"
#include "widgets/roi_draw_view.h"
#include "widgets/view_wnd.h"

// Last: the X key names are macros.
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
using platform::gtk::RunLoopFor;
using platform::gtk::RunLoopUntil;

constexpr UINT kDialogId = 9311;
constexpr platform::DialogTemplate kDialog = {kDialogId, "ROI", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 160, 100,
                                              "MS Shell Dlg", 8, {}};
constexpr int kViewId = 100;
const CPoint kViewAt{8, 8};
constexpr int kImageWidth = 100;
constexpr int kImageHeight = 50;
constexpr COLORREF kBackground = RGB(193, 210, 240);  // around the image

std::string text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// A dialog holding an ROI view of 160 x 80 pixels with a 100 x 50 image:
// the left half black (0), the right half white (255).
class RoiDialog : public CDialog {
public:
    explicit RoiDialog(int width = kImageWidth)
        : CDialog(kDialogId, nullptr), image(MatrixAlloc(kMatrixTypeByte, width, kImageHeight)) {
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < width; ++x) static_cast<std::uint8_t*>(image[y])[x] = x < width / 2 ? 0 : 255;
    }
    ~RoiDialog() override { MatrixFree(image); }
    CROIDrawView* view = nullptr;
    MatrixHandle image;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        owner.reset(CROIDrawView::CreateObject());
        view = dynamic_cast<CROIDrawView*>(owner.get());
        CCreateContext context;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(kViewAt.x, kViewAt.y, kViewAt.x + 160, kViewAt.y + 80), this, kViewId, &context);
        view->SetImageData(image, TRUE, FALSE);
        view->EnableTracker(TRUE);
        return TRUE;
    }

private:
    std::unique_ptr<CObject> owner;
};

COLORREF PixelAt(GdkPixbuf* shot, CPoint p) {
    const guchar* px = gdk_pixbuf_get_pixels(shot) + p.y * gdk_pixbuf_get_rowstride(shot) +
                       p.x * gdk_pixbuf_get_n_channels(shot);
    return RGB(px[0], px[1], px[2]);
}

std::string colour(COLORREF c) {
    return "RGB(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}

TEST(RoiWindow, ARealDragDrawsTheRoiAndTheWindowShowsItOverTheImage) {
    std::string why;
    if (!gtktest::OpenDrivableDisplay(&why)) GTEST_SKIP() << why;
    platform::gtk::InstallBackend();
    platform::RegisterDialogTemplate(&kDialog);
    RoiDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    ASSERT_NE(dialog.view, nullptr);
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(gtktest::WaitUntilMapped(dialog.m_hWnd));
    RunLoopFor(200ms);

    // The press, two moves and the release, in the view's client coordinates.
    gtktest::XPointer pointer(dialog.m_hWnd, kViewAt);
    pointer.move({10, 10}).press().move({25, 20}).move({40, 30}).release().send();

    const CRect drawn(10, 10, 40, 30);
    CRect roi;
    ASSERT_TRUE(RunLoopUntil([&] { return dialog.view->m_tool.GetTrackerRect(roi) && roi == drawn; }, testsupport::kHangLimit))
        << "the ROI is " << text(roi);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(dialog.view->m_tool.GetDrawShap(), roiShapeReady);
    // The frame has reached the screen (its left edge lay on the black half).
    ASSERT_TRUE(RunLoopUntil(
        [&] { return gtktest::ShownColour(dialog.m_hWnd, CPoint(kViewAt.x + 9, kViewAt.y + 20)) == RGB(255, 255, 255); },
        testsupport::kHangLimit));

    const std::string path = gtktest::OutputFolder() + "/roi_window.png";
    ASSERT_TRUE(platform::gtk::SaveWindowImage(dialog.m_hWnd, path));
    GdkPixbuf* shot = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    ASSERT_NE(shot, nullptr);
    auto at = [&](int vx, int vy) { return PixelAt(shot, CPoint(kViewAt.x + vx, kViewAt.y + vy)); };
    struct Probe {
        CPoint point;  // in the view
        COLORREF expected;
        const char* what;
    };
    const Probe probes[] = {
        {{20, 40}, RGB(0, 0, 0), "the image's black half"},
        {{75, 25}, RGB(255, 255, 255), "the image's white half"},
        {{25, 20}, RGB(0, 0, 0), "the image inside the ROI"},
        {{130, 20}, kBackground, "right of the image"},
        {{40, 65}, kBackground, "below the image"},
        // The frame lies one pixel outside the ROI, in the tracker's white.
        {{9, 20}, RGB(255, 255, 255), "the frame's left edge"},
        {{40, 20}, RGB(255, 255, 255), "the frame's right edge"},
        {{25, 9}, RGB(255, 255, 255), "the frame's top edge"},
        {{25, 30}, RGB(255, 255, 255), "the frame's bottom edge"},
        {{8, 20}, RGB(0, 0, 0), "left of the frame"},
        {{25, 31}, RGB(0, 0, 0), "below the frame"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(colour(at(p.point.x, p.point.y)), colour(p.expected)) << p.what << " at " << p.point.x << ", " << p.point.y;
    g_object_unref(shot);

    // Escape pressed on the keyboard while the ROI is dragged by its middle
    // reaches the tracking loop: the ROI goes back where it was. A move that
    // ends with the release takes it along.
    pointer.move({25, 20}).press().move({35, 25}).typeKey(XK_Escape).move({45, 30}).release().send();
    ASSERT_TRUE(RunLoopUntil([&] { return GetCapture() == nullptr && dialog.view->m_tool.GetDrawShap() == roiShapeReady; }, testsupport::kHangLimit));
    RunLoopFor(100ms);
    ASSERT_TRUE(dialog.view->m_tool.GetTrackerRect(roi));
    EXPECT_EQ(text(roi), text(drawn)) << "after Escape";
    // Pressed farther away than a double click's distance from the last press.
    pointer.move({32, 24}).press().move({42, 29}).release().send();
    const CRect dragged(20, 15, 50, 35);
    EXPECT_TRUE(RunLoopUntil([&] { return dialog.view->m_tool.GetTrackerRect(roi) && roi == dragged; }, testsupport::kHangLimit))
        << "the ROI is " << text(roi);
    dialog.DestroyWindow();
    RunLoopFor(50ms);
}

// The right button pans an image wider than the view; the window shows the
// part of the image the view scrolled to.
TEST(ImageViewWindow, TheRightButtonPansAWideImageAndTheWindowFollows) {
    std::string why;
    if (!gtktest::OpenDrivableDisplay(&why)) GTEST_SKIP() << why;
    platform::gtk::InstallBackend();
    platform::RegisterDialogTemplate(&kDialog);
    RoiDialog dialog(400);  // black up to x 200, white from there
    ASSERT_TRUE(dialog.Create(kDialogId));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(gtktest::WaitUntilMapped(dialog.m_hWnd));
    RunLoopFor(200ms);

    gtktest::XPointer(dialog.m_hWnd, kViewAt).move({155, 40}).press(3).move({80, 40}).move({5, 40}).release(3).send();
    ASSERT_TRUE(RunLoopUntil([&] { return dialog.view->GetScrollPosition() == CPoint(150, 0) && GetCapture() == nullptr; },
                             testsupport::kHangLimit))
        << "scrolled to " << dialog.view->GetScrollPosition().x << ", " << dialog.view->GetScrollPosition().y;
    // The scrolled picture has reached the screen (view x 70 showed black before).
    ASSERT_TRUE(RunLoopUntil(
        [&] { return gtktest::ShownColour(dialog.m_hWnd, CPoint(kViewAt.x + 70, kViewAt.y + 25)) == RGB(255, 255, 255); },
        testsupport::kHangLimit));

    const std::string path = gtktest::OutputFolder() + "/panned_view.png";
    ASSERT_TRUE(platform::gtk::SaveWindowImage(dialog.m_hWnd, path));
    GdkPixbuf* shot = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    ASSERT_NE(shot, nullptr);
    // View x 20 shows image x 170 (black), view x 70 image x 220 (white).
    EXPECT_EQ(colour(PixelAt(shot, CPoint(kViewAt.x + 20, kViewAt.y + 25))), colour(RGB(0, 0, 0)));
    EXPECT_EQ(colour(PixelAt(shot, CPoint(kViewAt.x + 70, kViewAt.y + 25))), colour(RGB(255, 255, 255)));
    g_object_unref(shot);
    dialog.DestroyWindow();
    RunLoopFor(50ms);
}

// A dialog holding a bound image view (no image: all dark grey) that may be
// moved with the mouse.
class MovableViewDialog : public CDialog {
public:
    MovableViewDialog() : CDialog(kDialogId, nullptr) {}
    CViewWnd view;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        CRect rect(20, 20, 80, 60);
        view.Create(this, rect, kViewId, 0);
        view.EnableMouseMove(TRUE);
        return TRUE;
    }
};

TEST(ImageViewWindow, AViewThatMayMoveFollowsTheRealMouseInsideItsDialog) {
    std::string why;
    if (!gtktest::OpenDrivableDisplay(&why)) GTEST_SKIP() << why;
    platform::gtk::InstallBackend();
    platform::RegisterDialogTemplate(&kDialog);
    MovableViewDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(gtktest::WaitUntilMapped(dialog.m_hWnd));
    RunLoopFor(200ms);

    // Pressed 5 pixels into the view, moved by (10, 5), then by (30, 20) in all.
    gtktest::XPointer(dialog.m_hWnd, CPoint(25, 25)).move({0, 0}).press().move({10, 5}).move({30, 20}).release().send();

    auto placed = [&] {
        CRect r;
        dialog.view.GetWindowRect(&r);
        dialog.ScreenToClient(&r);
        return r;
    };
    const CRect moved(50, 40, 110, 80);
    ASSERT_TRUE(RunLoopUntil([&] { return placed() == moved && GetCapture() == nullptr; }, testsupport::kHangLimit))
        << "the view is at " << text(placed());
    // The moved view has reached the screen, and its old place shows the dialog.
    const COLORREF bar = RGB(64, 64, 64);
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return gtktest::ShownColour(dialog.m_hWnd, CPoint(105, 75)) == bar &&
                   gtktest::ShownColour(dialog.m_hWnd, CPoint(25, 25)) != bar;
        },
        testsupport::kHangLimit));

    const std::string path = gtktest::OutputFolder() + "/moved_view.png";
    ASSERT_TRUE(platform::gtk::SaveWindowImage(dialog.m_hWnd, path));
    GdkPixbuf* shot = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(colour(PixelAt(shot, CPoint(55, 45))), colour(bar));    // the view at its new place
    EXPECT_EQ(colour(PixelAt(shot, CPoint(105, 75))), colour(bar));
    EXPECT_NE(colour(PixelAt(shot, CPoint(25, 25))), colour(bar));    // its old place shows the dialog
    g_object_unref(shot);
    dialog.DestroyWindow();
    RunLoopFor(50ms);
}

}  // namespace
