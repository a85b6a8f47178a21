// The picture grid under the real mouse (Xvfb): windows of our own nested
// in a top-level window of our own, the grid's capture loop fed by the X
// server's presses and moves, a double click made of two quick clicks, and
// a loop whose window goes away while the button is held.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "platform/ui/message_loop.h"
#include "tests/gtk/test_display.h"
#include "tests/gtk/x_pointer.h"
#include "tests/support/hang_limit.h"
#include "widgets/qxy_wnd.h"

namespace {

using namespace std::chrono_literals;
using platform::gtk::RunLoopFor;
using platform::gtk::RunLoopUntil;

// A window that notes every WM_COMMAND it gets.
class CommandLog : public CWnd {
public:
    std::vector<WPARAM> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(wParam);
        return TRUE;
    }
};

// Cells of 20 x 10 in the area (0, 0, 100, 50): five to a row.
class Grid : public CQXYWnd {
public:
    std::vector<long> doubleClicked;

    using CQXYWnd::CalcRect;

    BOOL CalcPicRect(CRect& rect) override {
        rect = CRect(0, 0, 100, 50);
        return CQXYWnd::CalcPicRect(rect);
    }
    int GetWidthPerPicture() override { return 20; }
    int GetHeightPerPicture() override { return 10; }
    long GetTotalPictureNum() override { return 20; }
    void OnPicDoubleClick(long index) override { doubleClicked.push_back(index); }
};

// A top-level window of our own holding a parent window that holds the grid.
const CPoint kGridAt{10 + 5, 10 + 5};  // the grid's client origin in the top-level window

struct GridOnScreen {
    CommandLog top;
    CommandLog parent;
    Grid grid;

    GridOnScreen() {
        top.CreateEx(0, nullptr, "Pictures", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        parent.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 150), &top, 7);
        CRect rect(5, 5, 125, 65);
        grid.Create(&parent, rect, 1000);
        grid.CalcRect();
    }
    ~GridOnScreen() { top.DestroyWindow(); }
};

TEST(PictureGridWindow, APictureIsPickedByDraggingAndOpenedByADoubleClick) {
    std::string why;
    if (!gtktest::OpenDrivableDisplay(&why)) GTEST_SKIP() << why;
    platform::gtk::InstallBackend();
    GridOnScreen screen;
    ASSERT_TRUE(gtktest::WaitUntilMapped(screen.top.m_hWnd) && gtktest::WaitUntilMapped(screen.grid.m_hWnd));
    RunLoopFor(200ms);

    // Pressed at (10, 20), moved through (25, 20), released at (40, 20): the
    // picture there (index 5) is focused and selected.
    const long expected = 5;
    gtktest::XPointer(screen.top.m_hWnd, kGridAt).move({10, 20}).press().move({25, 20}).move({40, 20}).release().send();
    ASSERT_TRUE(RunLoopUntil([&] { return screen.grid.GetCurSelectIndex() == expected; }, testsupport::kHangLimit))
        << "selected " << screen.grid.GetCurSelectIndex();
    EXPECT_EQ(screen.grid.GetCurFocusIndex(), expected);
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_FALSE(screen.parent.commands.empty());
    EXPECT_EQ(screen.parent.commands.front(), 0x842003EDu);  // the selection reaches the parent

    // Two quick clicks on the selected picture open it.
    gtktest::XPointer(screen.top.m_hWnd, kGridAt).press().release().press().release().send();
    ASSERT_TRUE(RunLoopUntil([&] { return !screen.grid.doubleClicked.empty(); }, testsupport::kHangLimit));
    EXPECT_EQ(screen.grid.doubleClicked, std::vector<long>{expected});
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(PictureGridWindow, ALoopWhoseWindowGoesAwayWhileTheButtonIsHeldEnds) {
    std::string why;
    if (!gtktest::OpenDrivableDisplay(&why)) GTEST_SKIP() << why;
    platform::gtk::InstallBackend();
    GridOnScreen screen;
    ASSERT_TRUE(gtktest::WaitUntilMapped(screen.top.m_hWnd) && gtktest::WaitUntilMapped(screen.grid.m_hWnd));
    RunLoopFor(100ms);

    // Once the press has started the grid's loop (it holds the capture),
    // the window is closed while the button stays down; should the loop not
    // end by itself, a watchdog ends it with WM_QUIT (through a window of its
    // own), so that the test fails instead of hanging.
    struct Timers {
        GridOnScreen* screen = nullptr;
        bool closed = false;
        bool watchdog = false;
        CWnd spare;
    } timers;
    timers.screen = &screen;
    const guint closer = g_timeout_add(20, [](gpointer data) -> gboolean {
        auto* t = static_cast<Timers*>(data);
        if (GetCapture() == nullptr) return G_SOURCE_CONTINUE;
        t->screen->top.DestroyWindow();
        t->closed = true;
        return G_SOURCE_REMOVE;
    }, &timers);
    const auto hangLimitMs = static_cast<guint>(std::chrono::milliseconds(testsupport::kHangLimit).count());
    const guint watchdog = g_timeout_add(hangLimitMs, [](gpointer data) -> gboolean {
        auto* t = static_cast<Timers*>(data);
        t->watchdog = true;
        t->spare.CreateEx(0, nullptr, "watchdog", 0, CRect(0, 0, 1, 1), nullptr, 0);
        platform::PostMessageTo(t->spare.m_hWnd, WM_QUIT, 0, 0);
        return G_SOURCE_REMOVE;
    }, &timers);
    gtktest::XPointer pointer(screen.top.m_hWnd, kGridAt);
    pointer.move({10, 20}).press().send();
    const bool ended = RunLoopUntil([&] { return timers.closed && GetCapture() == nullptr; }, testsupport::kHangLimit);
    pointer.release().send();
    RunLoopFor(100ms);
    if (!timers.closed) g_source_remove(closer);
    if (!timers.watchdog) g_source_remove(watchdog);
    EXPECT_TRUE(timers.closed) << "the press did not start the grid's loop";
    EXPECT_TRUE(ended);
    EXPECT_FALSE(timers.watchdog) << "the loop went on after its window had gone";
    timers.spare.DestroyWindow();
}

}  // namespace
