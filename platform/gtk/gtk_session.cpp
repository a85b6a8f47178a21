#include "platform/gtk/gtk_session.h"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace platform::gtk {

namespace {

bool SessionBusThere() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    // The bus a desktop session keeps at its usual place.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    struct stat st {};
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void KeepSettingsInMemoryWithoutSessionBus() {
    const char* chosen = std::getenv("GSETTINGS_BACKEND");
    if (chosen != nullptr && *chosen != '\0') return;
    if (!SessionBusThere()) ::setenv("GSETTINGS_BACKEND", "memory", 1);
}

bool OpenDisplay(int* argc, char*** argv) {
    KeepSettingsInMemoryWithoutSessionBus();
    return gtk_init_check(argc, argv) != FALSE;
}

}  // namespace platform::gtk
