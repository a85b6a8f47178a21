// The GTK 3 window backend: shows every window of the control model in a
// real GTK window and feeds what a person does back into the model through
// platform/ui/input.h, so pages see the messages they expect.
//
// Threads: GTK is used on the user-interface thread only (the thread that
// opened the display and installs the backend). The backend observes the
// model; a change made on any thread is noted under the model lock and
// applied to the widgets on the user-interface thread from the GLib main
// loop. Posted messages and timers of the model are pumped from that loop,
// and DoModal runs a nested loop until its dialog ends.
//
// Waiting for a run: pages wait for their outside programs in the
// user-interface thread (ProcessHandle::wait and the calls built on it). The
// backend installs the run waiter of platform/base/process.h, so that while
// such a wait lasts:
//   - the windows keep painting: the model's changes (a status text set
//     before the wait), GTK's layout and drawing and the exposures of areas
//     a closed message box uncovered are all handled;
//   - each shown top-level window is covered by an input-only window with
//     the busy (watch) cursor;
//   - clicks, keys, pointer moves and scrolls made on the program's windows
//     are dropped, never replayed after the run (a message box a worker asks
//     for meanwhile is answered as usual); posted messages and timers of the
//     model wait until the run has ended;
//   - the window manager's close request (the close box, Alt+F4 where the
//     window manager takes it) is not dropped: it reaches the model at once,
//     inside the wait, as the close box always reaches it
//     (input::CloseWindow: WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE), and its
//     handler runs as outside the wait (message boxes, posted messages,
//     nested waits all work). When the handler returns and the run goes on,
//     the wait goes on; a handler that wants the wait to end makes the run
//     end (ends its program) or ends the process.
// The page's code stays blocked in its wait meanwhile; headless nothing of
// this happens.
//
// Ownership: the backend owns every widget it makes; a widget lives as long
// as its window in the model. Nothing of GTK appears in this header: widget
// pointers are handed out as void* for tests that drive GTK directly.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/ui/win_types.h"

namespace platform::gtk {

// Installs the backend: measures the template font and sets the dialog base
// units, loads the stylesheet, observes the model, takes over the modal loop
// and the pumping of posted messages and timers. Call once, after
// OpenDisplay and before the first dialog is created. Idempotent.
void InstallBackend();
bool BackendInstalled();

// Applies every change noted so far to the widgets (user-interface thread).
void ApplyPendingChanges();

// Runs the GLib main loop (pumping the model) until `done` holds or the time
// is up; true when `done` held. User-interface thread only.
bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Runs the main loop until nothing is pending, for at least `settle`.
void RunLoopFor(std::chrono::milliseconds settle);

// The GtkWidget that shows a window of the model (a GtkWindow for a top-level
// dialog, a GtkFixed for a child dialog, the control widget otherwise), or
// null when it has none yet. For tests and the user-dialog service (owner).
void* WidgetOf(HWND window);
// The GtkWidget that is placed in the parent (a list's scrolled window ...).
void* OuterWidgetOf(HWND window);
// The GtkWindow of the top-level window that holds `window` (the owner of a
// message box or file dialog asked for by a page or a control), or null.
void* TopLevelWindowOf(HWND window);

// Saves what a top-level window shows as a PNG file; false when the window
// is not on the screen or the file cannot be written.
bool SaveWindowImage(HWND topLevel, const std::string& path);

}  // namespace platform::gtk
