#include "platform/gtk/gtk_backend.h"

#include "platform/gtk/user_dialog_marks.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/process.h"
#include "platform/gdi/surface.h"
#include "platform/ui/controls.h"
#include "platform/ui/cwnd.h"
#include "platform/ui/input.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window_model.h"

namespace platform::gtk {

namespace {

// The template font every dialog of the program names ("MS Shell Dlg" 8 and
// its relatives) is shown with the desktop's sans-serif face at that size;
// CJK texts fall back to a CJK face through fontconfig.
constexpr const char* kDialogFont = "Sans 8";

// Compact widgets: template rectangles are sized for the dense controls of a
// classic dialog, so GTK's default paddings and minimum heights are taken away.
constexpr const char* kStyleSheet = R"css(
.gw-dialog, .gw-dialog * { font-family: Sans; font-size: 8pt; }
.gw-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }
.gw-dialog entry { min-height: 0; padding: 0 3px; }
.gw-dialog combobox button, .gw-dialog combobox entry { min-height: 0; padding-top: 0; padding-bottom: 0; }
.gw-dialog combobox arrow { min-width: 10px; min-height: 10px; }
.gw-dialog checkbutton, .gw-dialog radiobutton { min-height: 0; padding: 0; }
.gw-dialog check, .gw-dialog radio { min-width: 11px; min-height: 11px; margin: 0 4px 0 0; }
.gw-dialog progressbar trough, .gw-dialog progressbar progress { min-height: 4px; }
.gw-dialog progressbar { min-height: 0; }
.gw-dialog treeview { padding: 0; }
.gw-dialog treeview header button { padding: 0 4px; min-height: 0; }
.gw-dialog scrollbar slider { min-width: 6px; min-height: 6px; }
.gw-dialog notebook.gw-tabs > header { padding: 0; }
.gw-dialog notebook.gw-tabs > header > tabs > tab { min-height: 0; min-width: 0; padding: 2px 6px; }
.gw-dialog notebook.gw-tabs > stack { background: none; }
.gw-dialog notebook.gw-tabs { background: none; }
)css";

using Serial = std::uint64_t;

enum class Holder { None, TopLevel, Child };

// The widgets that show one window of the model.
struct Native {
    WindowState* state = nullptr;  // valid while the model keeps a window of this serial
    ControlKind kind = ControlKind::Custom;
    GtkWidget* outer = nullptr;   // placed in the parent's fixed (the GtkWindow for top level)
    GtkWidget* widget = nullptr;  // the control itself
    GtkWidget* fixed = nullptr;   // dialogs: where their children are placed
    GtkWidget* radioOff = nullptr;  // radio buttons: the unseen partner that takes the check away
    GtkWidget* parentFixed = nullptr;
    GtkListStore* store = nullptr;  // list views and combo boxes
    bool topLevel = false;
    bool shownOnce = false;
    CRect placed{-1, -1, -1, -1};
    // What the widgets show now, to leave unchanged values alone.
    std::vector<std::string> comboRows;
    std::vector<std::string> tabs;
    std::vector<ListColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::string css;
    GtkCssProvider* fontProvider = nullptr;
    // Windows that paint themselves (their class handles WM_PAINT) and icon
    // statics are shown on a drawing area with the window's surface.
    GtkWidget* canvas = nullptr;
    bool paintPending = true;  // WM_PAINT is due before the surface is shown again
    HICON shownIcon = nullptr;
    // Colours a dialog chose for the control (WM_CTLCOLOR).
    std::string colorCss;
    GtkCssProvider* colorProvider = nullptr;
};

struct Dirty {
    WindowState* window;
    Serial serial;
    bool repaint;  // the window's surface is to be painted again (WM_PAINT)
};

class Backend final : public ModelObserver {
public:
    void install();

    // ModelObserver: any thread, model lock held. Only notes the change.
    void windowChanged(WindowState& window, Change change) override;
    void wakeUp() override;

    void flush();
    Native* nativeOf(HWND window);
    void modalLoop(HWND dialog, const std::function<bool()>& ended);

    // Signal handlers look their window up by serial; null when it has gone.
    WindowState* liveState(Serial serial);
    void afterInput(Serial serial) {
        std::lock_guard lock(mutex_);
        requestFlushLocked(serial);
    }
    bool syncing() const { return syncing_; }

    // The mouse over a window: queued as its message with the point in its
    // client coordinates (input::Mouse, so the capture is respected) and
    // handled at once, unless a modal mouse loop is reading the queue: then
    // that loop takes it.
    void mouse(Serial serial, UINT message, CPoint at, UINT keyFlags);
    // A point of the screen (root coordinates) in a window's client
    // coordinates as the model places the window; the top-level window's
    // place on the screen is GTK's. The model's place counts even while GTK
    // has not moved a window's widgets yet (a window that follows the mouse).
    CPoint clientPoint(Serial serial, double xRoot, double yRoot, double x, double y);
    // A press that follows the last one on the same window with the same
    // button within the desktop's double-click time and distance.
    bool doubleClick(Serial serial, const GdkEventButton& event);
    // The waiter of GetMessage: paints what is invalid (WM_PAINT when the
    // queue is empty), shows what the loop drew, then runs the main loop
    // once. False when no window holds the mouse any more or the window
    // holding it is not on the screen: nothing more will come.
    bool waitForInput();
    // Posted messages are pumped here only while no modal mouse loop reads
    // them and the thread is not waiting for a run.
    void pumpUnlessLoopReads() {
        if (mouseLoopDepth_ == 0 && runWaitDepth_ == 0) PumpMessages();
    }

    // The run waiter (platform::SetRunWaiter): while a page waits for an
    // outside program in this thread, the windows paint and show the busy
    // cursor, and what a person does to them is dropped. See waitForRun.
    void waitForRun(const std::function<bool()>& ended);
    // True for an event that is dropped because the thread waits for a run.
    bool dropsWhileWaiting(GdkEvent* event) const;
    // Runs `call` (the close of a window asked for while a run is waited
    // for) as outside the wait: posted messages, dialogs and nested waits
    // behave as they always do until it returns.
    void outsideTheWait(const std::function<void()>& call);
    // The model's cursor on the drawing area under the mouse.
    void showCursor(GtkWidget* canvas);

    // The last left-button press on a window's surface, for a drag the page asks for.
    void notePress(const GdkEventButton& event) {
        pressButton_ = event.button;
        pressX_ = static_cast<int>(event.x_root);
        pressY_ = static_cast<int>(event.y_root);
        pressTime_ = event.time;
    }
    void beginMove(HWND window);

    // WM_PAINT to a window (its surface is then up to date); true when it painted.
    bool paint(WindowState* w);
    void surfaceReleased(HWND window);
    // Control colours are asked of the pages outside the model lock.
    void refreshColors();  // and which controls paint themselves

private:
    void placeCanvas(WindowState* w, Native& n);
    void makeCanvas(WindowState* w, Native& n);
    void syncIcon(WindowState* w, Native& n);
    void requestFlushLocked(Serial serial);
    void scheduleFlushLocked();
    Native* ensureNative(WindowState* w);
    void createWidgets(WindowState* w, Native& n);
    void sync(WindowState* w, Native& n);
    void syncList(WindowState* w, Native& n);
    void syncCombo(WindowState* w, Native& n);
    void syncTabs(WindowState* w, Native& n);
    void syncFont(WindowState* w, Native& n);
    void destroyNative(Native& n);

    std::mutex mutex_;  // guards dirty_, dirtySet_, doomed_ and the schedule flags
    std::vector<Dirty> dirty_;
    std::unordered_set<Serial> dirtySet_;
    std::vector<Serial> doomed_;
    bool flushScheduled_ = false;
    std::atomic<bool> pumpScheduled_{false};

    // User-interface thread only.
    std::unordered_map<Serial, Native> natives_;
    bool syncing_ = false;
    WindowState* shownFocus_ = nullptr;
    Serial shownFocusSerial_ = 0;
    std::vector<Serial> modalStack_;
    guint pressButton_ = 0;
    int pressX_ = 0;
    int pressY_ = 0;
    guint32 pressTime_ = 0;
    HWND paintingNow_ = nullptr;
    std::vector<Serial> colorQueue_;
    bool colorsScheduled_ = false;
    std::unordered_set<Serial> repaint_;  // guarded by mutex_: windows to paint again
    int mouseLoopDepth_ = 0;  // modal mouse loops waiting in GetMessage
    int runWaitDepth_ = 0;    // waits for a run in progress (0 while a close runs outside them)
    std::vector<GdkWindow*> busyCovers_;  // over each top-level window while a run is waited for
    GdkCursor* busyCursor_ = nullptr;
    void coverWindows();
    void uncoverWindows();
    Serial lastPressSerial_ = 0;
    guint lastPressButton_ = 0;
    guint32 lastPressTime_ = 0;
    double lastPressX_ = 0;
    double lastPressY_ = 0;
};

Backend* theBackend = nullptr;

gpointer toPointer(Serial s) { return reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(s)); }
Serial toSerial(gpointer p) { return static_cast<Serial>(reinterpret_cast<std::uintptr_t>(p)); }

// "&Open" -> "_Open", "&&" -> "&", "_" -> "__": Windows mnemonics as GTK's.
std::string mnemonicText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

std::string withoutMnemonics(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Multi-line edits keep CR LF line ends in the model; GTK shows LF.
std::string toModelLines(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n' && (p == text || p[-1] != '\r')) out += '\r';
        out += *p;
    }
    return out;
}

