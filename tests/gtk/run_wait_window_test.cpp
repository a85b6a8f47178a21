// A window whose page waits for an outside program in the window's thread,
// seen and driven from outside through the X server while the program runs
// (a stand-in that runs until the test lets it end): the window keeps
// painting (the status text the page set, no trace of the message box
// answered before the wait), shows the busy cursor, drops the clicks and
// keys made meanwhile, and still hears the window manager's close.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/process.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/user_dialog_marks.h"
#include "platform/gtk/user_dialog_probe.h"
#include "platform/gtk/user_dialogs_gtk.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/user_dialogs.h"
#include "tests/gtk/test_display.h"
#include "tests/gtk/x_pointer.h"
#include "tests/support/hang_limit.h"

// Last: the X headers' macros (None, Bool, Status ...) would meet the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

using namespace std::chrono_literals;
using platform::gtk::RunLoopFor;
using platform::gtk::RunLoopUntil;

constexpr UINT IDD_WAITING = 9611;
enum : int { IDC_VALUE = 1005, IDC_RUN = 1004, IDC_STATE = 1130 };
constexpr platform::ControlTemplate kWaitingControls[] = {
    {IDC_VALUE, platform::ControlKind::Edit, "", WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 12},
    {IDC_RUN, platform::ControlKind::PushButton, "Process", WS_VISIBLE | WS_TABSTOP, 120, 9, 60, 14},
    {IDC_STATE, platform::ControlKind::Static, "Status:", WS_VISIBLE, 10, 40, 180, 8},
};
constexpr platform::DialogTemplate kWaitingDialog = {
    IDD_WAITING, "Waiting", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 60, "MS Shell Dlg", 8, kWaitingControls};

// The seconds after which the stand-in ends by itself when the test never
// lets it go: only a hang takes that long.
const std::string kReleaseWithin =
    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(testsupport::kHangLimit).count());

// A page that waits for its outside program in its own handler, as the
// "Noise", "Initial", "INS" ... pages do.
class WaitingDialog : public CDialog {
public:
    WaitingDialog() : CDialog(IDD_WAITING) {}

    std::string started, release;  // the stand-in's files
    bool askFirst = false;         // a message box is answered before the run
    int runs = 0;
    bool waiting = false;
    int closes = 0;
    bool closedWhileWaiting = false;
    std::function<void()> onClose;

protected:
    afx_msg void OnRun() {
        ++runs;
        SetDlgItemText(IDC_STATE, "Status: Processing");
        if (askFirst) MessageBox("The run starts now.");
        waiting = true;
        platform::ProcessHandle run = platform::StartProgram({GW_WAITING_TOOL_PATH, started, release, kReleaseWithin});
        if (run.started()) run.wait();
        waiting = false;
    }
    afx_msg void OnClose() {
        ++closes;
        closedWhileWaiting = waiting;
        if (onClose) onClose();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WaitingDialog, CDialog)
    ON_BN_CLICKED(IDC_RUN, &WaitingDialog::OnRun)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

bool pollFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

void touch(const std::string& path) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

// A person at the X server: a connection of its own, used from the thread
// that plays the person while the window's thread waits.
class Person {
public:
    Person() : x_(XOpenDisplay(nullptr)) {}
    ~Person() {
        if (x_) XCloseDisplay(x_);
    }
    bool ready() const { return x_ != nullptr; }
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(x_, DefaultScreen(x_), x, y, 0);
        XSync(x_, False);
    }
    void clickAt(int x, int y) {
        XTestFakeMotionEvent(x_, DefaultScreen(x_), x, y, 0);
        XTestFakeButtonEvent(x_, 1, True, 0);
        XTestFakeButtonEvent(x_, 1, False, 0);
        XSync(x_, False);
    }
    void type(KeySym key) {
        const KeyCode code = XKeysymToKeycode(x_, key);
        XTestFakeKeyEvent(x_, code, True, 0);
        XTestFakeKeyEvent(x_, code, False, 0);
        XSync(x_, False);
    }
    void focus(Window window) {
        XSetInputFocus(x_, window, RevertToParent, CurrentTime);
        XSync(x_, False);
    }
    // The title bar's close, as a window manager sends it.
    void close(Window window) { gtktest::CloseFromTheTitleBar(window); }
    // What the window shows on the screen now, one value per pixel.
    std::vector<unsigned long> picture(Window window, int width, int height) {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(x_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }
    // The picture once it has stopped changing (three equal looks in a row),
    // or the last one seen when it keeps changing for `timeout`.
    std::vector<unsigned long> settledPicture(Window window, int width, int height, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::vector<unsigned long> last = picture(window, width, height);
        int same = 0;
        while (same < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(250ms);
            std::vector<unsigned long> now = picture(window, width, height);
            same = now == last ? same + 1 : 0;
            last = std::move(now);
        }
        return last;
    }

private:
    Display* x_;
};

// Saves a picture taken by Person for a person to look at.
void savePicture(const std::vector<unsigned long>& pixels, int width, int height, const std::string& path) {
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    for (int y = 0; y < height; ++y) {
        guchar* row = gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image);
        for (int x = 0; x < width; ++x) {
            const unsigned long v = pixels[static_cast<size_t>(y * width + x)];
            row[3 * x] = static_cast<guchar>((v >> 16) & 0xFF);
            row[3 * x + 1] = static_cast<guchar>((v >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<guchar>(v & 0xFF);
        }
    }
    gdk_pixbuf_save(image, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(image);
}

// True when a user dialog (the message box) is on the screen.
bool shownUserDialog() {
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* window = GTK_WIDGET(w->data);
        if (platform::gtk::UserDialogOrder(window) > 0 && gtk_widget_get_mapped(window) &&
            gdk_window_is_viewable(gtk_widget_get_window(window)))
            shown = true;
    }
    g_list_free(windows);
    return shown;
}

// True when the window under the pointer (or the nearest one above it that
// sets a cursor) shows the busy cursor.
bool busyCursorUnderPointer() {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    GdkCursor* cursor = nullptr;
    for (GdkWindow* w = gdk_device_get_window_at_position(pointer, nullptr, nullptr); w && !cursor;
         w = gdk_window_get_parent(w))
        cursor = gdk_window_get_cursor(w);
    return cursor && gdk_cursor_get_cursor_type(cursor) == GDK_WATCH;
}

class RunWaitWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gtktest::OpenTestDisplay(&why)) GTEST_SKIP() << why;
        platform::gtk::InstallBackend();
        platform::RegisterDialogTemplate(&kWaitingDialog);
        // A blinking text cursor would keep the window's picture changing.
        g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
        dialogsBefore = platform::SetUserDialogs(nullptr);
        platform::gtk::InstallUserDialogs();
        platform::gtk::SetOwnerWindowResolver(&platform::gtk::TopLevelWindowOf);
        watchdog = platform::gtk::probe::DestroyUserDialogsAfter(testsupport::kHangLimit);

