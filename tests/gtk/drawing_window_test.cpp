// Drawing in the real window under Xvfb: a control whose class paints
// itself (WM_PAINT through a paint context) shows its pixels, a colour a
// dialog chooses through WM_CTLCOLOR fills the dialog and its controls, and
// an icon static shows the program icon.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "platform/gdi/surface.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/ui/dialog.h"
#include "tests/gtk/test_display.h"
#include "tests/support/hang_limit.h"

namespace {

using namespace std::chrono_literals;
using platform::gtk::RunLoopFor;
using platform::gtk::RunLoopUntil;

constexpr UINT kDialogId = 9301;
constexpr int kPainted = 2001;
constexpr int kLabel = 2002;
constexpr int kIcon = 2003;
constexpr COLORREF kPaintColour = RGB(200, 30, 60);
constexpr COLORREF kDialogColour = RGB(40, 160, 220);

constexpr platform::ControlTemplate kControls[] = {
    {kPainted, platform::ControlKind::Static, "", WS_VISIBLE, 10, 10, 60, 20},
    {kLabel, platform::ControlKind::Static, "Label", WS_VISIBLE, 10, 40, 60, 10},
    {kIcon, platform::ControlKind::Static, "#128", WS_VISIBLE | SS_ICON, 90, 10, 20, 20},
};
constexpr platform::DialogTemplate kDialog = {kDialogId, "Drawing", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 140, 70,
                                              "MS Shell Dlg", 8, kControls};

// A static that paints itself: a filled frame and a cross of its own.
class PaintedStatic : public CWnd {
public:
    int paints = 0;

protected:
    afx_msg void OnPaint() {
        ++paints;
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, kPaintColour);
        CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(0, 0);
        dc.LineTo(r.right, r.bottom);
        dc.SelectObject(old);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedStatic, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// The dialog chooses its colour for itself and the label.
class ColouredDialog : public CDialog {
public:
    ColouredDialog() : CDialog(kDialogId, nullptr) {}
    PaintedStatic painted;
    CBrush brush{kDialogColour};

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        painted.SubclassDlgItem(kPainted, this);
        return TRUE;
    }
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type) {
        if (type == CTLCOLOR_DLG || (window && window->GetDlgCtrlID() == kLabel)) {
            if (dc) dc->SetTextColor(RGB(255, 255, 255));
            return brush.GetSafeHandle();
        }
        return CDialog::OnCtlColor(dc, window, type);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColouredDialog, CDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

COLORREF PixelAt(GdkPixbuf* shot, int x, int y) {
    const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
    return RGB(p[0], p[1], p[2]);
}

CRect RectOf(CWnd* dialog, int id) {
    CRect r;
    dialog->GetDlgItem(id)->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    return r;
}

TEST(DrawingWindow, PaintedControlsColoursAndTheIconReachTheScreen) {
    std::string why;
    if (!gtktest::OpenTestDisplay(&why)) GTEST_SKIP() << why;
    platform::gtk::InstallBackend();
    resources::RegisterResources();
    platform::RegisterDialogTemplate(&kDialog);
    ColouredDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            auto* w = static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(dialog.m_hWnd));
            return w && gtk_widget_get_mapped(w) && dialog.painted.paints > 0;
        },
        testsupport::kHangLimit));
    RunLoopFor(200ms);

    const std::string path = gtktest::OutputFolder() + "/drawing_window.png";
    ASSERT_TRUE(platform::gtk::SaveWindowImage(dialog.m_hWnd, path));
    GdkPixbuf* shot = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    ASSERT_NE(shot, nullptr);

    // The painted control: its fill, and its white diagonal from the top-left corner.
    const CRect painted = RectOf(&dialog, kPainted);
    EXPECT_EQ(PixelAt(shot, painted.left + painted.Width() - 3, painted.top + 2), kPaintColour);
    EXPECT_EQ(PixelAt(shot, painted.left, painted.top), RGB(255, 255, 255));
    // The dialog's own colour, outside every control.
    EXPECT_EQ(PixelAt(shot, painted.left, painted.bottom + 3), kDialogColour);
    EXPECT_EQ(PixelAt(shot, 2, 2), kDialogColour);
    // The icon static shows the program icon: its middle pixel is the icon's.
    int width = 0, height = 0;
    const std::uint32_t* argb = nullptr;
    ASSERT_TRUE(platform::gdi::FindIconResource(resources::IDR_MAINFRAME, &width, &height, &argb));
    const CRect icon = RectOf(&dialog, kIcon);
    const std::uint32_t middle = argb[(height / 2) * width + width / 2];
    EXPECT_EQ(PixelAt(shot, icon.left + width / 2, icon.top + height / 2),
              RGB((middle >> 16) & 0xFF, (middle >> 8) & 0xFF, middle & 0xFF));
    g_object_unref(shot);

    // Invalidating the control paints it again.
    const int before = dialog.painted.paints;
    dialog.painted.Invalidate();
    EXPECT_TRUE(RunLoopUntil([&] { return dialog.painted.paints > before; }, testsupport::kHangLimit));
    dialog.DestroyWindow();
    RunLoopFor(50ms);
}

}  // namespace
