// The main window in real GTK widgets under Xvfb: the eleven tabs and the
// "Static" page are shown, mouse clicks and keys sent through the X server
// reach the pages as their messages, workers' writes reach the screen and
// a modal dialog runs its own loop.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/gdi/surface.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/user_dialog_probe.h"
#include "platform/gtk/user_dialogs_gtk.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/user_dialogs.h"
#include "platform/ui/window_model.h"
#include "tests/gtk/test_display.h"
#include "tests/gtk/x_pointer.h"
#include "tests/support/hang_limit.h"
#include "widgets/wiz_dialog.h"

namespace {

using namespace std::chrono_literals;
using platform::gtk::RunLoopFor;
using platform::gtk::RunLoopUntil;

// The handle comes back untyped and the cast checks nothing at run time, so the GTK_NOTEBOOK,
// GTK_TREE_VIEW and similar macros at the call sites are what verify the kind of widget. This one
// is used for the widget that holds a control's state. outerOf is used where a test asks about
// placement, mapping or the top-level window.
GtkWidget* widgetOf(HWND window) { return static_cast<GtkWidget*>(platform::gtk::WidgetOf(window)); }
GtkWidget* outerOf(HWND window) { return static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(window)); }

HWND controlOf(CWnd* dialog, int id) {
    // Starts as null so that a caller's ASSERT_NE has something definite to test if the lookup
    // writes nothing.
    HWND h = nullptr;
    dialog->GetDlgItem(id, &h);
    return h;
}

// Where a widget's point lies in its top-level window.
void pointIn(GtkWidget* widget, int* x, int* y, int atX = -1, int atY = -1) {
    // Only the size is taken from the allocation. A negative atX or atY selects the middle of that
    // axis, so an 80 by 24 widget with the defaults gives the point 40, 12 before translation.
    // Zero counts as a real coordinate, the left or top edge.
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), atX >= 0 ? atX : a.width / 2,
                                     atY >= 0 ? atY : a.height / 2, x, y);
}

// A left click through the X server at the middle of the widget.
void clickWidget(GtkWidget* widget) {
    // The events are only sent here. Their effect appears once the main loop runs, which is why
    // callers follow a click with RunLoopUntil or RunLoopFor. A failed ASSERT leaves this helper
    // alone, not the test that called it.
    int x = 0, y = 0;
    pointIn(widget, &x, &y);
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
    ASSERT_TRUE(gdk_test_simulate_button(window, x, y, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS));
    ASSERT_TRUE(gdk_test_simulate_button(window, x, y, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE));
}

void pressKey(GtkWidget* topLevel, guint keyval, GdkModifierType modifiers = static_cast<GdkModifierType>(0)) {
    // The key goes to whichever widget has the focus in the top-level window. The point 5, 5 only
    // places the event inside that window, so a test that cares about the receiver must set the
    // focus first.
    GdkWindow* window = gtk_widget_get_window(topLevel);
    ASSERT_TRUE(gdk_test_simulate_key(window, 5, 5, keyval, modifiers, GDK_KEY_PRESS));
    ASSERT_TRUE(gdk_test_simulate_key(window, 5, 5, keyval, modifiers, GDK_KEY_RELEASE));
}

bool visibleInModel(HWND window) {
    // The lock spans both reads, and liveness is tested first so that a destroyed handle is never
    // dereferenced. This is the model's own flag. Tests compare it with the GTK state separately,
    // because the widgets follow the model only when the loop runs.
    platform::ModelLock lock(platform::ModelMutex());
    return platform::IsLiveWindow(window) && window->visible;
}

// Allocation of a widget in its top-level window's coordinates.
GdkRectangle placeOf(GtkWidget* widget) {
    // The allocation's own x and y are left out because they need not be relative to the top-level
    // window. The origin is found by translating the widget's 0, 0 instead, which makes rectangles
    // of differently nested widgets comparable.
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
    return GdkRectangle{x, y, a.width, a.height};
}

// One dialog serves the whole suite, so whatever a test changes in it is seen by the tests that
// follow. Tests therefore put back selections, list rows, check marks and colours at their end,
// and SetUp restores only the selected tab.
class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaving early keeps main() null, which is the sign by which SetUp skips each test with
        // the stored reason. The backend and the resources are set up before the dialog because
        // Create builds its window from the IDD_MAIN template.
        if (!gtktest::OpenTestDisplay(&skipReason())) return;
        platform::gtk::InstallBackend();
        resources::RegisterResources();
        // Never deleted, as in the program: the pages refer to it until the end.
        auto* dialog = new CPelmoraDlg;
        if (!dialog->Create(resources::IDD_MAIN)) {
            skipReason() = "the main dialog could not be created";
            return;
        }
        dialog->ShowWindow(SW_SHOW);
        // Published only after Create has succeeded, so a non-null main() means there is a window
        // to test. The wait below reads it through main() as well, so this assignment has to come
        // first.
        main() = dialog;
        RunLoopUntil(
            [] {
                GtkWidget* w = outerOf(main()->m_hWnd);
                // Mapped is GTK's view and viewable is the X server's. Simulated clicks need the
                // second, since the server delivers them to what is really on the screen. The null
                // test comes first because the widget may not exist yet on the early polls.
                return w && gtk_widget_get_mapped(w) && gdk_window_is_viewable(gtk_widget_get_window(w));
            },
            testsupport::kHangLimit);
        RunLoopFor(300ms);
    }

    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so the bodies may use
        // main() without a null test.
        if (!main()) GTEST_SKIP() << skipReason();
        // Every test starts on the "Static" tab.
        platform::input::SelectTab(main()->m_TabCtrl.m_hWnd, 0);
        // The tab change reaches the widgets through the loop, so the page is awaited rather than
        // assumed. The short run after it lets the layout settle before a test measures or clicks
        // anything.
        RunLoopUntil([] { return gtk_widget_get_mapped(outerOf(main()->PageOfTab(0)->m_hWnd)) != FALSE; }, testsupport::kHangLimit);
        RunLoopFor(100ms);
    }

    static CPelmoraDlg*& main() {
        // A function-local static returned by reference can be assigned from SetUpTestSuite and
        // needs no definition outside the class. It starts as null, and the suite stays skipped
        // while it remains so.
        static CPelmoraDlg* dialog = nullptr;
        return dialog;
    }
    static std::string& skipReason() {
        static std::string reason;
        return reason;
    }
    GtkWidget* mainWindow() { return outerOf(main()->m_hWnd); }
    GtkNotebook* tabs() { return GTK_NOTEBOOK(widgetOf(main()->m_TabCtrl.m_hWnd)); }
};

