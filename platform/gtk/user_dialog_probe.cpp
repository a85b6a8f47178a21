#include "platform/gtk/user_dialog_probe.h"

#include <gtk/gtk.h>

#include "platform/gtk/user_dialog_marks.h"

namespace platform::gtk::probe {

namespace {

GtkWidget* Newest() {
    GtkWidget* found = nullptr;
    int order = 0;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* window = GTK_WIDGET(w->data);
        int o = UserDialogOrder(window);
        if (o > order && gtk_widget_get_mapped(window)) {
            order = o;
            found = window;
        }
    }
    g_list_free(windows);
    return found;
}

void CollectAll(GtkWidget* widget, std::vector<GtkWidget*>& out) {
    out.push_back(widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) { CollectAll(child, *static_cast<std::vector<GtkWidget*>*>(data)); },
            &out);
}

std::string PlainLabel(GtkWidget* button) {
    const char* label = gtk_button_get_label(GTK_BUTTON(button));
    std::string text = label ? label : "";
    if (gtk_button_get_use_underline(GTK_BUTTON(button))) {
        std::string plain;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '_' && i + 1 < text.size()) ++i;
            plain += text[i];
        }
        text = plain;
    }
    return text;
}

std::vector<GtkWidget*> Buttons(GtkWidget* dialog) {
    std::vector<GtkWidget*> all, buttons;
    CollectAll(dialog, all);
    for (GtkWidget* w : all)
        if (GTK_IS_BUTTON(w) && gtk_widget_get_visible(w) && gtk_button_get_label(GTK_BUTTON(w))) buttons.push_back(w);
    return buttons;
}

GtkFileChooser* Chooser() {
    GtkWidget* dialog = Newest();
    return dialog && GTK_IS_FILE_CHOOSER(dialog) ? GTK_FILE_CHOOSER(dialog) : nullptr;
}

}  // namespace

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    gint64 end = g_get_monotonic_time() + static_cast<gint64>(timeout.count()) * 1000;
    while (!done()) {
        if (g_get_monotonic_time() >= end) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return true;
}

std::optional<ShownDialog> Shown() {
    GtkWidget* dialog = Newest();
    if (!dialog) return std::nullopt;
    ShownDialog shown;
    const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
    shown.title = title ? title : "";
    shown.closable = gtk_window_get_deletable(GTK_WINDOW(dialog));
    shown.fileChooser = GTK_IS_FILE_CHOOSER(dialog);
    shown.fontChooser = GTK_IS_FONT_CHOOSER(dialog);
    std::vector<GtkWidget*> all;
    CollectAll(dialog, all);
    for (GtkWidget* w : all)
        if (GTK_IS_LABEL(w) && g_strcmp0(gtk_widget_get_name(w), kMessageTextName) == 0)
        {
            shown.text = gtk_label_get_text(GTK_LABEL(w));
            shown.missingGlyphs = pango_layout_get_unknown_glyphs_count(gtk_label_get_layout(GTK_LABEL(w)));
        }
    for (GtkWidget* b : Buttons(dialog)) shown.buttons.push_back(PlainLabel(b));
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    if (focus && GTK_IS_BUTTON(focus) && gtk_button_get_label(GTK_BUTTON(focus))) shown.focusedButton = PlainLabel(focus);
    return shown;
}

void WhenShown(std::function<bool(const ShownDialog&)> is, std::function<void()> action) {
    struct Waiter {
        std::function<bool(const ShownDialog&)> is;
        std::function<void()> action;
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 10,
        [](gpointer data) -> gboolean {
            auto* waiter = static_cast<Waiter*>(data);
            GtkWidget* dialog = Newest();
            if (!dialog || !gtk_widget_is_drawable(dialog)) return G_SOURCE_CONTINUE;
            std::optional<ShownDialog> shown = Shown();
            if (!shown || !waiter->is(*shown)) return G_SOURCE_CONTINUE;
            waiter->action();
            return G_SOURCE_REMOVE;
        },
        new Waiter{std::move(is), std::move(action)}, [](gpointer data) { delete static_cast<Waiter*>(data); });
}

