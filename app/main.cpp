// Quorvix: the workbench program. Started with more than two arguments it
// runs a batch or automatic job without a window and ends with 0 when the
// job did its work, non-zero (the reason on standard error) when it refused.
// Otherwise it shows the main window on the display, and without a display
// it says so on standard error and ends with 2. An exception that escapes a
// run ends the program with 5, named on standard error.
#include <cstdio>
#include <string>

#include "app/pages/common/run_status.h"
#include "app/pages/common/unattended.h"
#include "app/resources/resources.h"
#include "app/shell/pelmora_app.h"
#include "platform/ui/thread.h"
#include "platform/ui/window_backend.h"
#include "platform/ui/window_model.h"

CPelmoraApp theApp;

int main(int argc, char** argv) {
    if (argc <= 3) {
        // Started for a person: the main window needs a display. Batch and
        // automatic runs never open one, nor load the window toolkit.
        std::string problem;
        switch (platform::OpenWindowBackend(&argc, &argv, &problem)) {
            case platform::WindowBackendStart::Opened:
                break;
            case platform::WindowBackendStart::NoDisplay:
                std::fprintf(stderr,
                             "quorvix: no display to show the main window; "
                             "start it with batch arguments (see README.md)\n");
                return 2;
            case platform::WindowBackendStart::Missing:
                std::fprintf(stderr, "quorvix: cannot load the window backend: %s\n", problem.c_str());
                return 2;
        }
    }
    // What escapes a run, in a worker or here, ends it with a loss that is
    // named rather than with an abort.
    platform::SetWorkerFailureHandler(&pages::EndRunOnFailure);
    try {
        resources::RegisterResources();
        // The program's name is the caption of every message box that names none.
        platform::SetApplicationName("Quorvix");
        return platform::RunApplication(argc, argv);
    } catch (...) {
        pages::EndRunOnFailure(std::current_exception());
        return pages::kRunLost;
    }
}
