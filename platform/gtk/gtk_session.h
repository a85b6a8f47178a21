// Opening the desktop session for the window backend. Quorvix asks for it
// only when a person started it (no batch or automatic arguments).
#pragma once

namespace platform::gtk {

// True when the display named by the environment can be opened; GTK is then
// set up for this process. Without a display it returns false and touches
// nothing else.
bool OpenDisplay(int* argc, char*** argv);

// Without a session bus the toolkit's settings store cannot reach its
// service and says so on standard error each time a file dialog opens: the
// settings of such a process are then kept in memory (GSETTINGS_BACKEND
// "memory", inherited by the programs it starts). A backend chosen in the
// environment is kept. OpenDisplay calls it before the toolkit starts.
void KeepSettingsInMemoryWithoutSessionBus();

}  // namespace platform::gtk