// GTK widgets take UTF-8 only; text that is not valid UTF-8 is shown with
// its bad bytes replaced rather than dropped.
std::string displayable(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out = fixed;
    g_free(fixed);
    return out;
}

std::string faceFor(const std::string& face) {
    static const char* const kDialogFaces[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Microsoft Sans Serif",
                                               "Tahoma", "System"};
    for (const char* f : kDialogFaces)
        if (face == f) return "Sans";
    return face;
}

// A tooltip control's tip on its tool: the text in the tip's colours while
// it is active, none otherwise.
void syncTip(const WindowState* w, GtkWidget* widget) {
    std::string markup;
    if (w->tipActive && !w->tipText.empty()) {
        gchar* escaped = g_markup_escape_text(displayable(w->tipText).c_str(), -1);
        char colours[80];
        std::snprintf(colours, sizeof colours, "<span background=\"#%02X%02X%02X\" foreground=\"#%02X%02X%02X\">",
                      GetRValue(w->tipBackground), GetGValue(w->tipBackground), GetBValue(w->tipBackground),
                      GetRValue(w->tipTextColor), GetGValue(w->tipTextColor), GetBValue(w->tipTextColor));
        markup = std::string(colours) + escaped + "</span>";
        g_free(escaped);
    }
    gchar* now = gtk_widget_get_tooltip_markup(widget);
    const bool same = now ? markup == now : markup.empty();
    g_free(now);
    if (!same) gtk_widget_set_tooltip_markup(widget, markup.empty() ? nullptr : markup.c_str());
}

UINT virtualKeyOf(guint keyval) {
    switch (keyval) {
        case GDK_KEY_Escape: return VK_ESCAPE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: return VK_RETURN;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left: return VK_LEFT;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right: return VK_RIGHT;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: return VK_UP;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down: return VK_DOWN;
        case GDK_KEY_F4: return VK_F4;
        default: return 0;
    }
}

// ---- signal handlers: a person's actions into the model ----

void onButtonClicked(GtkButton*, gpointer data) {
    if (!theBackend || theBackend->syncing()) return;
    Serial serial = toSerial(data);
    if (WindowState* w = theBackend->liveState(serial)) input::Click(w);
    // Whatever the model decided (a plain check box does not toggle itself)
    // is shown again.
    theBackend->afterInput(serial);
}

void onEntryChanged(GtkEditable* editable, gpointer data) {
    if (!theBackend || theBackend->syncing()) return;
    Serial serial = toSerial(data);
    WindowState* w = theBackend->liveState(serial);
    if (!w) return;
    const char* text = gtk_entry_get_text(GTK_ENTRY(editable));
    if (w->kind == ControlKind::ComboBox) {
        // Choosing a row also writes the entry; only typed text counts here.
        Native* n = theBackend->nativeOf(w);
        if (n && gtk_combo_box_get_active(GTK_COMBO_BOX(n->widget)) >= 0) return;
    }
    input::TypeText(w, text ? text : "");
    theBackend->afterInput(serial);
}

void onTextBufferChanged(GtkTextBuffer* buffer, gpointer data) {
    if (!theBackend || theBackend->syncing()) return;
    Serial serial = toSerial(data);
    WindowState* w = theBackend->liveState(serial);
    if (!w) return;
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    input::TypeText(w, toModelLines(text));
    g_free(text);
    theBackend->afterInput(serial);
}

void onComboChanged(GtkComboBox* combo, gpointer data) {
    if (!theBackend || theBackend->syncing()) return;
    Serial serial = toSerial(data);
    WindowState* w = theBackend->liveState(serial);
    if (!w) return;
    int row = gtk_combo_box_get_active(combo);
    if (row >= 0) input::ChooseComboRow(w, row);
    theBackend->afterInput(serial);
}

void onSwitchPage(GtkNotebook*, GtkWidget*, guint page, gpointer data) {
    if (!theBackend || theBackend->syncing()) return;
    Serial serial = toSerial(data);
    if (WindowState* w = theBackend->liveState(serial)) input::SelectTab(w, static_cast<int>(page));
    // A page that keeps its tab (TCN_SELCHANGING) gets it shown back.
    theBackend->afterInput(serial);
}

gboolean onListButtonPress(GtkWidget* view, GdkEventButton* event, gpointer data) {
    if (!theBackend || event->button != 1) return FALSE;
    if (event->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view))) return FALSE;  // the headings
    Serial serial = toSerial(data);
    WindowState* w = theBackend->liveState(serial);
    if (!w) return TRUE;
    int row = -1;
    GtkTreePath* path = nullptr;
    if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), static_cast<gint>(event->x), static_cast<gint>(event->y),
                                      &path, nullptr, nullptr, nullptr)) {
        row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    gtk_widget_grab_focus(view);
    if (event->type == GDK_2BUTTON_PRESS) {
        if (row >= 0) input::DoubleClickListRow(w, row);
    } else if (event->type == GDK_BUTTON_PRESS) {
        input::ClickListRow(w, row, (event->state & GDK_CONTROL_MASK) != 0);
    }
    theBackend->afterInput(serial);
    return TRUE;  // the model keeps the selection; the view follows it
}

gboolean onListKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (!theBackend) return FALSE;
    if (event->keyval != GDK_KEY_Up && event->keyval != GDK_KEY_Down && event->keyval != GDK_KEY_KP_Up &&
        event->keyval != GDK_KEY_KP_Down)
        return FALSE;
    Serial serial = toSerial(data);
    WindowState* w = theBackend->liveState(serial);
    if (!w) return TRUE;
    int row, count;
    {
        ModelLock lock(ModelMutex());
        row = w->selectionMark;
        count = static_cast<int>(w->rows.size());
    }
    const bool up = event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_KP_Up;
    int next = row < 0 ? 0 : row + (up ? -1 : 1);
    if (count > 0 && next >= 0 && next < count) input::ClickListRow(w, next);
    theBackend->afterInput(serial);
    return TRUE;
}

gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    if (!theBackend || theBackend->syncing()) return FALSE;
    if (WindowState* w = theBackend->liveState(toSerial(data))) SetFocusWindow(w);
    return FALSE;
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    // The close box asks the dialog (SC_CLOSE); the model decides whether it goes.
    if (theBackend) {
        Serial serial = toSerial(data);
        if (WindowState* w = theBackend->liveState(serial))
            theBackend->outsideTheWait([w] { input::CloseWindow(w); });
        theBackend->pumpUnlessLoopReads();
        theBackend->afterInput(serial);
    }
    return TRUE;
}

void onSystemMenuItem(GtkMenuItem* item, gpointer data) {
    if (!theBackend) return;
    auto id = static_cast<UINT>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "gw-command")));
    Serial serial = toSerial(data);
    if (WindowState* w = theBackend->liveState(serial)) input::SystemMenuCommand(w, id);
    theBackend->afterInput(serial);
}

// The window's system menu: Minimize and Close, then what the dialog appended.
void showSystemMenu(GtkWidget* window, Serial serial, const GdkEvent* trigger) {
    WindowState* w = theBackend->liveState(serial);
    if (!w) return;
    std::vector<MenuItem> items;
    std::vector<UINT> grayed;
    {
        ModelLock lock(ModelMutex());
        grayed = w->grayedSystemCommands;
        if (!(w->style & WS_SYSMENU)) return;
        if (w->style & WS_MINIMIZEBOX) items.push_back({MF_STRING, SC_MINIMIZE, "Mi&nimize"});
        items.push_back({MF_STRING, SC_CLOSE, "&Close"});
        for (const MenuItem& m : w->systemMenu) items.push_back(m);
    }
    GtkWidget* menu = gtk_menu_new();
    for (const MenuItem& m : items) {
        GtkWidget* item;
        if (m.flags & MF_SEPARATOR) {
            item = gtk_separator_menu_item_new();
        } else {
            item = gtk_menu_item_new_with_mnemonic(mnemonicText(displayable(m.text)).c_str());
            g_object_set_data(G_OBJECT(item), "gw-command", GUINT_TO_POINTER(static_cast<guint>(m.id)));
            g_signal_connect(item, "activate", G_CALLBACK(onSystemMenuItem), toPointer(serial));
            const auto command = static_cast<UINT>(m.id);
            if (std::find(grayed.begin(), grayed.end(), command) != grayed.end()) gtk_widget_set_sensitive(item, FALSE);
        }
        gtk_widget_show(item);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_menu_attach_to_widget(GTK_MENU(menu), window, nullptr);
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                         // Destroyed once an item's activation has run.
                         g_idle_add(+[](gpointer m) -> gboolean {
                             gtk_widget_destroy(GTK_WIDGET(m));
                             return G_SOURCE_REMOVE;
                         }, shell);
                     }),
                     nullptr);
    gtk_menu_popup_at_pointer(GTK_MENU(menu), trigger);
}

UINT keyFlagsOf(guint state, guint button, bool press, bool release);

gboolean onWindowButtonPress(GtkWidget* window, GdkEventButton* event, gpointer data) {
    if (!theBackend || event->type != GDK_BUTTON_PRESS) return FALSE;
    Serial serial = toSerial(data);
    WindowState* w = theBackend->liveState(serial);
    if (!w) return FALSE;
    if (event->button == 3) {
        showSystemMenu(window, serial, reinterpret_cast<GdkEvent*>(event));
        return TRUE;
    }
    if (event->button == 1) {
        // A press on the dialog's own surface (not on a control).
        theBackend->notePress(*event);
        theBackend->mouse(serial, WM_LBUTTONDOWN,
                          theBackend->clientPoint(serial, event->x_root, event->y_root, event->x, event->y),
                          keyFlagsOf(event->state, event->button, true, false));
        theBackend->afterInput(serial);
    }
    return FALSE;
}