TEST_F(MainWindowTest, ShowsTheElevenTabsAndTheStaticPageFillingThePlaceholder) {
    GtkWidget* window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(gtk_widget_get_mapped(window));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Quorvix d240320_o20055");

    // The screenshot is kept in the build folder for a person to look at.
    const std::string shot = gtktest::OutputFolder() + "/main_window.png";
    ASSERT_TRUE(platform::gtk::SaveWindowImage(main()->m_hWnd, shot)) << shot;
    int width = 0, height = 0;
    // Reads just the size from the saved picture, without loading its pixels. That size must equal
    // the model's client area, which shows that GTK gave the window the dimensions the dialog
    // believes it has.
    ASSERT_NE(gdk_pixbuf_get_file_info(shot.c_str(), &width, &height), nullptr);
    CRect client;
    main()->GetClientRect(&client);
    EXPECT_EQ(width, client.Width());
    EXPECT_EQ(height, client.Height());

    // The model: eleven tabs with the table's captions, the first selected.
    ASSERT_EQ(main()->m_TabCtrl.GetItemCount(), kTabCount);
    // Captions are checked here in the model and again below in the GTK labels, both against
    // kTabs, so a failure tells which of the two sides went wrong.
    for (int i = 0; i < kTabCount; ++i) EXPECT_EQ(std::string(main()->m_TabCtrl.GetItemText(i)), kTabs[i].caption);
    EXPECT_EQ(main()->m_TabCtrl.GetCurSel(), 0);

    // GTK: the same tabs, every one of them inside the tab control's width,
    // which lies inside the dialog.
    GtkNotebook* book = tabs();
    ASSERT_EQ(gtk_notebook_get_n_pages(book), kTabCount);
    EXPECT_EQ(gtk_notebook_get_current_page(book), 0);
    const GdkRectangle bookPlace = placeOf(GTK_WIDGET(book));
    EXPECT_LE(bookPlace.x + bookPlace.width, client.Width());
    for (int i = 0; i < kTabCount; ++i) {
        GtkWidget* label = gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, i));
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), kTabs[i].caption);
        EXPECT_TRUE(gtk_widget_get_mapped(label)) << kTabs[i].caption << " is not shown";
        const GdkRectangle at = placeOf(label);
        // Compares right edges in window coordinates. With the notebook at x 10 and 600 wide the
        // limit is 610, so a label at 560 may be at most 50 wide.
        EXPECT_LE(at.x + at.width, bookPlace.x + bookPlace.width) << kTabs[i].caption << " lies beyond the tabs";
    }

    // The "Static" page fills the placeholder and shows its controls.
    CWizDialog* page = main()->PageOfTab(0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(visibleInModel(page->m_hWnd));
    CRect placeholder;
    // GetWindowRect answers in screen coordinates. ScreenToClient brings them into the dialog's,
    // the same system placeOf uses, and only then can the two rectangles be compared.
    main()->GetDlgItem(IDC_PLACEHOLDER)->GetWindowRect(&placeholder);
    main()->ScreenToClient(&placeholder);
    const GdkRectangle pagePlace = placeOf(outerOf(page->m_hWnd));
    EXPECT_EQ(pagePlace.x, placeholder.left);
    EXPECT_EQ(pagePlace.y, placeholder.top);
    EXPECT_EQ(pagePlace.width, placeholder.Width());
    EXPECT_EQ(pagePlace.height, placeholder.Height());
    EXPECT_LE(placeholder.bottom, client.Height());
    // Each control is checked on both sides: present and visible in the model, then with a mapped
    // widget. The null checks are ASSERTs because the following lines use the handle.
    for (int id : {1006, 1009, 1308, 1004}) {
        HWND control = controlOf(page, id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(visibleInModel(control)) << id;
        ASSERT_NE(outerOf(control), nullptr) << id;
        EXPECT_TRUE(gtk_widget_get_mapped(outerOf(control))) << id << " is not on the screen";
    }
    // Only the "Static" page is shown although all eleven exist.
    for (int tab = 1; tab < kTabCount; ++tab) {
        CWizDialog* other = main()->PageOfTab(tab);
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(visibleInModel(other->m_hWnd)) << kTabs[tab].caption;
        // Visible is asked instead of mapped, because a widget can be unmapped merely through a
        // hidden parent. This demands that the page itself is hidden.
        EXPECT_FALSE(gtk_widget_get_visible(outerOf(other->m_hWnd))) << kTabs[tab].caption;
    }
}

TEST_F(MainWindowTest, EveryTabShowsItsPageInThePlaceholderAlone) {
    CRect placeholder;
    main()->GetDlgItem(IDC_PLACEHOLDER)->GetWindowRect(&placeholder);
    main()->ScreenToClient(&placeholder);
    for (int tab = 0; tab < kTabCount; ++tab) {
        // The change starts on the GTK side here, opposite to SelectTab in SetUp, so the wait
        // below proves that the notebook's own switch reaches the model. For tab 0, already
        // selected by SetUp, the wait is satisfied at once.
        gtk_notebook_set_current_page(tabs(), tab);
        ASSERT_TRUE(RunLoopUntil([&] { return main()->m_TabCtrl.GetCurSel() == tab; }, testsupport::kHangLimit)) << kTabs[tab].caption;
        RunLoopFor(30ms);
        CWizDialog* page = main()->PageOfTab(tab);
        GtkWidget* shown = outerOf(page->m_hWnd);
        ASSERT_NE(shown, nullptr) << kTabs[tab].caption;
        EXPECT_TRUE(gtk_widget_get_mapped(shown)) << kTabs[tab].caption;
        const GdkRectangle at = placeOf(shown);
        EXPECT_EQ(at.x, placeholder.left) << kTabs[tab].caption;
        EXPECT_EQ(at.y, placeholder.top) << kTabs[tab].caption;
        EXPECT_EQ(at.width, placeholder.Width()) << kTabs[tab].caption;
        EXPECT_EQ(at.height, placeholder.Height()) << kTabs[tab].caption;
        // Checked against all the other pages on each round, not just the previous one, so a page
        // left visible several steps earlier is also caught.
        for (int other = 0; other < kTabCount; ++other) {
            if (other == tab) continue;
            EXPECT_FALSE(gtk_widget_get_visible(outerOf(main()->PageOfTab(other)->m_hWnd))) << kTabs[other].caption;
        }
        platform::gtk::SaveWindowImage(main()->m_hWnd,
                                       gtktest::OutputFolder() + "/tab_" + std::string(kTabs[tab].caption) + ".png");
    }
}

// The pages give their list columns widths in pixels of the template font;
// every heading is still shown whole in the window's font ("PROCESS TYPE" of
// the "Initial" page was cut to "PROCESS TYPI").
TEST_F(MainWindowTest, EveryListHeadingFitsItsColumn) {
    // Counts the headings really measured. Unmapped lists are passed over, and without the final
    // check the test could succeed having compared nothing.
    int columns = 0;
    for (int tab = 0; tab < kTabCount; ++tab) {
        gtk_notebook_set_current_page(tabs(), tab);
        ASSERT_TRUE(RunLoopUntil([&] { return main()->m_TabCtrl.GetCurSel() == tab; }, testsupport::kHangLimit)) << kTabs[tab].caption;
        RunLoopFor(100ms);
        std::vector<HWND> lists;
        {
            // The lock covers only the walk through the window tree. The handles are copied out
            // and the GTK measurements follow after its release, so the model is not held while
            // widgets are queried.
            platform::ModelLock lock(platform::ModelMutex());
            // A std::function is used because the lambda calls itself for the children, which it
            // can do only through a named variable it captures. The walk also finds lists nested
            // more than one level deep.
            std::function<void(HWND)> collect = [&](HWND w) {
                if (w->kind == platform::ControlKind::ListView) lists.push_back(w);
                for (auto& c : w->children) collect(c.get());
            };
            collect(main()->PageOfTab(tab)->m_hWnd);
        }
        for (HWND list : lists) {
            GtkWidget* view = widgetOf(list);
            ASSERT_TRUE(view && GTK_IS_TREE_VIEW(view)) << kTabs[tab].caption;
            // A list that is not on the screen has no meaningful allocation for its headings, so
            // comparing widths there would give false failures.
            if (!gtk_widget_get_mapped(view)) continue;
            // GTK returns null for an index past the last column, and that ends the loop without a
            // separate count.
            for (int i = 0; GtkTreeViewColumn* c = gtk_tree_view_get_column(GTK_TREE_VIEW(view), i); ++i) {
                GtkWidget* heading = gtk_tree_view_column_get_button(c);
                ASSERT_NE(heading, nullptr);
                int natural = 0;
                // The natural width is what the heading button asks for to show its content uncut,
                // its padding included. If it asks for 96 pixels and was given 90, the comparison
                // fails, even though the title text alone might need less.
                gtk_widget_get_preferred_width(heading, nullptr, &natural);
                GtkAllocation shown;
                gtk_widget_get_allocation(heading, &shown);
                EXPECT_GE(shown.width, natural)
                    << kTabs[tab].caption << ": the heading \"" << gtk_tree_view_column_get_title(c) << "\" is cut"
                    << " fixed " << gtk_tree_view_column_get_fixed_width(c) << " width " << gtk_tree_view_column_get_width(c);
                ++columns;
            }
        }
    }
    EXPECT_GT(columns, 0);
}

TEST_F(MainWindowTest, AClickOnATabShowsItsPageAndTheKeyFilterHolds) {
    GtkNotebook* book = tabs();
    GtkWidget* dynamicTab = gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, 1));
    clickWidget(dynamicTab);
    ASSERT_TRUE(RunLoopUntil([&] { return main()->m_TabCtrl.GetCurSel() == 1; }, testsupport::kHangLimit));
    RunLoopFor(50ms);
    EXPECT_TRUE(visibleInModel(main()->PageOfTab(1)->m_hWnd));
    EXPECT_FALSE(visibleInModel(main()->PageOfTab(0)->m_hWnd));
    EXPECT_TRUE(gtk_widget_get_visible(outerOf(main()->PageOfTab(1)->m_hWnd)));
    EXPECT_FALSE(gtk_widget_get_visible(outerOf(main()->PageOfTab(0)->m_hWnd)));

    // The arrow keys do not move between tabs and Esc does not close the window.
    gtk_widget_grab_focus(GTK_WIDGET(book));
    pressKey(mainWindow(), GDK_KEY_Right);
    pressKey(mainWindow(), GDK_KEY_Escape);
    // There is no event to wait for when nothing is supposed to happen, so the loop runs for a
    // fixed time and the state is checked afterwards.
    RunLoopFor(150ms);
    EXPECT_EQ(main()->m_TabCtrl.GetCurSel(), 1);
    EXPECT_EQ(gtk_notebook_get_current_page(book), 1);
    EXPECT_TRUE(visibleInModel(main()->m_hWnd));
    EXPECT_TRUE(gtk_widget_get_visible(mainWindow()));
}

