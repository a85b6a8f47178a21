// Quorvix: the workbench program. Started with more than two arguments it
// runs a batch or automatic job without a window and ends with 0 when the
// job did its work, non-zero (the reason on standard error) when it refused.
// Otherwise it shows the main window on the display, and without a display
// it says so on standard error and ends with 2.
#include <cstdio>

#include "app/resources/resources.h"
#include "app/shell/pelmora_app.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_session.h"
#include "platform/gtk/user_dialogs_gtk.h"
#include "platform/ui/thread.h"
#include "platform/ui/window_model.h"

CPelmoraApp theApp;

int main(int argc, char** argv) {
    if (argc <= 3) {
        // Started for a person: the main window needs a display. Batch and
        // automatic runs never open one.
        if (!platform::gtk::OpenDisplay(&argc, &argv)) {
            std::fprintf(stderr,
                         "quorvix: no display to show the main window; "
                         "start it with batch arguments (see README.md)\n");
            return 2;
        }
        platform::gtk::InstallBackend();
        platform::gtk::InstallUserDialogs();
        platform::gtk::SetOwnerWindowResolver(&platform::gtk::TopLevelWindowOf);
    }
    resources::RegisterResources();
    // The program's name is the caption of every message box that names none.
    platform::SetApplicationName("Quorvix");
    return platform::RunApplication(argc, argv);
}