gboolean onWindowKeyPress(GtkWidget* window, GdkEventKey* event, gpointer data) {
    if (!theBackend) return FALSE;
    Serial serial = toSerial(data);
    WindowState* top = theBackend->liveState(serial);
    if (!top) return FALSE;
    const bool alt = (event->state & GDK_MOD1_MASK) != 0;
    if (alt && event->keyval == GDK_KEY_space) {
        showSystemMenu(window, serial, reinterpret_cast<GdkEvent*>(event));
        return TRUE;
    }
    const UINT vk = virtualKeyOf(event->keyval);
    if (!vk) return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    bool system = false;
    switch (vk) {
        case VK_ESCAPE: break;
        case VK_RETURN:
            // A focused button is pressed by GTK; a multi-line edit takes the line end.
            if (focus && (GTK_IS_BUTTON(focus) || GTK_IS_TEXT_VIEW(focus))) return FALSE;
            break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
            // Arrow keys reach the model on the tab control; elsewhere they stay GTK's.
            if (!focus || !GTK_IS_NOTEBOOK(focus)) return FALSE;
            break;
        case VK_F4:
            if (!alt) return FALSE;
            system = true;
            break;
        default: return FALSE;
    }
    HWND target = FocusWindow();
    {
        ModelLock lock(ModelMutex());
        if (!target || target->topLevel() != top) target = top;
    }
    input::PressKey(vk, system, target);
    theBackend->pumpUnlessLoopReads();
    theBackend->afterInput(serial);
    return TRUE;
}

// ---- drawing ----

constexpr DWORD kIconStatic = 0x3;   // SS_ICON: a static that shows an icon

bool isIconStatic(const WindowState* w) { return w->kind == ControlKind::Static && (w->style & 0x1F) == kIconStatic; }

// "#128" or "128": the icon resource an icon static names.
UINT iconIdOf(const std::string& text) {
    const char* p = text.c_str();
    if (*p == '#') ++p;
    UINT id = 0;
    for (; *p >= '0' && *p <= '9'; ++p) id = id * 10 + static_cast<UINT>(*p - '0');
    return *p ? 0 : id;
}

GdkPixbuf* pixbufOfIcon(UINT id) {
    int width = 0, height = 0;
    const std::uint32_t* argb = nullptr;
    if (!gdi::FindIconResource(id, &width, &height, &argb) || width <= 0 || height <= 0) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            guchar* p = pixels + y * stride + x * 4;
            p[0] = static_cast<guchar>((v >> 16) & 0xFF);
            p[1] = static_cast<guchar>((v >> 8) & 0xFF);
            p[2] = static_cast<guchar>(v & 0xFF);
            p[3] = static_cast<guchar>(v >> 24);
        }
    return pixbuf;
}

void setSourceColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Shows a window's surface at the origin of the widget.
void paintSurface(cairo_t* cr, HWND window) {
    gdi::PixelView v = gdi::WindowSurface(window);
    if (!v || v.stride != v.width) return;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, v.width);
    if (stride != v.width * 4) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(v.pixels),
                                                                   CAIRO_FORMAT_RGB24, v.width, v.height, stride);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
}

std::string cssColor(COLORREF c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

gboolean onDialogDraw(GtkWidget*, cairo_t* cr, gpointer data);
gboolean onCanvasDraw(GtkWidget*, cairo_t* cr, gpointer data);
gboolean onCanvasButton(GtkWidget*, GdkEventButton* event, gpointer data);
gboolean onCanvasMotion(GtkWidget*, GdkEventMotion* event, gpointer data);
gboolean onCanvasGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer data);

gboolean pumpSource(gpointer) {
    if (theBackend) theBackend->pumpUnlessLoopReads();
    return G_SOURCE_CONTINUE;
}

// A message box or other user dialog asked while its window was not shown
// yet (during the window's set-up) becomes transient for the window when it
// appears, and every open user dialog is raised above it again: without a
// window manager, the window mapped last would cover them.
void KeepUserDialogsAbove(GtkWindow* shown) {
    GList* windows = gtk_window_list_toplevels();
    std::vector<std::pair<int, GtkWindow*>> dialogs;
    for (GList* w = windows; w; w = w->next) {
        GtkWindow* window = GTK_WINDOW(w->data);
        const int order = UserDialogOrder(GTK_WIDGET(window));
        if (order > 0 && window != shown && gtk_widget_get_visible(GTK_WIDGET(window)))
            dialogs.emplace_back(order, window);
    }
    g_list_free(windows);
    std::sort(dialogs.begin(), dialogs.end());
    for (const auto& [order, dialog] : dialogs) {
        if (gtk_window_get_transient_for(dialog) == nullptr) gtk_window_set_transient_for(dialog, shown);
        if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(dialog))) gdk_window_raise(gdk);
    }
}

// ---- Backend ----

void Backend::install() {
    // Dialog base units from the template font, as measured on this screen:
    // the average width of the 52 letters and the font's height. The
    // template font's digits are five sixths of its base unit wide; where this
    // face's digits are wider the base unit grows with them, so that numbers
    // the templates' edits hold on Windows ("25.1221858333") fit here too.
    PangoContext* context = gdk_pango_context_get();
    PangoFontDescription* font = pango_font_description_from_string(kDialogFont);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "0123456789", -1);
    int digitsWidth = 0, digitsHeight = 0;
    pango_layout_get_pixel_size(layout, &digitsWidth, &digitsHeight);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
    const int fontHeight =
        PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    g_object_unref(layout);
    pango_font_description_free(font);
    g_object_unref(context);
    const int fromLetters = (width / 26 + 1) / 2;
    const int fromDigits = (digitsWidth * 6 / 10 + 2) / 5;  // digit width * 6 / 5, rounded
    SetDialogBaseUnits(std::max(fromLetters, fromDigits), fontHeight > 0 ? fontHeight : height);

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kStyleSheet, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    AddModelObserver(this);
    gdi::SetSurfaceObserver([this](HWND window) { surfaceReleased(window); });
    SetModalLoop([this](HWND dialog, const std::function<bool()>& ended) { modalLoop(dialog, ended); });
    SetWindowMoveHandler([this](HWND window) { beginMove(window); });
    SetMessageWaiter([this] { return waitForInput(); });
    SetRunWaiter([this](const std::function<bool()>& ended) { waitForRun(ended); });
    gdk_event_handler_set(
        +[](GdkEvent* event, gpointer) {
            if (theBackend && theBackend->dropsWhileWaiting(event)) return;
            gtk_main_do_event(event);
        },
        nullptr, nullptr);

    // Timers of the model fall due without a wake-up: a short periodic pump
    // serves them, also inside nested (modal) loops.
    GSource* timer = g_timeout_source_new(10);
    g_source_set_can_recurse(timer, TRUE);
    g_source_set_callback(timer, pumpSource, nullptr, nullptr);
    g_source_attach(timer, nullptr);
    g_source_unref(timer);

    // Windows made before the backend came are shown too.
    ModelLock lock(ModelMutex());
    std::function<void(WindowState*)> note = [&](WindowState* w) {
        windowChanged(*w, Change::Created);
        for (auto& c : w->children) note(c.get());
    };
    for (WindowState* w : TopLevelWindows()) note(w);
}

void Backend::windowChanged(WindowState& window, Change change) {
    std::lock_guard lock(mutex_);
    if (change == Change::Destroyed) {
        doomed_.push_back(window.serial);
        scheduleFlushLocked();
        return;
    }
    // A window that paints itself paints again when something it shows
    // changed or an area of it was invalidated; a bare UpdateWindow (or a
    // focus change) leaves what it drew outside WM_PAINT on the screen.
    if ((change != Change::Redraw && change != Change::Focus) || !window.invalidRects.empty())
        repaint_.insert(window.serial);
    if (dirtySet_.insert(window.serial).second) dirty_.push_back({&window, window.serial, false});
    scheduleFlushLocked();
}

void Backend::requestFlushLocked(Serial serial) {
    // Called on the user-interface thread after input: the window's state is
    // shown again whether or not the model changed it.
    auto it = natives_.find(serial);
    if (it != natives_.end() && it->second.state && dirtySet_.insert(serial).second)
        dirty_.push_back({it->second.state, serial, false});
    scheduleFlushLocked();
}

