// How the user dialogs of the window backend are known among the program's
// windows: each carries a mark with its place in the order they were shown,
// and a message box names its text label. Used on the GTK thread only.
#pragma once

#include <gtk/gtk.h>

namespace platform::gtk {

constexpr const char* kUserDialogMark = "quorvix-user-dialog";
constexpr const char* kMessageTextName = "quorvix-message-text";

inline void MarkUserDialog(GtkWidget* dialog) {
    static int shown = 0;
    g_object_set_data(G_OBJECT(dialog), kUserDialogMark, GINT_TO_POINTER(++shown));
}

// 0 for a window that is not a user dialog, else its place in the order (1, 2 ...).
inline int UserDialogOrder(GtkWidget* window) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), kUserDialogMark));
}

}  // namespace platform::gtk
