// The entry the program looks up when it loads the window backend on demand
// (platform/ui/window_backend.h): a batch or automatic run never loads this
// module, so it never maps the window toolkit.
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_session.h"
#include "platform/gtk/user_dialogs_gtk.h"

extern "C" __attribute__((visibility("default"))) int gw_open_window_backend(int* argc, char*** argv) {
    if (!platform::gtk::OpenDisplay(argc, argv)) return 0;
    platform::gtk::InstallBackend();
    platform::gtk::InstallUserDialogs();
    platform::gtk::SetOwnerWindowResolver(&platform::gtk::TopLevelWindowOf);
    return 1;
}