void Backend::scheduleFlushLocked() {
    if (flushScheduled_) return;
    flushScheduled_ = true;
    // Before GTK lays out and draws (those run at lower priorities).
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, [](gpointer) -> gboolean {
        if (theBackend) theBackend->flush();
        return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
}

void Backend::wakeUp() {
    if (pumpScheduled_.exchange(true)) {
        g_main_context_wakeup(nullptr);
        return;
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer) -> gboolean {
        if (!theBackend) return G_SOURCE_REMOVE;
        theBackend->pumpScheduled_ = false;
        theBackend->pumpUnlessLoopReads();
        return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
}

WindowState* Backend::liveState(Serial serial) {
    auto it = natives_.find(serial);
    if (it == natives_.end()) return nullptr;
    ModelLock lock(ModelMutex());
    WindowState* w = it->second.state;
    return IsLiveWindow(w) && w->serial == serial ? w : nullptr;
}

Native* Backend::nativeOf(HWND window) {
    if (!window) return nullptr;
    Serial serial;
    {
        ModelLock lock(ModelMutex());
        if (!IsLiveWindow(window)) return nullptr;
        serial = window->serial;
    }
    auto it = natives_.find(serial);
    return it == natives_.end() ? nullptr : &it->second;
}

void Backend::destroyNative(Native& n) {
    if (n.fontProvider) g_object_unref(n.fontProvider);
    if (n.colorProvider) g_object_unref(n.colorProvider);
    if (n.canvas) {
        gtk_widget_destroy(n.canvas);
        g_object_unref(n.canvas);
    }
    if (n.store) g_object_unref(n.store);
    if (n.radioOff) {
        gtk_widget_destroy(n.radioOff);
        g_object_unref(n.radioOff);
    }
    if (n.outer) {
        gtk_widget_destroy(n.outer);
        g_object_unref(n.outer);
    }
    if (n.widget && n.widget != n.outer) g_object_unref(n.widget);
    n = Native{};
}

void Backend::flush() {
    ModelLock modelLock(ModelMutex());
    std::vector<Dirty> dirty;
    std::vector<Serial> doomed;
    {
        std::lock_guard lock(mutex_);
        dirty.swap(dirty_);
        dirtySet_.clear();
        for (Dirty& d : dirty) d.repaint = repaint_.count(d.serial) != 0;
        repaint_.clear();
        doomed.swap(doomed_);
        flushScheduled_ = false;
    }
    syncing_ = true;
    for (Serial s : doomed) {
        auto it = natives_.find(s);
        if (it == natives_.end()) continue;
        destroyNative(it->second);
        natives_.erase(it);
    }
    for (const Dirty& d : dirty) {
        if (!IsLiveWindow(d.window) || d.window->serial != d.serial) continue;
        if (Native* n = ensureNative(d.window)) {
            if (d.repaint) n->paintPending = true;
            sync(d.window, *n);
        }
    }
    // The focus follows the model's.
    WindowState* focus = FocusWindow();
    if (focus != shownFocus_ || (focus && focus->serial != shownFocusSerial_)) {
        shownFocus_ = focus;
        shownFocusSerial_ = focus ? focus->serial : 0;
        if (Native* n = focus ? nativeOf(focus) : nullptr) {
            if (n->widget && gtk_widget_get_visible(n->widget) && gtk_widget_get_can_focus(n->widget))
                gtk_widget_grab_focus(n->widget);
            else if (n->kind == ControlKind::ComboBox && n->widget)
                if (GtkWidget* entry = gtk_bin_get_child(GTK_BIN(n->widget))) gtk_widget_grab_focus(entry);
        }
    }
    syncing_ = false;
}

Native* Backend::ensureNative(WindowState* w) {
    auto it = natives_.find(w->serial);
    if (it != natives_.end()) return &it->second;
    GtkWidget* parentFixed = nullptr;
    if (w->parent) {
        Native* p = ensureNative(w->parent);
        if (!p || !p->fixed) return nullptr;  // only dialogs hold controls
        parentFixed = p->fixed;
    }
    Native& n = natives_[w->serial];
    n.state = w;
    n.kind = w->kind;
    n.parentFixed = parentFixed;
    n.topLevel = w->parent == nullptr;
    createWidgets(w, n);
    if (!n.outer) {
        natives_.erase(w->serial);
        return nullptr;
    }
    g_object_ref(n.outer);
    if (n.widget != n.outer) g_object_ref(n.widget);
    if (parentFixed) {
        gtk_fixed_put(GTK_FIXED(parentFixed), n.outer, 0, 0);
        gtk_widget_show_all(n.outer);
        gtk_widget_set_visible(n.outer, FALSE);
    }
    // Every sync after this one sees the new widgets.
    sync(w, n);
    return &n;
}

void Backend::createWidgets(WindowState* w, Native& n) {
    const gpointer data = toPointer(w->serial);
    const DWORD type = w->style & BS_TYPEMASK;
    switch (w->kind) {
        case ControlKind::Custom:
        case ControlKind::Dialog: {
            n.fixed = gtk_fixed_new();
            if (w->kind == ControlKind::Dialog) g_signal_connect(n.fixed, "draw", G_CALLBACK(onDialogDraw), data);
            if (n.topLevel) {
                GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
                gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
                gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
                gtk_style_context_add_class(gtk_widget_get_style_context(window), "gw-dialog");
                gtk_container_add(GTK_CONTAINER(window), n.fixed);
                gtk_widget_show(n.fixed);
                gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
                g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), data);
                g_signal_connect(window, "key-press-event", G_CALLBACK(onWindowKeyPress), data);
                g_signal_connect(window, "button-press-event", G_CALLBACK(onWindowButtonPress), data);
                n.outer = n.widget = window;
            } else {
                n.outer = n.widget = n.fixed;
            }
            if (w->kind == ControlKind::Custom) makeCanvas(w, n);
            break;
        }
        case ControlKind::Static:
            n.outer = n.widget = gtk_label_new(nullptr);
            gtk_label_set_line_wrap(GTK_LABEL(n.widget), TRUE);
            gtk_label_set_line_wrap_mode(GTK_LABEL(n.widget), PANGO_WRAP_WORD_CHAR);
            gtk_label_set_yalign(GTK_LABEL(n.widget), 0.0F);
            break;
        case ControlKind::Edit:
            if (w->style & ES_MULTILINE) {
                n.widget = gtk_text_view_new();
                gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(n.widget),
                                            (w->style & ES_AUTOHSCROLL) ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
                n.outer = gtk_scrolled_window_new(nullptr, nullptr);
                gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(n.outer), GTK_SHADOW_IN);
                gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(n.outer),
                                               (w->style & WS_HSCROLL) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL,
                                               (w->style & WS_VSCROLL) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
                gtk_container_add(GTK_CONTAINER(n.outer), n.widget);
                g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(n.widget)), "changed",
                                 G_CALLBACK(onTextBufferChanged), data);
            } else {
                n.outer = n.widget = gtk_entry_new();
                gtk_entry_set_width_chars(GTK_ENTRY(n.widget), 1);
                g_signal_connect(n.widget, "changed", G_CALLBACK(onEntryChanged), data);
            }
            g_signal_connect(n.widget, "focus-in-event", G_CALLBACK(onFocusIn), data);
            break;
        case ControlKind::PushButton:
            n.outer = n.widget = gtk_button_new_with_label("");
            gtk_button_set_use_underline(GTK_BUTTON(n.widget), TRUE);
            g_signal_connect(n.widget, "clicked", G_CALLBACK(onButtonClicked), data);
            g_signal_connect(n.widget, "focus-in-event", G_CALLBACK(onFocusIn), data);
            break;
        case ControlKind::CheckBox:
            n.outer = n.widget = gtk_check_button_new_with_label("");
            gtk_button_set_use_underline(GTK_BUTTON(n.widget), TRUE);
            if (type == BS_3STATE || type == BS_AUTO3STATE) {
                // The third state is shown as GTK's inconsistent check.
            }
            g_signal_connect(n.widget, "clicked", G_CALLBACK(onButtonClicked), data);
            g_signal_connect(n.widget, "focus-in-event", G_CALLBACK(onFocusIn), data);
            break;
        case ControlKind::RadioButton:
            // Each radio button has its own GTK group with an unseen partner:
            // the model says which of a group is checked (possibly none).
            n.radioOff = gtk_radio_button_new(nullptr);
            g_object_ref_sink(n.radioOff);
            n.outer = n.widget = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(n.radioOff), "");
            gtk_button_set_use_underline(GTK_BUTTON(n.widget), TRUE);
            g_signal_connect(n.widget, "clicked", G_CALLBACK(onButtonClicked), data);
            g_signal_connect(n.widget, "focus-in-event", G_CALLBACK(onFocusIn), data);
            break;
        case ControlKind::GroupBox:
            n.outer = n.widget = gtk_frame_new(nullptr);
            break;
        case ControlKind::ComboBox: {
            const bool editable = (w->style & 0x3) != CBS_DROPDOWNLIST;
            n.widget = editable ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
            n.outer = n.widget;
            // One text line high even while the box has no rows: an empty
            // text cell would otherwise shrink the box to its frame.
            GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(n.widget));
            for (GList* c = cells; c; c = c->next) {
                if (GTK_IS_CELL_RENDERER_TEXT(c->data))
                    gtk_cell_renderer_text_set_fixed_height_from_font(GTK_CELL_RENDERER_TEXT(c->data), 1);
            }
            g_list_free(cells);
            g_signal_connect(n.widget, "changed", G_CALLBACK(onComboChanged), data);
            if (editable) {
                GtkWidget* entry = gtk_bin_get_child(GTK_BIN(n.widget));
                gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
                g_signal_connect(entry, "changed", G_CALLBACK(onEntryChanged), data);
                g_signal_connect(entry, "focus-in-event", G_CALLBACK(onFocusIn), data);
            } else {
                g_signal_connect(n.widget, "focus-in-event", G_CALLBACK(onFocusIn), data);
            }
            break;
        }
        case ControlKind::ListView: {
            n.widget = gtk_tree_view_new();
            gtk_tree_view_set_enable_search(GTK_TREE_VIEW(n.widget), FALSE);
            n.outer = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(n.outer), GTK_SHADOW_IN);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(n.outer), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
            gtk_container_add(GTK_CONTAINER(n.outer), n.widget);
            g_signal_connect(n.widget, "button-press-event", G_CALLBACK(onListButtonPress), data);
            g_signal_connect(n.widget, "key-press-event", G_CALLBACK(onListKeyPress), data);
            g_signal_connect(n.widget, "focus-in-event", G_CALLBACK(onFocusIn), data);
            break;
        }
        case ControlKind::TabControl:
            n.outer = n.widget = gtk_notebook_new();
            gtk_notebook_set_show_border(GTK_NOTEBOOK(n.widget), FALSE);
            gtk_style_context_add_class(gtk_widget_get_style_context(n.widget), "gw-tabs");
            g_signal_connect_after(n.widget, "switch-page", G_CALLBACK(onSwitchPage), data);
            g_signal_connect(n.widget, "focus-in-event", G_CALLBACK(onFocusIn), data);
            break;
        case ControlKind::ProgressBar:
            n.outer = n.widget = gtk_progress_bar_new();
            break;
    }
}