TEST_F(MainWindowTest, ClicksAndChoicesInGtkReachTheStaticPage) {
    CWizDialog* page = main()->PageOfTab(0);
    HWND report = controlOf(page, 1308);
    // The first click is expected to check the box, so the test must start from an unchecked one.
    // The second click puts it back for the tests that follow.
    ASSERT_EQ(page->IsDlgButtonChecked(1308), static_cast<UINT>(BST_UNCHECKED));
    clickWidget(widgetOf(report));
    ASSERT_TRUE(RunLoopUntil([&] { return page->IsDlgButtonChecked(1308) == BST_CHECKED; }, testsupport::kHangLimit));
    RunLoopFor(50ms);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widgetOf(report))));
    clickWidget(widgetOf(report));
    ASSERT_TRUE(RunLoopUntil([&] { return page->IsDlgButtonChecked(1308) == BST_UNCHECKED; }, testsupport::kHangLimit));
    RunLoopFor(50ms);
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widgetOf(report))));

    // A row chosen in the drop-down list becomes the model's selection.
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(1009));
    // The new rows are addressed relative to the existing count. With 3 rows present, "first"
    // becomes index 3 and "second" index 4, which is before + 1.
    const int before = combo->GetCount();
    combo->AddString("first");
    combo->AddString("second");
    RunLoopFor(50ms);
    gtk_combo_box_set_active(GTK_COMBO_BOX(widgetOf(combo->m_hWnd)), before + 1);
    RunLoopFor(50ms);
    EXPECT_EQ(combo->GetCurSel(), before + 1);
    EXPECT_EQ(std::string(combo->GetWindowTextString()), "second");
    // The higher index goes first. Deleting "first" before it would move "second" down by one and
    // make before + 1 point past the end.
    combo->DeleteString(static_cast<UINT>(before + 1));
    combo->DeleteString(static_cast<UINT>(before));
}

