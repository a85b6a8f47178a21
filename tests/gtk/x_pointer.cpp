/*
 * Drives test windows through the X server instead of calling GTK handlers, and reads back the
 * colours they show. XPointer sends XTEST motion, buttons and keys over GDK's own connection; they
 * may sit in Xlib's buffer until send flushes it, and reach the widgets only when the main loop
 * runs. OpenDrivableDisplay has to succeed first, and the window must be realized before an
 * XPointer is built, because its origin is read there.
 */
#include "tests/gtk/x_pointer.h"

#include <gtk/gtk.h>

#include "platform/gdi/gdi_types.h"
#include "platform/gtk/gtk_backend.h"
#include "tests/gtk/test_display.h"

// Last: the X headers' macros (None, Bool ...) would meet the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace gtktest {
namespace {

Display* display(void* d) { return static_cast<Display*>(d); }

}  // namespace

// Gives 0 when the window has no outer widget or the widget is not realized yet.
unsigned long XWindowOf(HWND topLevel) {
    auto* outer = static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(topLevel));
    GdkWindow* window = outer ? gtk_widget_get_window(outer) : nullptr;
    return window ? gdk_x11_window_get_xid(window) : 0;
}

// Sends the message a window manager sends for its close button, so the program can still handle
// or refuse it. A connection of its own keeps this apart from GDK's.
void CloseFromTheTitleBar(unsigned long xWindow) {
    Display* x = XOpenDisplay(nullptr);
    if (!x) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(x, xWindow, False, NoEventMask, &event);
    // Waits until the server has handled the request before the connection is closed.
    XSync(x, False);
    XCloseDisplay(x);
}

bool OpenDrivableDisplay(std::string* why) {
    if (!OpenTestDisplay(why)) return false;
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x, &event, &error, &major, &minor)) {
        *why = "the X server has no XTEST extension";
        return false;
    }
    return true;
}

bool WaitUntilMapped(HWND window, std::chrono::milliseconds timeout) {
    return platform::gtk::RunLoopUntil(
        [window] {
            // Looked up anew on each pass, since the widget may not exist when the wait starts.
            auto* widget = static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(window));
            return widget && gtk_widget_get_mapped(widget);
        },
        timeout);
}

COLORREF ShownColour(HWND topLevel, CPoint point) {
    auto* top = static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(topLevel));
    if (!top || !gtk_widget_get_mapped(top)) return CLR_INVALID;
    // Reads one pixel at a point relative to the window. The pixbuf is ours to release, so the
    // colour is taken out before the unref.
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gtk_widget_get_window(top), point.x, point.y, 1, 1);
    if (!pixel) return CLR_INVALID;
    const guchar* p = gdk_pixbuf_get_pixels(pixel);
    const COLORREF colour = RGB(p[0], p[1], p[2]);
    g_object_unref(pixel);
    return colour;
}

XPointer::XPointer(HWND topLevel, CPoint origin)
    : display_(gdk_x11_display_get_xdisplay(gdk_display_get_default())) {
    auto* top = static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(topLevel));
    // Root coordinates: a window at (40, 40) with origin (10, 10) makes move to (5, 5) land on
    // (55, 55). A window moved afterwards needs a new XPointer.
    gdk_window_get_origin(gtk_widget_get_window(top), &x_, &y_);
    x_ += origin.x;
    y_ += origin.y;
}

XPointer& XPointer::move(CPoint p) {
    XTestFakeMotionEvent(display(display_), DefaultScreen(display(display_)), x_ + p.x, y_ + p.y, 0);
    return *this;
}

XPointer& XPointer::press(unsigned button) {
    XTestFakeButtonEvent(display(display_), button, True, 0);
    return *this;
}

XPointer& XPointer::release(unsigned button) {
    XTestFakeButtonEvent(display(display_), button, False, 0);
    return *this;
}

// Sends a full press and release of the key that carries the keysym; no modifier is pressed with
// it.
XPointer& XPointer::typeKey(unsigned long keysym) {
    const KeyCode key = XKeysymToKeycode(display(display_), keysym);
    XTestFakeKeyEvent(display(display_), key, True, 0);
    XTestFakeKeyEvent(display(display_), key, False, 0);
    return *this;
}

// Pushes the queued events out without waiting for the server to handle them.
void XPointer::send() { XFlush(display(display_)); }

}  // namespace gtktest