void Backend::sync(WindowState* w, Native& n) {
    const std::string text = displayable(w->text);
    switch (w->kind) {
        case ControlKind::Custom:
        case ControlKind::Dialog:
            if (n.topLevel) {
                gtk_window_set_title(GTK_WINDOW(n.outer), text.c_str());
                // A grayed Close leaves the window without its close box.
                const bool closable = std::find(w->grayedSystemCommands.begin(), w->grayedSystemCommands.end(),
                                                static_cast<UINT>(SC_CLOSE)) == w->grayedSystemCommands.end();
                if (static_cast<bool>(gtk_window_get_deletable(GTK_WINDOW(n.outer))) != closable)
                    gtk_window_set_deletable(GTK_WINDOW(n.outer), closable);
            }
            break;
        case ControlKind::Static: {
            GtkLabel* label = GTK_LABEL(n.widget);
            const std::string shown = withoutMnemonics(text);
            if (shown != gtk_label_get_text(label)) gtk_label_set_text(label, shown.c_str());
            const DWORD align = w->style & 0x3;
            gtk_label_set_xalign(label, align == SS_CENTER ? 0.5F : align == SS_RIGHT ? 1.0F : 0.0F);
            gtk_label_set_justify(label, align == SS_CENTER  ? GTK_JUSTIFY_CENTER
                                         : align == SS_RIGHT ? GTK_JUSTIFY_RIGHT
                                                             : GTK_JUSTIFY_LEFT);
            break;
        }
        case ControlKind::Edit:
            if (GTK_IS_TEXT_VIEW(n.widget)) {
                GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(n.widget));
                GtkTextIter start, end;
                gtk_text_buffer_get_bounds(buffer, &start, &end);
                gchar* now = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
                if (toModelLines(now) != text && std::string(now) != text)
                    gtk_text_buffer_set_text(buffer, text.c_str(), -1);
                g_free(now);
                gtk_text_view_set_editable(GTK_TEXT_VIEW(n.widget), !(w->style & ES_READONLY));
                gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(n.widget), !(w->style & ES_READONLY));
            } else {
                GtkEntry* entry = GTK_ENTRY(n.widget);
                if (text != gtk_entry_get_text(entry)) gtk_entry_set_text(entry, text.c_str());
                gtk_editable_set_editable(GTK_EDITABLE(entry), !(w->style & ES_READONLY));
                if (w->textLimit > 0) gtk_entry_set_max_length(entry, w->textLimit);
            }
            break;
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: {
            const std::string label = mnemonicText(text);
            const char* now = gtk_button_get_label(GTK_BUTTON(n.widget));
            if (!now || label != now) gtk_button_set_label(GTK_BUTTON(n.widget), label.c_str());
            if (w->kind == ControlKind::PushButton) {
                gtk_widget_set_can_default(n.widget, TRUE);
            } else {
                const bool checked = w->check == BST_CHECKED;
                if (w->kind == ControlKind::CheckBox)
                    gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(n.widget), w->check == BST_INDETERMINATE);
                if (checked) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(n.widget), TRUE);
                else if (w->kind == ControlKind::RadioButton) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(n.radioOff), TRUE);
                else gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(n.widget), FALSE);
            }
            break;
        }
        case ControlKind::GroupBox: {
            const std::string label = withoutMnemonics(text);
            const char* now = gtk_frame_get_label(GTK_FRAME(n.widget));
            if (label.empty()) {
                if (now) gtk_frame_set_label(GTK_FRAME(n.widget), nullptr);
            } else if (!now || label != now) {
                gtk_frame_set_label(GTK_FRAME(n.widget), label.c_str());
            }
            break;
        }
        case ControlKind::ComboBox: syncCombo(w, n); break;
        case ControlKind::ListView: syncList(w, n); break;
        case ControlKind::TabControl: syncTabs(w, n); break;
        case ControlKind::ProgressBar: {
            const int span = w->rangeHigh - w->rangeLow;
            double fraction = span > 0 ? static_cast<double>(w->position - w->rangeLow) / span : 0.0;
            fraction = std::clamp(fraction, 0.0, 1.0);
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(n.widget), fraction);
            break;
        }
    }

    syncFont(w, n);
    syncTip(w, n.outer);
    gtk_widget_set_sensitive(n.outer, w->enabled);

    // Placement: children at their rectangle in the parent dialog's client
    // area; a top-level window takes the size of its client area.
    const CRect& r = w->rect;
    const int width = std::max(0, static_cast<int>(r.Width()));
    const int height = std::max(0, static_cast<int>(r.Height()));
    if (n.topLevel) {
        if (r != n.placed) {
            gtk_widget_set_size_request(n.fixed, width, height);
            gtk_window_resize(GTK_WINDOW(n.outer), std::max(1, width), std::max(1, height));
            if (n.placed.left != -1 && (r.left != n.placed.left || r.top != n.placed.top))
                gtk_window_move(GTK_WINDOW(n.outer), r.left, r.top);
            n.placed = r;
        }
    } else if (r != n.placed) {
        gtk_fixed_move(GTK_FIXED(n.parentFixed), n.outer, r.left, r.top);
        // A combo box's rectangle includes its dropped-down list: the box
        // itself is one line high, as high as an edit of the templates (12
        // dialog units), with rows or without, editable or not.
        const int comboHeight = static_cast<int>(DialogUnitsToPixels(CRect(0, 0, 0, 12)).Height());
        gtk_widget_set_size_request(n.outer, width, w->kind == ControlKind::ComboBox ? comboHeight : height);
        n.placed = r;
    }

    if (n.topLevel) {
        if (w->visible && !w->minimized) {
            if (!gtk_widget_get_visible(n.outer)) {
                // A later top-level window stays above the one it came from.
                for (auto& [s, other] : natives_) {
                    if (&other != &n && other.topLevel && other.outer && gtk_widget_get_visible(other.outer))
                        gtk_window_set_transient_for(GTK_WINDOW(n.outer), GTK_WINDOW(other.outer));
                }
                gtk_widget_show(n.outer);
                n.shownOnce = true;
                KeepUserDialogsAbove(GTK_WINDOW(n.outer));
            }
            if (gtk_widget_get_realized(n.outer) &&
                (gdk_window_get_state(gtk_widget_get_window(n.outer)) & GDK_WINDOW_STATE_ICONIFIED))
                gtk_window_deiconify(GTK_WINDOW(n.outer));
        } else if (w->visible && w->minimized) {
            if (!gtk_widget_get_visible(n.outer)) gtk_widget_show(n.outer);
            gtk_window_iconify(GTK_WINDOW(n.outer));
        } else if (gtk_widget_get_visible(n.outer)) {
            gtk_widget_hide(n.outer);
        }
    } else if (gtk_widget_get_visible(n.outer) != static_cast<gboolean>(w->visible)) {
        gtk_widget_set_visible(n.outer, w->visible);
    }
    gtk_widget_queue_draw(n.outer);

    if (n.topLevel) syncIcon(w, n);
    if (n.canvas) placeCanvas(w, n);
    const bool mayPaint = w->kind == ControlKind::Static || w->kind == ControlKind::ProgressBar || w->kind == ControlKind::Custom;
    if (w->kind == ControlKind::Dialog)  // a dialog's new colours reach its controls
        for (auto& c : w->children)
            if (c->kind == ControlKind::Static || c->isButtonLike()) colorQueue_.push_back(c->serial);
    if (mayPaint || w->isButtonLike() || w->kind == ControlKind::Dialog) {
        colorQueue_.push_back(w->serial);
        if (!colorsScheduled_) {
            colorsScheduled_ = true;
            g_idle_add_full(G_PRIORITY_HIGH_IDLE + 10, [](gpointer) -> gboolean {
                if (theBackend) theBackend->refreshColors();
                return G_SOURCE_REMOVE;
            }, nullptr, nullptr);
        }
    }
}

void Backend::syncIcon(WindowState* w, Native& n) {
    HICON icon = w->bigIcon ? w->bigIcon : w->smallIcon;
    if (icon == n.shownIcon) return;
    n.shownIcon = icon;
    GdkPixbuf* pixbuf = icon ? pixbufOfIcon(gdi::IconResourceId(icon)) : nullptr;
    gtk_window_set_icon(GTK_WINDOW(n.outer), pixbuf);
    if (pixbuf) g_object_unref(pixbuf);
}

