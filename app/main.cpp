// Quorvix: the workbench program. Started with more than two arguments it
// runs a batch or automatic job without a window and ends with 0 when the
// job did its work, non-zero (the reason on standard error) when it refused.
#include <cstdio>
#include <cstdlib>

#include "app/resources/resources.h"
#include "app/shell/pelmora_app.h"
#include "platform/ui/thread.h"

CPelmoraApp theApp;

namespace {
bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc <= 3) {
        // The main window needs the window backend, which this build does not have yet.
        std::fprintf(stderr,
                     haveDisplay() ? "quorvix: this build has no window backend yet; "
                                     "start it with batch arguments (see README.md)\n"
                                   : "quorvix: no display to show the main window; "
                                     "start it with batch arguments (see README.md)\n");
        return 2;
    }
    resources::RegisterResources();
    return platform::RunApplication(argc, argv);
}
