// The X server's pointer and keyboard for the window tests that drive
// Lunvar's windows with the real mouse (the XTEST extension of the test
// display), and what the server shows of a window.
#pragma once

#include <chrono>
#include <string>

#include "platform/ui/win_types.h"
#include "tests/support/hang_limit.h"

namespace gtktest {

// Opens the test display; false (with the reason) when there is none or
// its X server cannot be driven.
bool OpenDrivableDisplay(std::string* why);

// Runs GTK's main loop until `window`'s outer widget is on the screen.
bool WaitUntilMapped(HWND window, std::chrono::milliseconds timeout = testsupport::kHangLimit);

// The colour the X server shows now at `point` of the top-level window
// `topLevel` (in its client area); CLR_INVALID when it cannot be read. A
// test waits for what it painted to be there before it takes its picture.
COLORREF ShownColour(HWND topLevel, CPoint point);

// The X window of the top-level window `topLevel` (on GTK's thread), and
// the title bar's close of such a window as a window manager sends it
// (WM_DELETE_WINDOW), through a connection of its own: the close may come
// from another thread while the window's thread waits.
unsigned long XWindowOf(HWND topLevel);
void CloseFromTheTitleBar(unsigned long xWindow);

// The pointer over the top-level window `topLevel`, at points given
// relative to `origin` in that window's client area. Events go out on send().
class XPointer {
public:
    XPointer(HWND topLevel, CPoint origin);
    XPointer& move(CPoint p);
    XPointer& press(unsigned button = 1);
    XPointer& release(unsigned button = 1);
    XPointer& typeKey(unsigned long keysym);  // pressed and released
    void send();

private:
    void* display_;
    int x_ = 0;  // the origin on the screen
    int y_ = 0;
};

}  // namespace gtktest