        folder = gtktest::OutputFolder() + "/run_wait_" + std::to_string(getpid());
        platform::createFolderTree(folder);
        dialog.started = folder + "/started";
        dialog.release = folder + "/release";
        platform::deleteFile(dialog.started);
        platform::deleteFile(dialog.release);
        ASSERT_TRUE(dialog.Create(IDD_WAITING));
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                GtkWidget* w = outer();
                return w && gtk_widget_get_mapped(w) && gdk_window_is_viewable(gtk_widget_get_window(w));
            },
            testsupport::kHangLimit));
        RunLoopFor(300ms);
        GdkWindow* top = gtk_widget_get_window(outer());
        window = gdk_x11_window_get_xid(top);
        width = gdk_window_get_width(top);
        height = gdk_window_get_height(top);
        int originX = 0, originY = 0;
        gdk_window_get_origin(top, &originX, &originY);
        GtkWidget* button = widgetOf(IDC_RUN);
        GtkAllocation a;
        gtk_widget_get_allocation(button, &a);
        gtk_widget_translate_coordinates(button, outer(), a.width / 2, a.height / 2, &buttonX, &buttonY);
        buttonX += originX;
        buttonY += originY;
        // Far from the window: nothing is lit up under the pointer.
        awayX = originX + width + 300;
        awayY = originY + height + 300;
    }
    void TearDown() override {
        if (!outer()) return;
        touch(dialog.release);
        dialog.DestroyWindow();
        RunLoopFor(100ms);
        platform::gtk::probe::CancelTimer(watchdog);
        platform::SetUserDialogs(dialogsBefore);
    }

    GtkWidget* outer() { return static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(dialog.m_hWnd)); }
    GtkWidget* widgetOf(int id) {
        HWND h = nullptr;
        dialog.GetDlgItem(id, &h);
        return static_cast<GtkWidget*>(platform::gtk::WidgetOf(h));
    }
    // "Process" pressed: its handler runs (and waits) before this returns.
    void pressRun() { gtk_button_clicked(GTK_BUTTON(widgetOf(IDC_RUN))); }

    WaitingDialog dialog;
    platform::UserDialogService* dialogsBefore = nullptr;
    unsigned watchdog = 0;
    std::string folder;
    Window window = 0;
    int width = 0, height = 0;
    int buttonX = 0, buttonY = 0;
    int awayX = 0, awayY = 0;
};