void Backend::makeCanvas(WindowState* w, Native& n) {
    const gpointer data = toPointer(w->serial);
    n.canvas = gtk_drawing_area_new();
    g_object_ref(n.canvas);
    gtk_widget_add_events(n.canvas, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(n.canvas, "draw", G_CALLBACK(onCanvasDraw), data);
    g_signal_connect(n.canvas, "button-press-event", G_CALLBACK(onCanvasButton), data);
    g_signal_connect(n.canvas, "button-release-event", G_CALLBACK(onCanvasButton), data);
    g_signal_connect(n.canvas, "motion-notify-event", G_CALLBACK(onCanvasMotion), data);
    g_signal_connect(n.canvas, "grab-broken-event", G_CALLBACK(onCanvasGrabBroken), data);
    if (n.kind == ControlKind::Custom) {
        // A window of our own: the area fills its container, over which its
        // child windows are placed.
        gtk_fixed_put(GTK_FIXED(n.fixed), n.canvas, 0, 0);
        gtk_widget_show(n.canvas);
    } else {
        gtk_fixed_put(GTK_FIXED(n.parentFixed), n.canvas, w->rect.left, w->rect.top);
    }
    n.paintPending = true;
}

// The drawing area stands in for the control's widget, at its rectangle (a
// window of our own: it fills the window's container).
void Backend::placeCanvas(WindowState* w, Native& n) {
    const int width = std::max(0, static_cast<int>(w->rect.Width()));
    const int height = std::max(0, static_cast<int>(w->rect.Height()));
    if (n.kind == ControlKind::Custom) {
        gtk_widget_set_size_request(n.canvas, width, height);
    } else {
        gtk_fixed_move(GTK_FIXED(n.parentFixed), n.canvas, w->rect.left, w->rect.top);
        gtk_widget_set_size_request(n.canvas, width, height);
        gtk_widget_set_visible(n.outer, FALSE);
        gtk_widget_set_visible(n.canvas, w->visible);
    }
    gtk_widget_queue_draw(n.canvas);
}

bool Backend::paint(WindowState* w) {
    HWND before = paintingNow_;
    paintingNow_ = w;
    const bool painted = gdi::PaintWindow(w);
    paintingNow_ = before;
    if (painted) {
        // Painted: the window is valid again (GetUpdateRect finds nothing).
        ModelLock lock(ModelMutex());
        if (IsLiveWindow(w)) w->invalidRects.clear();
    }
    return painted;
}

CPoint Backend::clientPoint(Serial serial, double xRoot, double yRoot, double x, double y) {
    const CPoint local(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    WindowState* w = liveState(serial);
    if (!w) return local;
    HWND top;
    {
        ModelLock lock(ModelMutex());
        top = w->topLevel();
    }
    Native* t = nativeOf(top);
    GdkWindow* surface = t && t->topLevel && t->outer ? gtk_widget_get_window(t->outer) : nullptr;
    if (!surface) return local;
    gint originX = 0, originY = 0;
    gdk_window_get_origin(surface, &originX, &originY);
    const CRect topRect = ScreenRect(top);
    const CRect mine = ScreenRect(w);
    return CPoint(static_cast<int>(std::floor(xRoot)) - originX + topRect.left - mine.left,
                  static_cast<int>(std::floor(yRoot)) - originY + topRect.top - mine.top);
}

void Backend::mouse(Serial serial, UINT message, CPoint at, UINT keyFlags) {
    WindowState* w = liveState(serial);
    if (!w) return;
    input::Mouse(w, message, at, keyFlags);
    pumpUnlessLoopReads();
}

bool Backend::doubleClick(Serial serial, const GdkEventButton& event) {
    gint time = 400;
    gint distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &time, "gtk-double-click-distance", &distance,
                 nullptr);
    const bool twice = serial == lastPressSerial_ && event.button == lastPressButton_ &&
                       event.time - lastPressTime_ <= static_cast<guint32>(std::max(0, time)) &&
                       std::abs(event.x - lastPressX_) <= distance && std::abs(event.y - lastPressY_) <= distance;
    // A third press starts again: down, up, double click, up, down ...
    lastPressSerial_ = twice ? 0 : serial;
    lastPressButton_ = event.button;
    lastPressTime_ = event.time;
    lastPressX_ = event.x;
    lastPressY_ = event.y;
    return twice;
}

bool Backend::waitForInput() {
    flush();
    HWND capture = ::GetCapture();
    if (!capture) return false;
    Native* holder = nativeOf(capture);
    HWND top;
    {
        ModelLock lock(ModelMutex());
        top = capture->topLevel();
    }
    Native* shown = nativeOf(top);
    if (!holder || !shown || !shown->outer || !gtk_widget_get_visible(shown->outer)) return false;
    // What is invalid is painted before the loop waits, as the window
    // system sends WM_PAINT once the queue is empty; what the loop drew
    // through a client context is shown as it is.
    std::vector<Serial> due;
    for (auto& [s, n] : natives_)
        if (n.canvas && n.paintPending && gtk_widget_get_visible(n.canvas)) due.push_back(s);
    for (Serial s : due) {
        WindowState* w = liveState(s);
        auto it = natives_.find(s);
        if (!w || it == natives_.end()) continue;
        it->second.paintPending = false;
        GtkWidget* canvas = it->second.canvas;
        paint(w);
        gtk_widget_queue_draw(canvas);
    }
    if ((holder = nativeOf(capture)) && holder->canvas) gtk_widget_queue_draw(holder->canvas);
    ++mouseLoopDepth_;
    g_main_context_iteration(nullptr, TRUE);
    --mouseLoopDepth_;
    return true;
}

void Backend::waitForRun(const std::function<bool()>& ended) {
    if (ended()) return;
    ++runWaitDepth_;
    const bool covering = busyCovers_.empty();
    flush();
    if (covering) coverWindows();
    // A tick wakes the loop to look at the run again; the loop itself runs
    // what paints (the model's changes, GTK's layout and drawing, exposures)
    // while the event handler drops input and the model's messages wait.
    const guint tick = g_timeout_add(20, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!ended()) {
        flush();
        for (GdkWindow* cover : busyCovers_)
            if (!gdk_window_is_destroyed(cover)) gdk_window_raise(cover);
        g_main_context_iteration(nullptr, TRUE);
    }
    // What the person did up to the run's end is dropped too: the display's
    // queue is read once more before input flows again.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
    for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
    g_source_remove(tick);
    if (covering) uncoverWindows();
    --runWaitDepth_;
}

bool Backend::dropsWhileWaiting(GdkEvent* event) const {
    if (runWaitDepth_ == 0) return false;
    switch (event->type) {
        case GDK_MOTION_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_SCROLL:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
        case GDK_PAD_BUTTON_PRESS:
        case GDK_PAD_BUTTON_RELEASE:
        case GDK_PAD_RING:
        case GDK_PAD_STRIP:
            break;
        default: return false;  // exposures, sizes, focus, crossings and the close request pass
    }
    // A message box a worker asks for meanwhile is answered as always.
    GtkWidget* target = gtk_get_event_widget(event);
    GtkWidget* top = target ? gtk_widget_get_toplevel(target) : nullptr;
    return !(top && GTK_IS_WINDOW(top) && UserDialogOrder(top) > 0);
}

void Backend::outsideTheWait(const std::function<void()>& call) {
    const int waits = runWaitDepth_;
    runWaitDepth_ = 0;
    call();
    runWaitDepth_ = waits;
}

// An input-only window over the whole of each shown top-level window: the
// pointer shows the busy cursor wherever it is over the window, and no
// control underneath lights up or shows its tip.
void Backend::coverWindows() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    if (!busyCursor_) busyCursor_ = gdk_cursor_new_for_display(display, GDK_WATCH);
    for (auto& [serial, n] : natives_) {
        if (!n.topLevel || !n.outer || !gtk_widget_get_mapped(n.outer)) continue;
        GdkWindow* top = gtk_widget_get_window(n.outer);
        if (!top) continue;
        GdkWindowAttr attributes{};
        attributes.wclass = GDK_INPUT_ONLY;
        attributes.window_type = GDK_WINDOW_CHILD;
        attributes.x = 0;
        attributes.y = 0;
        attributes.width = std::max(1, gdk_window_get_width(top));
        attributes.height = std::max(1, gdk_window_get_height(top));
        attributes.cursor = busyCursor_;
        attributes.event_mask = 0;
        GdkWindow* cover = gdk_window_new(top, &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_CURSOR);
        g_object_ref(cover);  // ours until it is taken away, also when its window goes first
        gdk_window_show(cover);
        busyCovers_.push_back(cover);
    }
    gdk_display_flush(display);
}