TEST_F(MainWindowTest, WritesOfAWorkerThreadReachTheScreen) {
    CWizDialog* page = main()->PageOfTab(0);
    auto* list = static_cast<CListCtrl*>(page->GetDlgItem(1006));
    HWND process = controlOf(page, 1004);
    const int columns = list->GetHeaderCtrl()->GetItemCount();
    std::thread worker([&] {
        // As a page's worker does: the model takes its lock, GTK is not touched.
        if (columns == 0) list->InsertColumn(0, "File", LVCFMT_LEFT, 200);
        for (int i = 0; i < 3; ++i) list->InsertItem(list->GetItemCount(), ("log" + std::to_string(i)).c_str());
        page->EnableCtrl(1004, FALSE);
        page->CheckDlgButton(1308, BST_CHECKED);
    });
    // The GTK loop does not run while this thread waits here. A write that waited for the GTK
    // thread to act would therefore never return, so reaching the next line shows that the
    // worker's calls finish without it.
    worker.join();
    GtkTreeModel* rows = nullptr;
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            // The row model is fetched again on every poll, because the view may be given another
            // one while it catches up. Both the row count and the grayed button are required, so
            // the wait ends only when the different kinds of write have arrived.
            rows = gtk_tree_view_get_model(GTK_TREE_VIEW(widgetOf(list->m_hWnd)));
            return rows && gtk_tree_model_iter_n_children(rows, nullptr) == list->GetItemCount() &&
                   !gtk_widget_get_sensitive(widgetOf(process));
        },
        testsupport::kHangLimit));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widgetOf(controlOf(page, 1308)))));

    // A click on a row selects it in the model (once the rows are laid out).
    RunLoopFor(100ms);
    const int last = list->GetItemCount() - 1;
    GtkTreeView* view = GTK_TREE_VIEW(widgetOf(list->m_hWnd));
    GtkTreePath* path = gtk_tree_path_new_from_indices(last, -1);
    GdkRectangle cell;
    // The cell's rectangle is relative to the area below the headings. It takes two conversions to
    // reach the window: first to the tree view's coordinates, which adds the heading height, then
    // through pointIn to the top-level window's.
    gtk_tree_view_get_cell_area(view, path, nullptr, &cell);
    gtk_tree_path_free(path);
    int bx = 0, by = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x + 5, cell.y + cell.height / 2, &bx, &by);
    int x = 0, y = 0;
    pointIn(GTK_WIDGET(view), &x, &y, bx, by);
    GdkWindow* top = gtk_widget_get_window(mainWindow());
    gdk_test_simulate_button(top, x, y, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(top, x, y, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE);
    EXPECT_TRUE(RunLoopUntil([&] { return list->GetItemState(last, LVIS_SELECTED) == LVIS_SELECTED; }, testsupport::kHangLimit));
    EXPECT_EQ(list->GetSelectedCount(), 1U);

    // The rows are removed and the controls reset because later tests need this list empty, among
    // them the message box test and the one that clicks on its blank area.
    list->DeleteAllItems();
    page->EnableCtrl(1004, TRUE);
    page->CheckDlgButton(1308, BST_UNCHECKED);
    RunLoopFor(50ms);
}

