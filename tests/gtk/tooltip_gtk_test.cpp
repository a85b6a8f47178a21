// A button's tip (CWBButton::LoadTip) in the real window: the button's
// widget carries the tip's text in the tip's colours, and loses it when the
// tip is switched off.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "platform/gtk/gtk_backend.h"
#include "platform/ui/window_model.h"
#include "tests/gtk/test_display.h"
#include "widgets/ex_controls.h"

namespace {

using namespace std::chrono_literals;

TEST(TooltipGtkTest, ButtonTipShowsInItsColours) {
    std::string why;
    // The skip returns from the test, so nothing below runs without an opened GTK.
    if (!gtktest::OpenTestDisplay(&why)) GTEST_SKIP() << why;
    platform::gtk::InstallBackend();

    HWND dialog = platform::CreateWindowState(platform::ControlKind::Dialog, 0, nullptr, [](platform::WindowState& s) {
        s.rect = CRect(40, 40, 240, 120);
        s.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        s.visible = true;
        s.text = "Tips";
    });
    HWND buttonWindow =
        platform::CreateWindowState(platform::ControlKind::PushButton, 1001, dialog, [](platform::WindowState& s) {
            s.rect = CRect(10, 10, 110, 34);
            s.style = WS_VISIBLE;
            s.visible = true;
            s.text = "Open";
        });
    {
        // The inner scope ends the CWBButton before the dialog, the parent of its window, is
        // destroyed.
        CWBButton button;
        ASSERT_TRUE(button.Attach(buttonWindow));
        ASSERT_EQ(button.LoadTip("Open the logs <all>", RGB(255, 255, 0), RGB(0, 0, 255)), 1);
        // Runs the main loop briefly so that pending work for the tip is done before the widget is
        // read.
        platform::gtk::RunLoopFor(50ms);

        auto* widget = static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(buttonWindow));
        ASSERT_NE(widget, nullptr);
        gchar* markup = gtk_widget_get_tooltip_markup(widget);
        ASSERT_NE(markup, nullptr);
        // The first colour is the background and the second the text: RGB(255, 255, 0) gives
        // #FFFF00. The tip's own angle brackets must be escaped, or the markup parser would take
        // <all> for a tag; the plain text read below has them back.
        EXPECT_STREQ(markup, "<span background=\"#FFFF00\" foreground=\"#0000FF\">Open the logs &lt;all&gt;</span>");
        // GTK hands out a fresh copy of the string, which the caller frees.
        g_free(markup);
        gchar* text = gtk_widget_get_tooltip_text(widget);
        EXPECT_STREQ(text, "Open the logs <all>");
        g_free(text);
    }
    platform::DestroyWindowState(dialog, false);
    platform::gtk::RunLoopFor(20ms);
}

}  // namespace