TEST_F(RunWaitWindowTest, TheWindowPaintsItsStatusAndNoAnsweredBoxWhileThePageWaits) {
    Person person;
    ASSERT_TRUE(person.ready());
    person.moveTo(awayX, awayY);
    dialog.askFirst = true;
    bool answered = false;
    platform::gtk::probe::WhenShown([](const platform::gtk::probe::ShownDialog& d) { return !d.buttons.empty(); },
                                    [&] {
                                        // Answered once it is on the screen over the window, as a person does.
                                        platform::gtk::probe::RunUntil(shownUserDialog, testsupport::kHangLimit);
                                        RunLoopFor(300ms);
                                        answered = platform::gtk::probe::ClickButton("OK");
                                    });

    // The busy cursor is looked at from the window's thread while it waits.
    struct Look {
        WaitingDialog* dialog;
        std::atomic<bool> pointerOver{false};
        std::atomic<bool> looked{false};
        bool busy = false;
    } look{&dialog};
    const guint looker = g_timeout_add(
        20,
        +[](gpointer data) -> gboolean {
            auto* l = static_cast<Look*>(data);
            if (l->dialog->waiting && l->pointerOver && !l->looked) {
                l->busy = busyCursorUnderPointer();
                l->looked = true;
            }
            return G_SOURCE_CONTINUE;
        },
        &look);

    std::vector<unsigned long> during;
    bool ranWhileLooking = false;
    std::thread observer([&] {
        Person eye;
        if (eye.ready() && pollFor([&] { return platform::fileExists(dialog.started); }, testsupport::kHangLimit)) {
            eye.moveTo(buttonX, buttonY);
            look.pointerOver = true;
            pollFor([&] { return look.looked.load(); }, testsupport::kHangLimit);
            eye.moveTo(awayX, awayY);
            during = eye.settledPicture(window, width, height, testsupport::kHangLimit);
            ranWhileLooking = !platform::fileExists(dialog.release);
        }
        touch(dialog.release);
    });
    pressRun();
    observer.join();
    g_source_remove(looker);
    RunLoopFor(300ms);

    EXPECT_TRUE(answered);
    EXPECT_TRUE(ranWhileLooking);
    EXPECT_TRUE(look.looked) << "the window's thread did nothing while the run lasted";
    EXPECT_TRUE(look.busy) << "no busy cursor over the waiting window";
    // What the window showed while the program ran is what it shows once all
    // is done: the status text, and the answered box gone.
    const std::vector<unsigned long> after = person.settledPicture(window, width, height, testsupport::kHangLimit);
    savePicture(during, width, height, gtktest::OutputFolder() + "/run_wait_during.png");
    savePicture(after, width, height, gtktest::OutputFolder() + "/run_wait_after.png");
    ASSERT_FALSE(during.empty());
    EXPECT_TRUE(during == after) << "the window showed stale pixels while the page waited";
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widgetOf(IDC_STATE))), "Status: Processing");
    // Once the run is over the pointer shows the desktop's cursor again.
    person.moveTo(buttonX, buttonY);
    RunLoopFor(200ms);
    EXPECT_FALSE(busyCursorUnderPointer());
    person.moveTo(awayX, awayY);
}

TEST_F(RunWaitWindowTest, ClicksAndKeysMadeWhileThePageWaitsAreDropped) {
    // "Process" was pressed and holds the focus: a click on it, or Space and
    // Enter, would start the run again once the first one ends.
    const struct {
        const char* what;
        bool click;
        KeySym keys[2];
    } kCases[] = {
        {"two clicks on Process", true, {0, 0}},
        {"Space and Enter", false, {XK_space, XK_Return}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        dialog.runs = 0;
        platform::deleteFile(dialog.started);
        platform::deleteFile(dialog.release);
        dialog.GetDlgItem(IDC_RUN)->SetFocus();
        RunLoopFor(200ms);
        std::thread observer([&] {
            Person hand;
            if (hand.ready() && pollFor([&] { return platform::fileExists(dialog.started); }, testsupport::kHangLimit)) {
                hand.focus(window);
                if (c.click) {
                    hand.clickAt(buttonX, buttonY);
                    hand.clickAt(buttonX, buttonY);
                }
                for (KeySym key : c.keys)
                    if (key) hand.type(key);
                hand.moveTo(awayX, awayY);
            }
            touch(dialog.release);
        });
        pressRun();
        observer.join();
        RunLoopFor(1s);
        EXPECT_EQ(dialog.runs, 1) << "what was done during the run started another run after it";
    }

    // Once the run is over the window takes clicks again (the stand-in now
    // ends at once: its release is there).
    Person hand;
    ASSERT_TRUE(hand.ready());
    hand.clickAt(buttonX, buttonY);
    EXPECT_TRUE(RunLoopUntil([&] { return dialog.runs == 2 && !dialog.waiting; }, testsupport::kHangLimit));
    hand.moveTo(awayX, awayY);
}

TEST_F(RunWaitWindowTest, TheWindowManagersCloseReachesTheWindowWhileThePageWaits) {
    // The window's close ends the run here: its program is let go.
    dialog.onClose = [&] { touch(dialog.release); };
    std::thread observer([&] {
        Person hand;
        if (hand.ready() && pollFor([&] { return platform::fileExists(dialog.started); }, testsupport::kHangLimit)) {
            hand.close(window);
            pollFor([&] { return platform::fileExists(dialog.release); }, testsupport::kHangLimit);
        }
        touch(dialog.release);
    });
    pressRun();
    observer.join();
    RunLoopFor(300ms);
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_TRUE(dialog.closedWhileWaiting) << "the close reached the window only after the run";
}

}  // namespace