TEST_F(MainWindowTest, TheAboutBoxRunsModallyAndItsOkButtonEndsIt) {
    struct Watch {
        bool seenModal = false;
        int clicks = 0;
        std::chrono::steady_clock::time_point lastClick{};
    } watch;
    // While the About box's own loop runs, find it and press its OK button by mouse.
    guint tick = g_timeout_add(
        50,
        +[](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            for (HWND top : platform::TopLevelWindows()) {
                if (top->templateId != resources::IDD_ABOUTBOX) continue;
                auto* window = static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(top));
                HWND ok = top->child(IDOK);
                // The box may be listed before its widgets are ready. Such a tick is simply passed
                // over and the next one, 50 ms later, tries again.
                if (!window || !gtk_widget_get_mapped(window) || !ok) return G_SOURCE_CONTINUE;
                if (!gdk_window_is_viewable(gtk_widget_get_window(window))) return G_SOURCE_CONTINUE;
                w->seenModal = gtk_window_get_modal(GTK_WINDOW(window));
                // On a loaded machine the first click can reach the server before the
                // window is on the screen: the box is clicked again while it stays open.
                const auto now = std::chrono::steady_clock::now();
                // Ticks come about every 50 ms but clicks at least 700 ms apart, so a click in
                // progress has time to take effect. After one at 100 ms, ticks up to 800 ms do
                // nothing and the one after that clicks again.
                if (w->clicks == 0 || now - w->lastClick > 700ms) {
                    ++w->clicks;
                    w->lastClick = now;
                    clickWidget(static_cast<GtkWidget*>(platform::gtk::WidgetOf(ok)));
                }
            }
            return G_SOURCE_CONTINUE;
        },
        &watch);
    // A safety net: a box still open after ten seconds is closed.
    guint net = g_timeout_add(10000, +[](gpointer) -> gboolean {
        for (HWND top : platform::TopLevelWindows())
            if (top->templateId == resources::IDD_ABOUTBOX) platform::input::CloseWindow(top);
        return G_SOURCE_CONTINUE;
    }, nullptr);

    const auto started = std::chrono::steady_clock::now();
    platform::input::SystemMenuCommand(main()->m_hWnd, IDM_ABOUTBOX);
    // Both timers go before the test returns, because the first one holds a pointer to the local
    // watch and would otherwise write to it after its life has ended.
    g_source_remove(tick);
    g_source_remove(net);

    EXPECT_GT(watch.clicks, 0);
    EXPECT_TRUE(watch.seenModal);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 9s) << "the OK button did not end the box";
    for (HWND top : platform::TopLevelWindows()) EXPECT_NE(top->templateId, static_cast<UINT>(resources::IDD_ABOUTBOX));
    RunLoopFor(50ms);
    EXPECT_TRUE(gtk_widget_get_visible(mainWindow()));
}

// The About box is an item of the window's own system menu. The menu opens
// with Alt+Space and, where the desktop's window manager keeps Alt+Space for
// its own menu, with the right button on the window's background.
TEST_F(MainWindowTest, TheSystemMenuWithTheAboutItemOpensByKeyAndByTheRightButton) {
    // A point of the "Static" page that no control covers.
    CWizDialog* page = main()->PageOfTab(0);
    CRect pageRect;
    page->GetWindowRect(&pageRect);
    main()->ScreenToClient(&pageRect);
    int freeX = -1, freeY = -1;
    {
        platform::ModelLock lock(platform::ModelMutex());
        // Searches from the bottom row upwards in steps of 3 pixels, keeping 4 pixels from the
        // edges. Each control is widened by 2 pixels on every side, so the point is not on a
        // border. Both loops test freeX, so the first hit ends them together.
        for (int y = pageRect.Height() - 4; y > 4 && freeX < 0; y -= 3)
            for (int x = 4; x < pageRect.Width() - 4 && freeX < 0; x += 3) {
                bool covered = false;
                for (auto& c : page->m_hWnd->children)
                    covered = covered || (c->visible && c->rect.left - 2 <= x && x < c->rect.right + 2 &&
                                          c->rect.top - 2 <= y && y < c->rect.bottom + 2);
                if (!covered) {
                    // Children's rectangles are relative to the page while the click is given in
                    // the window's coordinates. With the page at left 12, a hit at x 4 is stored
                    // as 16.
                    freeX = pageRect.left + x;
                    freeY = pageRect.top + y;
                }
            }
    }
    ASSERT_GE(freeX, 0);
    GdkWindow* top = gtk_widget_get_window(mainWindow());
    const struct {
        const char* route;
        std::function<void()> open;
    } kRoutes[] = {
        {"Alt+Space", [&] { pressKey(mainWindow(), GDK_KEY_space, GDK_MOD1_MASK); }},
        {"the right button on the page",
         [&] {
             gdk_test_simulate_button(top, freeX, freeY, 3, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
             gdk_test_simulate_button(top, freeX, freeY, 3, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE);
         }},
    };
    for (const auto& r : kRoutes) {
        SCOPED_TRACE(r.route);
        GtkWidget* about = nullptr;
        auto shownMenu = [&] {
            // Cleared on each poll, so that an item found in an earlier look, whose menu has since
            // closed, is not taken for the current one.
            about = nullptr;
            // The list of attached menus belongs to GTK and is not freed, whereas the list of
            // children below is a copy that must be. Menus that are attached but not open are
            // passed over, since only a mapped one proves that the route worked.
            for (GList* m = gtk_menu_get_for_attach_widget(mainWindow()); m; m = m->next) {
                if (!gtk_widget_get_mapped(GTK_WIDGET(m->data))) continue;
                GList* items = gtk_container_get_children(GTK_CONTAINER(m->data));
                for (GList* i = items; i; i = i->next)
                    if (GTK_IS_MENU_ITEM(i->data) &&
                        std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(i->data)) ?: "") == "_About Quorvix...")
                        about = GTK_WIDGET(i->data);
                g_list_free(items);
            }
            return about != nullptr;
        };
        r.open();
        ASSERT_TRUE(RunLoopUntil(shownMenu, testsupport::kHangLimit)) << "no system menu with the About item";
        // The item chosen: the About box runs modally until it is closed.
        bool seen = false;
        // Started before the item is activated, because the modal loop can already run inside that
        // call and nothing after it would then be reached. It only closes a box that has its
        // widget, and it records that through the pointer to seen.
        guint closer = g_timeout_add(100, +[](gpointer data) -> gboolean {
            for (HWND t : platform::TopLevelWindows())
                if (t->templateId == resources::IDD_ABOUTBOX && platform::gtk::WidgetOf(t)) {
                    *static_cast<bool*>(data) = true;
                    platform::input::CloseWindow(t);
                }
            return G_SOURCE_CONTINUE;
        }, &seen);
        // As a click on the item: the menu closes, then the item acts.
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(gtk_widget_get_parent(about)), about, TRUE);
        RunLoopUntil([&] { return seen; }, testsupport::kHangLimit);
        // Removed within the same round, as seen is a local of the loop body and the timer holds
        // its address.
        g_source_remove(closer);
        EXPECT_TRUE(seen) << "the About box did not open";
        RunLoopFor(100ms);
    }
}