void Backend::uncoverWindows() {
    for (GdkWindow* cover : busyCovers_) {
        if (!gdk_window_is_destroyed(cover)) gdk_window_destroy(cover);
        g_object_unref(cover);
    }
    busyCovers_.clear();
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

void Backend::showCursor(GtkWidget* canvas) {
    GdkWindow* surface = canvas ? gtk_widget_get_window(canvas) : nullptr;
    if (!surface) return;
    static const struct {
        LPCTSTR shape;
        const char* name;
    } kShapes[] = {{IDC_CROSS, "crosshair"},    {IDC_SIZENWSE, "nwse-resize"}, {IDC_SIZENESW, "nesw-resize"},
                   {IDC_SIZEWE, "ew-resize"},   {IDC_SIZENS, "ns-resize"},     {IDC_SIZEALL, "move"},
                   {IDC_HAND, "pointer"}};
    const UINT shape = CursorShapeId(::GetCursor());
    const char* name = nullptr;  // the arrow: the desktop's own
    for (const auto& k : kShapes)
        if (CursorShapeId(LoadCursor(nullptr, k.shape)) == shape) name = k.name;
    const char* now = static_cast<const char*>(g_object_get_data(G_OBJECT(canvas), "gw-cursor"));
    if ((now == nullptr && name == nullptr) || (now && name && std::string(now) == name)) return;
    GdkCursor* cursor = name ? gdk_cursor_new_from_name(gdk_window_get_display(surface), name) : nullptr;
    gdk_window_set_cursor(surface, cursor);
    if (cursor) g_object_unref(cursor);
    g_object_set_data(G_OBJECT(canvas), "gw-cursor", const_cast<char*>(name));
}

void Backend::surfaceReleased(HWND window) {
    // Drawing outside WM_PAINT (a client context) shows at once; our own
    // painting is shown by the draw handler that asked for it.
    if (window == paintingNow_) return;
    Native* n = nativeOf(window);
    if (n && n->canvas) gtk_widget_queue_draw(n->canvas);
    else if (n && n->fixed) gtk_widget_queue_draw(n->fixed);
}

void Backend::refreshColors() {
    colorsScheduled_ = false;
    std::vector<Serial> queue;
    queue.swap(colorQueue_);
    std::sort(queue.begin(), queue.end());
    queue.erase(std::unique(queue.begin(), queue.end()), queue.end());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (Serial s : queue) {
        WindowState* w = liveState(s);
        if (!w) continue;
        auto it = natives_.find(s);
        if (it == natives_.end()) continue;
        // A control whose class paints itself (it opens a paint context on
        // WM_PAINT) and an icon static are shown on a drawing area.
        bool mayPaint;
        {
            ModelLock lock(ModelMutex());
            mayPaint = !it->second.topLevel && it->second.parentFixed &&
                       (w->kind == ControlKind::Static || w->kind == ControlKind::ProgressBar || w->kind == ControlKind::Custom);
        }
        if (mayPaint && !it->second.canvas && (isIconStatic(w) || paint(w))) {
            it = natives_.find(s);
            if (it == natives_.end() || !liveState(s)) continue;
            makeCanvas(w, it->second);
            ModelLock lock(ModelMutex());
            placeCanvas(w, it->second);
        }
        it = natives_.find(s);
        if (it == natives_.end() || !liveState(s)) continue;
        if (!(w->kind == ControlKind::Static || w->isButtonLike())) continue;
        const gdi::ControlColors colors = gdi::ColorsOf(w);
        it = natives_.find(s);
        if (it == natives_.end() || !liveState(s)) continue;
        Native& n = it->second;
        std::string css;
        if (colors.background != face) css += " background-color: " + cssColor(colors.background) + ";";
        if (colors.textChosen) css += " color: " + cssColor(colors.text) + ";";
        if (!css.empty()) css = "* {" + css + " }";
        if (css == n.colorCss || !n.widget) continue;
        GtkStyleContext* context = gtk_widget_get_style_context(n.widget);
        if (n.colorProvider) {
            gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(n.colorProvider));
            g_object_unref(n.colorProvider);
            n.colorProvider = nullptr;
        }
        n.colorCss = css;
        if (css.empty()) continue;
        n.colorProvider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(n.colorProvider, css.c_str(), -1, nullptr);
        gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(n.colorProvider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);
        gtk_widget_queue_draw(n.outer);
    }
}

gboolean onDialogDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    if (!theBackend) return FALSE;
    WindowState* w = theBackend->liveState(toSerial(data));
    if (!w) return FALSE;
    setSourceColor(cr, gdi::ColorsOf(w).background);
    cairo_paint(cr);
    if (theBackend->paint(w)) paintSurface(cr, w);  // a dialog that paints itself
    return FALSE;  // the controls are drawn over it
}

gboolean onCanvasDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    if (!theBackend) return FALSE;
    WindowState* w = theBackend->liveState(toSerial(data));
    if (!w) return FALSE;
    if (isIconStatic(w)) {
        std::string text;
        {
            ModelLock lock(ModelMutex());
            text = w->text;
        }
        setSourceColor(cr, gdi::ColorsOf(w).background);
        cairo_paint(cr);
        if (GdkPixbuf* pixbuf = pixbufOfIcon(iconIdOf(text))) {
            gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
            cairo_paint(cr);
            g_object_unref(pixbuf);
        }
        return TRUE;
    }
    Native* n = theBackend->nativeOf(w);
    if (n && n->paintPending) {
        n->paintPending = false;
        theBackend->paint(w);
    }
    paintSurface(cr, w);
    return TRUE;
}

// The key-state word of a mouse message: the buttons held and Shift and
// Ctrl, as they are after the event (a press holds its button, a release
// no longer does).
UINT keyFlagsOf(guint state, guint button, bool press, bool release) {
    UINT flags = 0;
    if (state & GDK_BUTTON1_MASK) flags |= MK_LBUTTON;
    if (state & GDK_BUTTON3_MASK) flags |= MK_RBUTTON;
    if (state & GDK_SHIFT_MASK) flags |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK) flags |= MK_CONTROL;
    const UINT own = button == 1 ? MK_LBUTTON : button == 3 ? MK_RBUTTON : 0;
    if (press) flags |= own;
    if (release) flags &= ~own;
    return flags;
}

// The mouse on a window that paints itself reaches it as its messages:
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK and the right button's.
// The desktop's own double and triple presses are left out: a second press
// close to the first is the double click, as the window system does it.
gboolean onCanvasButton(GtkWidget* canvas, GdkEventButton* event, gpointer data) {
    if (!theBackend) return FALSE;
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    if (event->button != 1 && event->button != 3) return TRUE;
    const Serial serial = toSerial(data);
    if (!theBackend->liveState(serial)) return FALSE;
    const bool press = event->type == GDK_BUTTON_PRESS;
    const bool left = event->button == 1;
    UINT message;
    if (press) {
        if (left) theBackend->notePress(*event);  // a window the page moves by its caption
        const bool twice = theBackend->doubleClick(serial, *event);
        message = left ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN);
    } else {
        message = left ? WM_LBUTTONUP : WM_RBUTTONUP;
    }
    theBackend->mouse(serial, message, theBackend->clientPoint(serial, event->x_root, event->y_root, event->x, event->y),
                      keyFlagsOf(event->state, event->button, press, !press));
    theBackend->showCursor(canvas);
    return TRUE;
}

gboolean onCanvasMotion(GtkWidget* canvas, GdkEventMotion* event, gpointer data) {
    if (!theBackend) return FALSE;
    const Serial serial = toSerial(data);
    if (!theBackend->liveState(serial)) return FALSE;
    theBackend->mouse(serial, WM_MOUSEMOVE, theBackend->clientPoint(serial, event->x_root, event->y_root, event->x, event->y),
                      keyFlagsOf(event->state, 0, false, false));
    theBackend->showCursor(canvas);
    return TRUE;
}

// Another program (or a grab of our own, such as a menu) took the mouse
// from the button that held it: the window loses the capture, so that its
// modal loop ends as it does when the system takes the mouse away.
gboolean onCanvasGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer data) {
    if (!theBackend) return FALSE;
    WindowState* w = theBackend->liveState(toSerial(data));
    if (w && ::GetCapture() == w) ReleaseCapture();
    return FALSE;
}

void Backend::syncFont(WindowState* w, Native& n) {
    std::string css;
    const FontDescription& f = w->font;
    if (w->kind != ControlKind::Dialog && (!f.face.empty() || f.pointsTimes10 > 0 || f.weight != 400 || f.italic)) {
        css = "* {";
        if (!f.face.empty()) css += " font-family: \"" + faceFor(f.face) + "\";";
        if (f.pointsTimes10 > 0) css += " font-size: " + std::to_string(f.pointsTimes10 / 10) + "." +
                                        std::to_string(f.pointsTimes10 % 10) + "pt;";
        if (f.weight != 400 && f.weight > 0) css += " font-weight: " + std::to_string(f.weight) + ";";
        if (f.italic) css += " font-style: italic;";
        css += " }";
    }
    if (css == n.css) return;
    GtkStyleContext* context = gtk_widget_get_style_context(n.widget);
    if (n.fontProvider) {
        gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(n.fontProvider));
        g_object_unref(n.fontProvider);
        n.fontProvider = nullptr;
    }
    n.css = css;
    if (css.empty()) return;
    // Quotes in a face name would end the CSS string: such faces are not used.
    if (f.face.find_first_of("\"\\;{}") != std::string::npos) return;
    n.fontProvider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(n.fontProvider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(n.fontProvider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

void Backend::syncCombo(WindowState* w, Native& n) {
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(n.widget);
    std::vector<std::string> rows;
    rows.reserve(w->comboRows.size());
    for (const ComboRow& r : w->comboRows) rows.push_back(displayable(r.text));
    if (rows != n.comboRows) {
        gtk_combo_box_text_remove_all(combo);
        for (const std::string& r : rows) gtk_combo_box_text_append_text(combo, r.c_str());
        n.comboRows = rows;
    }
    const int selection = w->comboSelection < static_cast<int>(rows.size()) ? w->comboSelection : -1;
    if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != selection) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), selection);
    if (gtk_combo_box_get_has_entry(GTK_COMBO_BOX(combo))) {
        GtkEntry* entry = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo)));
        const std::string text = displayable(w->text);
        if (text != gtk_entry_get_text(entry)) gtk_entry_set_text(entry, text.c_str());
    }
}

