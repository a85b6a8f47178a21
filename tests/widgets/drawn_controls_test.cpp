// The drawn controls of Lunvar: the gradient progress bar, the self-painting
// static text, the list with its minimum column width and the button tip.
// Each control is a window of the model; painting goes to the window's
// surface of the drawing layer, which the tests read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/ui/input.h"
#include "platform/ui/window_model.h"
#include "widgets/ex_controls.h"
#include "widgets/gradient_progress_ctrl.h"

using namespace platform;

namespace {

constexpr COLORREF kFace = RGB(240, 240, 240);  // the button-face colour
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A top-level window of the model, gone at the end of the scope (declare it
// before the object bound to it).
class TestWindow {
public:
    TestWindow(ControlKind kind, CRect rect, DWORD style = WS_VISIBLE) {
        hwnd = CreateWindowState(kind, 1, nullptr, [&](WindowState& s) {
            s.rect = rect;
            s.style = style;
            s.visible = true;
        });
    }
    ~TestWindow() {
        gdi::DropWindowSurface(hwnd);
        if (IsLiveWindow(hwnd)) DestroyWindowState(hwnd, false);
    }
    // Paints the window and reads its surface.
    std::vector<COLORREF> paint(int& width, int& height) const {
        EXPECT_TRUE(gdi::PaintWindow(hwnd));
        gdi::PixelView view = gdi::WindowSurface(hwnd);
        width = view.width;
        height = view.height;
        std::vector<COLORREF> out;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) out.push_back(gdi::ColorOf(view.at(x, y)));
        return out;
    }
    HWND hwnd;
};

struct Picture {
    std::vector<COLORREF> pixels;
    int width = 0, height = 0;
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    int count(COLORREF c) const {
        int n = 0;
        for (COLORREF p : pixels) n += p == c;
        return n;
    }
};

Picture Paint(const TestWindow& window) {
    Picture p;
    p.pixels = window.paint(p.width, p.height);
    return p;
}

// ---- CGradientProgressCtrl ----

TEST(GradientProgressTest, TextOfTheBar) {
    struct Case {
        const char* text;
        int lower, upper, pos;
        BOOL showPercent;
        const char* line;
    };
    const Case cases[] = {
        {"Load", 0, 100, 37, TRUE, "Load  37 %"},
        {"", 0, 100, 100, TRUE, " 100 %"},
        {"Load", 10, 110, 60, TRUE, "Load  50 %"},
        {"Extracting", 0, 3, 1, TRUE, "Extracting  33 %"},
        {"Load", 0, 100, 37, FALSE, "Load"},
        {"", 0, 100, 37, FALSE, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CGradientProgressCtrl::ProgressText(c.text, c.lower, c.upper, c.pos, c.showPercent)),
                  c.line);
}

// A bar 255 pixels long with the default colours (red to blue) has 255
// bands of one pixel: band i is RGB(255 - i, 0, i).
TEST(GradientProgressTest, FilledPartAndBackgroundAtZeroThirtySevenAndHundredPercent) {
    struct Case {
        int lower, upper, pos;
        int lastBand;  // the last column of the bar, -1: only the background
    };
    const Case cases[] = {
        {0, 100, 0, -1},     // at the lower bound: only the background
        {0, 100, 37, 94},    // 0.37 x 255 = 94.35: the band holding 94 is shown whole
        {0, 100, 100, 254},  // the whole bar
        {10, 110, 60, 127},  // half of 255, truncated
        {0, 100, 101, -1},   // above the upper bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " at " << c.pos);
        TestWindow window(ControlKind::ProgressBar, CRect(0, 0, 255, 20));
        CGradientProgressCtrl bar;
        ASSERT_TRUE(bar.Attach(window.hwnd));
        bar.SetRange(c.lower, c.upper);
        bar.SetPos(c.pos, "");
        bar.ShowPercent(FALSE);
        Picture p = Paint(window);
        ASSERT_EQ(p.width, 255);
        for (int x : {0, 47, 94, 95, 127, 128, 254}) {
            COLORREF expected = x <= c.lastBand ? RGB(255 - x, 0, x) : kFace;
            EXPECT_EQ(p.at(x, 0), expected) << "column " << x;
            EXPECT_EQ(p.at(x, 19), expected) << "column " << x;
        }
        EXPECT_EQ(p.count(kWhite), 0) << "no text without a text and a percentage";
    }
}

TEST(GradientProgressTest, PercentTextIsDrawnOverTheBar) {
    TestWindow window(ControlKind::ProgressBar, CRect(0, 0, 255, 20));
    CGradientProgressCtrl bar;
    ASSERT_TRUE(bar.Attach(window.hwnd));
    bar.SetPos(37, "Load");
    Picture p = Paint(window);
    ASSERT_EQ(p.width, 255);
    EXPECT_GT(p.count(kWhite), 10) << "white text";

    // The same line drawn alone on the background colour, at the place of a
    // line centred on both axes (the free room halved, rounded down): where
    // the bar is background (from column 95 on) the two pictures agree pixel
    // for pixel.
    CDC reference;
    reference.Attach(gdi::CreateBitmapDC(255, 20, kFace));
    reference.SetTextColor(kWhite);
    reference.SetBkMode(TRANSPARENT);
    const CSize extent = reference.GetTextExtent("Load  37 %", 10);
    reference.TextOut((255 - extent.cx) / 2, (20 - extent.cy) / 2, "Load  37 %", 10);
    int referenceWhite = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 255; ++x) {
            if (reference.GetPixel(x, y) == kWhite) ++referenceWhite;
            if (x >= 95) {
                EXPECT_EQ(p.at(x, y), reference.GetPixel(x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(p.count(kWhite), referenceWhite);

    // text alone, without the percentage
    bar.ShowPercent(FALSE);
    Picture alone = Paint(window);
    EXPECT_GT(alone.count(kWhite), 0);
    EXPECT_LT(alone.count(kWhite), p.count(kWhite));
}

TEST(GradientProgressTest, VerticalBarFillsFromTheTop) {
    TestWindow window(ControlKind::ProgressBar, CRect(0, 0, 20, 255), WS_VISIBLE | PBS_VERTICAL);
    CGradientProgressCtrl bar;
    ASSERT_TRUE(bar.Attach(window.hwnd));
    bar.ShowPercent(FALSE);
    bar.SetPos(37, nullptr);
    Picture p = Paint(window);
    ASSERT_EQ(p.height, 255);
    EXPECT_EQ(p.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(p.at(19, 94), RGB(161, 0, 94));
    EXPECT_EQ(p.at(10, 95), kFace);
    EXPECT_EQ(p.at(10, 254), kFace);
}

TEST(GradientProgressTest, EqualColoursAndOwnColours) {
    TestWindow window(ControlKind::ProgressBar, CRect(0, 0, 100, 10));
    CGradientProgressCtrl bar;
    ASSERT_TRUE(bar.Attach(window.hwnd));
    bar.SetStartColor(RGB(255, 0, 0));
    bar.SetEndColor(RGB(255, 0, 0));
    bar.SetBkColor(RGB(0, 0, 0));
    bar.ShowPercent(FALSE);
    bar.SetPos(100, nullptr);
    Picture p = Paint(window);
    for (int x : {0, 50, 99}) EXPECT_EQ(p.at(x, 5), RGB(255, 0, 0)) << "plain red";
    bar.SetPos(50, nullptr);
    p = Paint(window);
    EXPECT_EQ(p.at(99, 5), RGB(0, 0, 0)) << "own background colour";
    EXPECT_EQ(bar.GetStartColor(), RGB(255, 0, 0));
    EXPECT_EQ(bar.GetBkColor(), RGB(0, 0, 0));
    EXPECT_EQ(bar.GetTextColor(), 0xFFFFFFu);
}

TEST(GradientProgressTest, RangeStepAndTheControlUnderneath) {
    TestWindow window(ControlKind::ProgressBar, CRect(0, 0, 255, 20));
    CGradientProgressCtrl bar;
    ASSERT_TRUE(bar.Attach(window.hwnd));
    bar.ShowPercent(FALSE);
    // the control underneath gets the low 16 bits of each bound
    bar.SetRange32(0, 100000);
    int low = -1, high = -1;
    bar.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 34464);
    bar.SetPos(50000, nullptr);
    Picture half = Paint(window);
    EXPECT_EQ(half.at(127, 10), RGB(128, 0, 127)) << "the full bounds paint";
    EXPECT_EQ(half.at(128, 10), kFace);

    // from 95 with step 10: 105 is past the range, only the background shows
    bar.SetRange(0, 100);
    bar.SetPos(95, nullptr);
    EXPECT_EQ(bar.SetStep(10, nullptr), 10);
    bar.StepIt(nullptr);
    Picture past = Paint(window);
    EXPECT_EQ(past.count(kFace), 255 * 20);
    // StepIt keeps adding: at the end of int the position stays there
    bar.SetStep(0x7FFFFFFF, nullptr);
    bar.StepIt(nullptr);
    bar.StepIt(nullptr);
    Picture still = Paint(window);
    EXPECT_EQ(still.count(kFace), 255 * 20);
}

// ---- CWBStatic ----

// The extent of a line in a font (the context's own font without one).
CSize ExtentOf(const char* line, const LOGFONTA* font) {
    CDC dc;
    dc.Attach(gdi::CreateBitmapDC(4, 4));
    CFont made;
    CFont* old = nullptr;
    if (font) {
        made.CreateFontIndirect(font);
        old = dc.SelectObject(&made);
    }
    const CSize extent = dc.GetTextExtent(line, static_cast<int>(std::strlen(line)));
    if (old) dc.SelectObject(old);
    return extent;
}

// The text painted alone: fill, then the line where DT_CENTER | DT_VCENTER
// puts it without DT_SINGLELINE: centred across (the free room halved,
// rounded down) and on the top edge.
std::vector<COLORREF> Reference(int width, int height, COLORREF background, COLORREF text, const char* line,
                                const LOGFONTA* font) {
    CDC dc;
    dc.Attach(gdi::CreateBitmapDC(width, height, background));
    CFont made;
    CFont* old = nullptr;
    if (font) {
        made.CreateFontIndirect(font);
        old = dc.SelectObject(&made);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    const int length = static_cast<int>(std::strlen(line));
    dc.TextOut((width - dc.GetTextExtent(line, length).cx) / 2, 0, line, length);
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(dc.GetPixel(x, y));
    if (old) dc.SelectObject(old);
    return out;
}

TEST(WBStaticTest, PaintsItsTextCentredInItsColours) {
    // The width leaves odd room beside "Ready": a half rounded up is seen.
    const int width = ExtentOf("Ready", nullptr).cx + 61;
    TestWindow window(ControlKind::Static, CRect(0, 0, width, 30));
    CWBStatic label;
    ASSERT_TRUE(label.Attach(window.hwnd));
    EXPECT_EQ(label.GetBackColor(), kFace);
    label.SetText("Ready");
    EXPECT_EQ(std::string(label.GetText()), "Ready");
    Picture p = Paint(window);
    EXPECT_EQ(p.at(0, 0), kFace);
    EXPECT_EQ(p.pixels, Reference(width, 30, kFace, RGB(0, 0, 0), "Ready", nullptr))
        << "the context's own font on the button-face colour";
    EXPECT_GT(p.count(RGB(0, 0, 0)), 5);

    label.SetText("Done", RGB(0, 0, 128), RGB(255, 255, 0));
    EXPECT_EQ(label.GetBackColor(), RGB(0, 0, 128));
    EXPECT_EQ(label.GetFontColor(), RGB(255, 255, 0));
    CString face("Arial");
    label.SetTextFont(face, RGB(255, 255, 0), 0, -20);
    p = Paint(window);
    LOGFONTA bold{};
    bold.lfHeight = -20;
    bold.lfWeight = 700;
    std::strcpy(bold.lfFaceName, "Arial");
    EXPECT_EQ(p.pixels, Reference(width, 30, RGB(0, 0, 128), RGB(255, 255, 0), "Done", &bold))
        << "its own bold font";
}

// ---- CExList ----

TEST(ExListTest, ReportViewAndExtendedStyles) {
    TestWindow window(ControlKind::ListView, CRect(0, 0, 300, 100),
                      WS_VISIBLE | LVS_SMALLICON | LVS_EDITLABELS | LVS_SINGLESEL);
    CExList list;
    ASSERT_TRUE(list.Attach(window.hwnd));
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    EXPECT_EQ(list.PrepareControl(7), 1);
    EXPECT_EQ(list.GetStyle() & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_EQ(list.GetStyle() & LVS_EDITLABELS, 0u);
    EXPECT_EQ(list.GetStyle() & LVS_SINGLESEL, LVS_SINGLESEL);
    EXPECT_EQ(list.GetExtendedStyle(), 34u);
}

TEST(ExListTest, DeleteAllDataTakesRowsThenColumns) {
    TestWindow window(ControlKind::ListView, CRect(0, 0, 300, 100), WS_VISIBLE | LVS_REPORT);
    CExList list;
    ASSERT_TRUE(list.Attach(window.hwnd));
    for (const char* heading : {"ID", "NAME", "FILEPATH"}) list.InsertColumn(list.GetColumnCount(), heading);
    list.InsertItem(0, "1");
    list.InsertItem(1, "2");
    EXPECT_EQ(list.GetColumnCount(), 3);
    list.DeleteAllData();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 0);
    list.InsertColumn(0, "ID");
    list.DeleteAllData();
    EXPECT_EQ(list.GetColumnCount(), 0);
}

TEST(ExListTest, ColumnsKeepTheMinimumWidthAndTypingChangesNothing) {
    TestWindow window(ControlKind::ListView, CRect(0, 0, 300, 100), WS_VISIBLE | LVS_REPORT);
    CExList list;
    ASSERT_TRUE(list.Attach(window.hwnd));
    list.InsertColumn(0, "NAME", LVCFMT_LEFT, 100);
    EXPECT_FALSE(input::DragColumnBorder(window.hwnd, 0, 59));
    EXPECT_EQ(list.GetColumnWidth(0), 100) << "the width before the drag step";
    EXPECT_TRUE(input::DragColumnBorder(window.hwnd, 0, 60));
    EXPECT_EQ(list.GetColumnWidth(0), 60);
    EXPECT_TRUE(input::DragColumnBorder(window.hwnd, 0, 140));
    EXPECT_EQ(list.GetColumnWidth(0), 140);

    // the wide-character notification is refused the same way; a change
    // that carries no width is not
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = 10;
    NMHEADER header{};
    header.hdr.hwndFrom = window.hwnd;
    header.hdr.code = HDN_ITEMCHANGINGW;
    header.pitem = &item;
    EXPECT_EQ(list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 1);
    item.mask = 0;
    EXPECT_EQ(list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 0);

    // a plain list takes any width
    TestWindow plainWindow(ControlKind::ListView, CRect(0, 0, 300, 100), WS_VISIBLE | LVS_REPORT);
    CListCtrl plain;
    ASSERT_TRUE(plain.Attach(plainWindow.hwnd));
    plain.InsertColumn(0, "NAME", LVCFMT_LEFT, 100);
    EXPECT_TRUE(input::DragColumnBorder(plainWindow.hwnd, 0, 20));
    EXPECT_EQ(plain.GetColumnWidth(0), 20);

    list.InsertItem(0, "alpha");
    list.InsertItem(1, "beta");
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SendMessage(WM_CHAR, 'b', 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 0);
}

// ---- CWBButton ----

TEST(WBButtonTest, TipShowsOnHoverInItsColours) {
    TestWindow window(ControlKind::PushButton, CRect(0, 0, 80, 24));
    CWBButton button;
    ASSERT_TRUE(button.Attach(window.hwnd));
    EXPECT_EQ(button.LoadTip("", RGB(255, 255, 0), RGB(0, 0, 255)), 0);
    EXPECT_FALSE(button.Tip().IsCreated());

    EXPECT_EQ(button.LoadTip("Open the logs", RGB(255, 255, 0), RGB(0, 0, 255)), 1);
    EXPECT_EQ(button.Tip().GetTipBkColor(), RGB(255, 255, 0));
    EXPECT_EQ(button.Tip().GetTipTextColor(), RGB(0, 0, 255));
    EXPECT_EQ(button.Tip().Owner(), window.hwnd);
    EXPECT_EQ(button.Tip().ShownTool(), nullptr);
    {
        ModelLock lock(ModelMutex());
        EXPECT_EQ(window.hwnd->tipText, "Open the logs") << "the window backend shows it on hover";
        EXPECT_TRUE(window.hwnd->tipActive);
        EXPECT_EQ(window.hwnd->tipBackground, RGB(255, 255, 0));
        EXPECT_EQ(window.hwnd->tipTextColor, RGB(0, 0, 255));
    }

    // mouse messages reach the tip through the button's PreTranslateMessage
    button.PostMessage(WM_MOUSEMOVE, 0, MAKELONG(10, 10));
    PumpMessages();
    EXPECT_EQ(button.Tip().ShownTool(), window.hwnd);
    EXPECT_EQ(button.Tip().ShownText(), "Open the logs");
    button.PostMessage(WM_LBUTTONDOWN, 0, MAKELONG(10, 10));
    PumpMessages();
    EXPECT_EQ(button.Tip().ShownTool(), nullptr);
}

}  // namespace