TEST_F(MainWindowTest, AGrayedCloseTakesTheCloseBoxAway) {
    // FALSE asks for the window's current system menu, so the item changed below is the one the
    // window uses, and not a fresh default menu.
    CMenu* menu = main()->GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(gtk_window_get_deletable(GTK_WINDOW(mainWindow())));
    menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_TRUE(RunLoopUntil([&] { return !gtk_window_get_deletable(GTK_WINDOW(mainWindow())); }, testsupport::kHangLimit));
    // Enabling the item again checks the way back and also leaves the shared window with its close
    // box for later tests.
    menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_TRUE(RunLoopUntil([&] { return gtk_window_get_deletable(GTK_WINDOW(mainWindow())) != FALSE; }, testsupport::kHangLimit));
}

// An empty combo box is drawn as high as a filled one, and a mean such as
// "25.1221858333" fits the "Static" page's height edit as it does on Windows.
TEST_F(MainWindowTest, EmptyCombosKeepTheirHeightAndEditsHoldTheirNumbers) {
    CWizDialog* page = main()->PageOfTab(0);
    auto* reference = static_cast<CComboBox*>(page->GetDlgItem(1018));
    reference->ResetContent();
    page->SetDlgItemText(1399, "25.1221858333");
    RunLoopFor(300ms);
    ASSERT_EQ(reference->GetCount(), 0);
    // The combo 1009 is the yardstick for the height, so it must really hold entries. Comparing
    // two empty ones would prove nothing.
    ASSERT_GT(static_cast<CComboBox*>(page->GetDlgItem(1009))->GetCount(), 0);
    const GdkRectangle empty = placeOf(outerOf(controlOf(page, 1018)));
    const GdkRectangle filled = placeOf(outerOf(controlOf(page, 1009)));
    EXPECT_EQ(empty.height, filled.height);
    // Equal heights alone would also pass if both combos had collapsed, so a minimum is demanded
    // as well.
    EXPECT_GE(empty.height, 12);

    GtkWidget* edit = widgetOf(controlOf(page, 1399));
    ASSERT_TRUE(GTK_IS_ENTRY(edit));
    int textWidth = 0, textHeight = 0;
    // The layout gives the width of the text as drawn in the entry's font, and the text area is
    // the room left inside the frame and padding. If the text is 84 pixels wide, an area of 80
    // would scroll part of the number out of sight.
    pango_layout_get_pixel_size(gtk_entry_get_layout(GTK_ENTRY(edit)), &textWidth, &textHeight);
    GdkRectangle area{};
    gtk_entry_get_text_area(GTK_ENTRY(edit), &area);
    EXPECT_GT(textWidth, 0);
    EXPECT_LE(textWidth, area.width);
}

TEST_F(MainWindowTest, AMessageBoxAPageShowsIsAnsweredByItsButton) {
    // Setting null hands back the service installed until now, which is kept and put back at the
    // end. The GTK dialogs replace it for this test, so the box is a real window with a button to
    // press.
    platform::UserDialogService* before = platform::SetUserDialogs(nullptr);
    platform::gtk::InstallUserDialogs();
    platform::gtk::SetOwnerWindowResolver(&platform::gtk::TopLevelWindowOf);
    // The box runs its own loop, in which an unanswered dialog would hold the test for good. The
    // watchdog destroys it after the limit, and it is cancelled at the end so that it cannot hit a
    // later test's dialog.
    const unsigned watchdog = platform::gtk::probe::DestroyUserDialogsAfter(testsupport::kHangLimit);

    // "Delete One Item" with no log listed asks for one first.
    CWizDialog* page = main()->PageOfTab(0);
    auto* list = static_cast<CListCtrl*>(page->GetDlgItem(1006));
    ASSERT_EQ(list->GetItemCount(), 0);
    std::string shownText;
    bool answered = false;
    // Armed before the click, because the box is shown from within the page's handling of it. The
    // condition waits for a dialog that has buttons, so ClickButton has something to press.
    platform::gtk::probe::WhenShown([](const platform::gtk::probe::ShownDialog& d) { return !d.buttons.empty(); },
                                    [&] {
                                        if (auto d = platform::gtk::probe::Shown()) shownText = d->text;
                                        platform::gtk::probe::SavePicture(gtktest::OutputFolder() + "/message_box.png");
                                        answered = platform::gtk::probe::ClickButton("OK");
                                    });
    clickWidget(widgetOf(controlOf(page, 1014)));
    EXPECT_TRUE(RunLoopUntil([&] { return answered; }, testsupport::kHangLimit));
    RunLoopFor(100ms);
    EXPECT_EQ(shownText, "Please Choose ASCII File Firstly!");
    EXPECT_FALSE(platform::gtk::probe::Shown().has_value()) << "the box stayed open";
    EXPECT_TRUE(visibleInModel(main()->m_hWnd));

    platform::gtk::probe::CancelTimer(watchdog);
    platform::SetUserDialogs(before);
}