void Backend::syncTabs(WindowState* w, Native& n) {
    GtkNotebook* book = GTK_NOTEBOOK(n.widget);
    std::vector<std::string> tabs;
    for (const std::string& t : w->tabs) tabs.push_back(displayable(t));
    if (tabs != n.tabs) {
        while (gtk_notebook_get_n_pages(book) > 0) gtk_notebook_remove_page(book, -1);
        for (const std::string& t : tabs) {
            // The tab control shows only its tabs: the pages are dialogs of their own.
            GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            gtk_widget_show(empty);
            GtkWidget* label = gtk_label_new_with_mnemonic(mnemonicText(t).c_str());
            gtk_notebook_append_page(book, empty, label);
        }
        n.tabs = tabs;
    }
    if (w->tabSelection >= 0 && w->tabSelection < static_cast<int>(tabs.size()) &&
        gtk_notebook_get_current_page(book) != w->tabSelection)
        gtk_notebook_set_current_page(book, w->tabSelection);
}

void Backend::syncList(WindowState* w, Native& n) {
    GtkTreeView* view = GTK_TREE_VIEW(n.widget);
    const bool columnsChanged =
        n.columns.size() != w->columns.size() ||
        !std::equal(n.columns.begin(), n.columns.end(), w->columns.begin(), [](const ListColumn& a, const ListColumn& b) {
            return a.heading == b.heading && a.format == b.format && a.width == b.width;
        });
    const int columnCount = std::max<int>(1, static_cast<int>(w->columns.size()));
    if (columnsChanged) {
        while (GtkTreeViewColumn* c = gtk_tree_view_get_column(view, 0)) gtk_tree_view_remove_column(view, c);
        if (n.store) g_object_unref(n.store);
        std::vector<GType> types(static_cast<size_t>(columnCount), G_TYPE_STRING);
        n.store = gtk_list_store_newv(columnCount, types.data());
        gtk_tree_view_set_model(view, GTK_TREE_MODEL(n.store));
        for (int i = 0; i < static_cast<int>(w->columns.size()); ++i) {
            const ListColumn& col = w->columns[static_cast<size_t>(i)];
            GtkCellRenderer* cell = gtk_cell_renderer_text_new();
            const float align = col.format == LVCFMT_RIGHT ? 1.0F : col.format == LVCFMT_CENTER ? 0.5F : 0.0F;
            g_object_set(cell, "xalign", align, "ypad", 0, nullptr);
            GtkTreeViewColumn* c = gtk_tree_view_column_new_with_attributes(displayable(col.heading).c_str(), cell,
                                                                            "text", i, nullptr);
            gtk_tree_view_column_set_sizing(c, GTK_TREE_VIEW_COLUMN_FIXED);
            gtk_tree_view_column_set_resizable(c, TRUE);
            gtk_tree_view_column_set_alignment(c, align);
            gtk_tree_view_append_column(view, c);
        }
        // The pages give column widths in pixels of the template font; a
        // heading this window's font draws wider is shown whole: its column
        // is as wide as the heading needs (the model keeps the page's width).
        // Measured once all headings are in place, as a heading's frame
        // depends on its place in the row.
        for (int i = 0; i < static_cast<int>(w->columns.size()); ++i) {
            GtkTreeViewColumn* c = gtk_tree_view_get_column(view, i);
            int headingWidth = 0;
            if (GtkWidget* heading = c ? gtk_tree_view_column_get_button(c) : nullptr)
                gtk_widget_get_preferred_width(heading, nullptr, &headingWidth);
            if (c) gtk_tree_view_column_set_fixed_width(c, std::max({1, w->columns[static_cast<size_t>(i)].width, headingWidth}));
        }
        n.columns = w->columns;
        n.rows.clear();
    }
    gtk_tree_view_set_grid_lines(view, (w->listExStyle & LVS_EX_GRIDLINES) ? GTK_TREE_VIEW_GRID_LINES_BOTH
                                                                          : GTK_TREE_VIEW_GRID_LINES_NONE);
    gtk_tree_view_set_headers_visible(view, !w->columns.empty());

    std::vector<std::vector<std::string>> rows;
    rows.reserve(w->rows.size());
    for (const ListRow& r : w->rows) {
        std::vector<std::string> cells(static_cast<size_t>(columnCount));
        for (size_t c = 0; c < cells.size() && c < r.cells.size(); ++c) cells[c] = displayable(r.cells[c]);
        rows.push_back(std::move(cells));
    }
    if (rows != n.rows) {
        gtk_list_store_clear(n.store);
        for (const auto& cells : rows) {
            GtkTreeIter it;
            gtk_list_store_append(n.store, &it);
            for (int c = 0; c < columnCount; ++c) {
                GValue v = G_VALUE_INIT;
                g_value_init(&v, G_TYPE_STRING);
                g_value_set_string(&v, cells[static_cast<size_t>(c)].c_str());
                gtk_list_store_set_value(n.store, &it, c, &v);
                g_value_unset(&v);
            }
        }
        n.rows = std::move(rows);
    }
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    gtk_tree_selection_set_mode(selection, (w->style & LVS_SINGLESEL) ? GTK_SELECTION_SINGLE : GTK_SELECTION_MULTIPLE);
    for (size_t i = 0; i < w->rows.size(); ++i) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(i), -1);
        const bool selected = (w->rows[i].state & LVIS_SELECTED) != 0;
        if (selected != static_cast<bool>(gtk_tree_selection_path_is_selected(selection, path))) {
            if (selected) gtk_tree_selection_select_path(selection, path);
            else gtk_tree_selection_unselect_path(selection, path);
        }
        gtk_tree_path_free(path);
    }
}

void Backend::modalLoop(HWND dialog, const std::function<bool()>& ended) {
    Serial serial;
    {
        ModelLock lock(ModelMutex());
        serial = dialog ? dialog->serial : 0;
    }
    modalStack_.push_back(serial);
    // A dialog opened from inside a modal mouse loop has the queue to itself.
    const int mouseLoops = mouseLoopDepth_;
    mouseLoopDepth_ = 0;
    const int runWaits = runWaitDepth_;
    runWaitDepth_ = 0;
    bool madeModal = false;
    while (!ended()) {
        PumpMessages();
        flush();
        if (!madeModal) {
            if (Native* n = nativeOf(dialog); n && n->topLevel) {
                gtk_window_set_modal(GTK_WINDOW(n->outer), TRUE);
                madeModal = true;
            }
        }
        if (ended()) break;
        g_main_context_iteration(nullptr, TRUE);
    }
    mouseLoopDepth_ = mouseLoops;
    runWaitDepth_ = runWaits;
    modalStack_.pop_back();
}

}  // namespace

// The window manager moves the window while the button that pressed its
// surface is held; a press already released moves nothing.
void Backend::beginMove(HWND window) {
    Native* n = nativeOf(window);
    if (!n || !n->topLevel || !n->outer || pressButton_ == 0) return;
    GdkWindow* surface = gtk_widget_get_window(n->outer);
    if (!surface) return;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(surface)));
    GdkModifierType held = static_cast<GdkModifierType>(0);
    gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &held);
    if ((held & GDK_BUTTON1_MASK) == 0) return;
    gtk_window_begin_move_drag(GTK_WINDOW(n->outer), static_cast<gint>(pressButton_), pressX_, pressY_, pressTime_);
}

void InstallBackend() {
    if (theBackend) return;
    SetUiThread();
    theBackend = new Backend;  // lives as long as the process: workers may notify late
    theBackend->install();
}

bool BackendInstalled() { return theBackend != nullptr; }

void ApplyPendingChanges() {
    if (theBackend) theBackend->flush();
}

bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        PumpMessages();
        ApplyPendingChanges();
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        g_usleep(2000);
    }
}

void RunLoopFor(std::chrono::milliseconds settle) {
    RunLoopUntil([] { return false; }, settle);
}

void* WidgetOf(HWND window) {
    Native* n = theBackend ? theBackend->nativeOf(window) : nullptr;
    return n ? n->widget : nullptr;
}

void* OuterWidgetOf(HWND window) {
    Native* n = theBackend ? theBackend->nativeOf(window) : nullptr;
    return n ? n->outer : nullptr;
}

void* TopLevelWindowOf(HWND window) {
    if (!window || !theBackend) return nullptr;
    HWND top;
    {
        ModelLock lock(ModelMutex());
        if (!IsLiveWindow(window)) return nullptr;
        top = window->topLevel();
    }
    auto* widget = static_cast<GtkWidget*>(OuterWidgetOf(top));
    return widget && GTK_IS_WINDOW(widget) ? widget : nullptr;
}

bool SaveWindowImage(HWND topLevel, const std::string& path) {
    auto* widget = static_cast<GtkWidget*>(OuterWidgetOf(topLevel));
    if (!widget || !GTK_IS_WINDOW(widget) || !gtk_widget_get_mapped(widget)) return false;
    GdkWindow* window = gtk_widget_get_window(widget);
    const int width = gdk_window_get_width(window);
    const int height = gdk_window_get_height(window);
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
    if (!pixels) return false;
    const bool saved = gdk_pixbuf_save(pixels, path.c_str(), "png", nullptr, nullptr) != FALSE;
    g_object_unref(pixels);
    return saved;
}

}  // namespace platform::gtk
