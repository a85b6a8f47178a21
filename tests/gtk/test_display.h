// A display for the window backend's tests: a private Xvfb server started
// for this test program (so no window appears on a developer's desktop and
// every run sees the same 96-dpi screen), else the display the environment
// names. The server ends with the program.
#pragma once

#include <string>

namespace gtktest {

// Starts the private Xvfb server (or takes DISPLAY) and sets the
// environment GTK reads, once per process; done before the first test.
bool StartTestServer(std::string* why);

// Opens GTK on a display once per process; false (with the reason) when no
// display can be had. Later calls return the first answer.
bool OpenTestDisplay(std::string* why);

// Folder for screenshots: GW_GTK_TEST_OUTPUT (set by the build), else the
// working folder. Created when missing.
std::string OutputFolder();

}  // namespace gtktest