void DestroyAll() {
    while (GtkWidget* dialog = Newest()) gtk_widget_destroy(dialog);
}

unsigned DestroyUserDialogsAfter(std::chrono::milliseconds timeout) {
    return g_timeout_add(
        static_cast<guint>(timeout.count()),
        [](gpointer) -> gboolean {
            DestroyAll();
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

void CancelTimer(unsigned id) {
    if (GSource* source = g_main_context_find_source_by_id(nullptr, id)) g_source_destroy(source);
}

bool ClickButton(std::string_view label) {
    GtkWidget* dialog = Newest();
    if (!dialog) return false;
    for (GtkWidget* b : Buttons(dialog)) {
        if (PlainLabel(b) == label && gtk_widget_is_sensitive(b)) {
            gtk_button_clicked(GTK_BUTTON(b));
            return true;
        }
    }
    return false;
}

bool Close() {
    GtkWidget* dialog = Newest();
    if (!dialog) return false;
    g_signal_emit_by_name(dialog, "close");  // what Esc is bound to
    return true;
}

bool ShowFolder(const std::string& folder) {
    GtkFileChooser* chooser = Chooser();
    return chooser && gtk_file_chooser_set_current_folder(chooser, folder.c_str());
}

bool TypeName(const std::string& name) {
    GtkFileChooser* chooser = Chooser();
    if (!chooser) return false;
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    return true;
}

bool SelectAll() {
    GtkFileChooser* chooser = Chooser();
    if (!chooser) return false;
    // Until the chooser has read its folder its list has no rows to select.
    std::vector<GtkWidget*> all;
    CollectAll(GTK_WIDGET(chooser), all);
    bool listed = false;
    for (GtkWidget* w : all)
        if (GTK_IS_TREE_VIEW(w) && gtk_widget_get_mapped(w) && gtk_tree_view_get_model(GTK_TREE_VIEW(w))) listed = true;
    if (!listed) return false;
    gtk_file_chooser_select_all(chooser);
    return true;
}

std::vector<std::string> SelectedFiles() {
    std::vector<std::string> paths;
    GtkFileChooser* chooser = Chooser();
    if (!chooser) return paths;
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n; n = n->next) {
        paths.emplace_back(static_cast<char*>(n->data));
        g_free(n->data);
    }
    g_slist_free(names);
    return paths;
}

bool SetFont(const std::string& description) {
    GtkWidget* dialog = Newest();
    if (!dialog || !GTK_IS_FONT_CHOOSER(dialog)) return false;
    gtk_font_chooser_set_font(GTK_FONT_CHOOSER(dialog), description.c_str());
    return true;
}

bool SavePicture(const std::string& pngPath) {
    GtkWidget* dialog = Newest();
    if (!dialog) return false;
    // Wait until the dialog has been drawn after its last change.
    bool drawn = false;
    gulong handler = g_signal_connect_after(dialog, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer flag) -> gboolean {
                                                *static_cast<bool*>(flag) = true;
                                                return FALSE;
                                            }),
                                            &drawn);
    gtk_widget_queue_draw(dialog);
    bool ok = RunUntil([&] { return drawn; }, std::chrono::seconds(5));
    g_signal_handler_disconnect(dialog, handler);
    if (!ok) return false;
    gdk_display_sync(gtk_widget_get_display(dialog));
    GdkWindow* window = gtk_widget_get_window(dialog);
    GdkPixbuf* picture =
        gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
    if (!picture) return false;
    gboolean saved = gdk_pixbuf_save(picture, pngPath.c_str(), "png", nullptr, nullptr);
    g_object_unref(picture);
    return saved;
}

}  // namespace platform::gtk::probe