// A refused run of the "INS" page (logs typed, never opened) gives its
// "Process" button back in the real window: the button stays sensitive, and
// a second click through the X server reaches the page and is refused again.
TEST_F(MainWindowTest, TheInsPagesProcessTakesAClickAgainAfterARefusedRun) {
    platform::UserDialogService* before = platform::SetUserDialogs(nullptr);
    platform::gtk::InstallUserDialogs();
    platform::gtk::SetOwnerWindowResolver(&platform::gtk::TopLevelWindowOf);
    const unsigned watchdog = platform::gtk::probe::DestroyUserDialogsAfter(testsupport::kHangLimit);

    constexpr int kInsTab = 9, kProcess = 1004, kSourcePath = 1380, kReferencePath = 1381;
    // SetUp has selected tab 0, so this page must be brought up and mapped before its button can
    // be clicked by mouse.
    platform::input::SelectTab(main()->m_TabCtrl.m_hWnd, kInsTab);
    CWizDialog* page = main()->PageOfTab(kInsTab);
    ASSERT_TRUE(RunLoopUntil([&] { return gtk_widget_get_mapped(outerOf(page->m_hWnd)) != FALSE; },
                             testsupport::kHangLimit));
    RunLoopFor(100ms);
    const std::string missing = gtktest::OutputFolder() + "/no such log.log";
    page->SetDlgItemText(kSourcePath, missing.c_str());
    page->SetDlgItemText(kReferencePath, missing.c_str());
    GtkWidget* process = widgetOf(controlOf(page, kProcess));
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE("click " + std::to_string(click));
        // In the second round this is the real check: the refusal of the first run must have left
        // the button usable. It is an ASSERT because a click on an insensitive button would bring
        // no dialog, only a long wait.
        ASSERT_TRUE(gtk_widget_is_sensitive(process));
        std::string shownText;
        bool answered = false;
        // Armed anew for each click, together with a fresh text and flag, so the second refusal
        // cannot be mistaken for the first one's leftovers.
        platform::gtk::probe::WhenShown([](const platform::gtk::probe::ShownDialog& d) { return !d.buttons.empty(); },
                                        [&] {
                                            if (auto d = platform::gtk::probe::Shown()) shownText = d->text;
                                            answered = platform::gtk::probe::ClickButton("OK");
                                        });
        clickWidget(process);
        ASSERT_TRUE(RunLoopUntil([&] { return answered; }, testsupport::kHangLimit)) << "no refusal shown";
        RunLoopFor(50ms);
        // Searching backwards from position 0 can match only at the very start, so the result is 0
        // exactly when the text has this prefix. The rest of the message is left open.
        EXPECT_EQ(shownText.rfind("Cannot read the log ", 0), 0u) << shownText;
        EXPECT_TRUE(page->GetDlgItem(kProcess)->IsWindowEnabled());
    }
    EXPECT_TRUE(gtk_widget_is_sensitive(process));
    page->SetDlgItemText(kSourcePath, "");
    page->SetDlgItemText(kReferencePath, "");

    platform::gtk::probe::CancelTimer(watchdog);
    platform::SetUserDialogs(before);
}

// Enter belongs to the dialog whose control has the focus. A click on the
// empty part of a page's list gives the list the focus, so Enter there is
// the page's, which takes no OK: the window stays. On the tab strip Enter is
// the main dialog's OK and ends it.
TEST_F(MainWindowTest, EnterAfterAClickOnAPagesListKeepsTheWindowAndOnTheTabStripEndsIt) {
    std::string why;
    if (!gtktest::OpenDrivableDisplay(&why)) GTEST_SKIP() << why;
    CWizDialog* page = main()->PageOfTab(0);
    HWND list = controlOf(page, 1006);
    // With no rows, a click low in the list is sure to land on blank area instead of selecting an
    // item.
    ASSERT_EQ(static_cast<CListCtrl*>(page->GetDlgItem(1006))->GetItemCount(), 0);
    const GdkRectangle place = placeOf(outerOf(list));
    // The pointer's origin is the list's corner, so the moves are given relative to the list. For
    // a list 200 wide and 120 high the click lands at 100, 108 within it, 12 pixels above the
    // lower edge.
    gtktest::XPointer pointer(main()->m_hWnd, CPoint(place.x, place.y));
    pointer.move({place.width / 2, place.height - 12}).press().release().send();
    // Enter may be sent only after the focus has arrived. Otherwise it would go to the control
    // that had it before, and the result would say nothing about the list.
    EXPECT_TRUE(RunLoopUntil([&] { return platform::FocusWindow() == list; }, testsupport::kHangLimit)) << "the click left the focus elsewhere";
    pointer.typeKey(GDK_KEY_Return).send();
    RunLoopFor(300ms);
    EXPECT_TRUE(visibleInModel(main()->m_hWnd));
    EXPECT_TRUE(gtk_widget_get_visible(mainWindow()));

    GtkNotebook* book = tabs();
    // Tab 0 is already the current one, so this click changes no page and serves only to move the
    // focus to the tab strip.
    clickWidget(gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, 0)));
    EXPECT_TRUE(RunLoopUntil([&] { return platform::FocusWindow() == main()->m_TabCtrl.m_hWnd; }, testsupport::kHangLimit));
    pointer.typeKey(GDK_KEY_Return).send();
    EXPECT_TRUE(RunLoopUntil([&] { return !visibleInModel(main()->m_hWnd); }, testsupport::kHangLimit)) << "Enter on the tab strip kept the window";
    // Shown again for the tests after this one.
    main()->m_bCreated = main()->m_bShown = TRUE;
    main()->ShowWindow(SW_SHOW);
    RunLoopUntil([&] { return gtk_widget_get_mapped(mainWindow()) != FALSE; }, testsupport::kHangLimit);
}

