// Opening the desktop session for the window backend. Quorvix asks for it
// only when a person started it (no batch or automatic arguments).
#pragma once

namespace platform::gtk {

// True when the display named by the environment can be opened; GTK is then
// set up for this process. Without a display it returns false and touches
// nothing else.
bool OpenDisplay(int* argc, char*** argv);

}  // namespace platform::gtk