TEST_F(MainWindowTest, ShowsThePageColourAndTheProgramIcon) {
    // The window's icon is the program icon, resource 128, pixel for pixel
    // (the application object loads it in the program; this test has none).
    if (!main()->m_hIcon) main()->SetIcon(reinterpret_cast<HICON>(std::uintptr_t{resources::IDR_MAINFRAME}), TRUE);
    RunLoopFor(100ms);
    GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(mainWindow()));
    ASSERT_NE(icon, nullptr);
    int width = 0, height = 0;
    const std::uint32_t* argb = nullptr;
    ASSERT_TRUE(platform::gdi::FindIconResource(resources::IDR_MAINFRAME, &width, &height, &argb));
    ASSERT_EQ(gdk_pixbuf_get_width(icon), width);
    ASSERT_EQ(gdk_pixbuf_get_height(icon), height);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width / 2, height / 2}, std::pair{width - 7, 9}}) {
        // Rows may be padded, so the row offset uses the rowstride and not width times 4. The four
        // bytes of a pixel are red, green, blue and alpha.
        const guchar* p = gdk_pixbuf_get_pixels(icon) + y * gdk_pixbuf_get_rowstride(icon) + x * 4;
        // The resource packs a pixel into one number with alpha on top. 0xFFFAC828 has alpha 255,
        // red 250, green 200 and blue 40, which is compared with the four separate bytes of the
        // GTK picture.
        const std::uint32_t v = argb[y * width + x];
        EXPECT_EQ(p[3], v >> 24) << x << "," << y;
        // Colours are compared only where the pixel is fully opaque, as the colour stored under a
        // transparent one is not seen.
        if (p[3] == 255) {
            EXPECT_EQ(RGB(p[0], p[1], p[2]), RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF)) << x << "," << y;
        }
    }

    // A point of the "Static" page that no control covers.
    CWizDialog* page = main()->PageOfTab(0);
    CRect pageRect;
    page->GetWindowRect(&pageRect);
    main()->ScreenToClient(&pageRect);
    // Works in page coordinates with a margin of 2 pixels. A visible control from left 20 to right
    // 60 covers x from 18 to 61. The lock is taken anew for each point, so it is not held during
    // the whole search.
    auto covered = [&](int x, int y) {
        platform::ModelLock lock(platform::ModelMutex());
        for (auto& c : page->m_hWnd->children)
            if (c->visible && c->rect.left - 2 <= x && x < c->rect.right + 2 && c->rect.top - 2 <= y && y < c->rect.bottom + 2)
                return true;
        return false;
    };
    int freeX = -1, freeY = -1;
    for (int y = pageRect.Height() - 4; y > 4 && freeX < 0; y -= 3)
        for (int x = 4; x < pageRect.Width() - 4; x += 3)
            if (!covered(x, y)) {
                // These stay relative to the page, so the page's left and top are added wherever
                // the point is looked up in the window. The break leaves only the inner loop, and
                // the outer one stops because freeX is no longer negative.
                freeX = x;
                freeY = y;
                break;
            }
    ASSERT_GE(freeX, 0);
    auto shownAt = [&](const char* name) {
        const std::string shot = gtktest::OutputFolder() + "/" + name;
        EXPECT_TRUE(platform::gtk::SaveWindowImage(main()->m_hWnd, shot));
        GdkPixbuf* pixels = gdk_pixbuf_new_from_file(shot.c_str(), nullptr);
        // CLR_INVALID is no colour that RGB can produce, so a picture that cannot be read fails
        // the comparison at the caller instead of crashing here.
        if (!pixels) return CLR_INVALID;
        // The channel count is asked for because the saved picture may have three or four bytes
        // per pixel. The colour is copied out before the unref, since p points into the picture's
        // own memory.
        const guchar* p = gdk_pixbuf_get_pixels(pixels) + (pageRect.top + freeY) * gdk_pixbuf_get_rowstride(pixels) +
                          (pageRect.left + freeX) * gdk_pixbuf_get_n_channels(pixels);
        const COLORREF c = RGB(p[0], p[1], p[2]);
        g_object_unref(pixels);
        return c;
    };
    // The page's colour is what its WM_CTLCOLOR answers: the face colour,
    // then the colour the page is given.
    EXPECT_EQ(shownAt("page_colour_face.png"), GetSysColor(COLOR_BTNFACE));
    const COLORREF before = page->GetBackColor();
    page->SetBackColor(RGB(250, 200, 40));
    page->Invalidate();
    // Invalidate only requests a repaint, so the live window is polled until the new colour shows.
    // The picture is taken after that, and would otherwise risk catching the old colour.
    EXPECT_TRUE(RunLoopUntil(
        [&] {
            return gtktest::ShownColour(main()->m_hWnd, CPoint(pageRect.left + freeX, pageRect.top + freeY)) ==
                   RGB(250, 200, 40);
        },
        testsupport::kHangLimit));
    EXPECT_EQ(shownAt("page_colour_chosen.png"), RGB(250, 200, 40));
    page->SetBackColor(before);
    page->Invalidate();
    RunLoopFor(100ms);
}

}  // namespace
