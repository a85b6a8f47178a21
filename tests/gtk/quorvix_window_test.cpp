// The real program started for a person under the tests' Xvfb server: its
// main window appears with the program's title, and closing it with the
// title bar's close (as a window manager asks) ends the program with 0.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/gtk/test_display.h"
#include "tests/gtk/x_pointer.h"
#include "tests/support/hang_limit.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kMainTitle = "Quorvix d240320_o20055";

// The process that made a window (_NET_WM_PID), or 0.
long ownerOf(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &left, &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// The first window below `parent` (depth first) of process `pid` whose
// WM_NAME is `title` (this test program may show a window of that name too).
Window findWindow(Display* display, Window parent, const std::string& title, pid_t pid) {
    char* name = nullptr;
    if (XFetchName(display, parent, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match && ownerOf(display, parent) == pid) return parent;
    }
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = findWindow(display, children[i], title, pid);
    if (children) XFree(children);
    return found;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(QuorvixWindow, StartedForAPersonItShowsTheMainWindowAndItsCloseEndsIt) {
#ifndef GW_QUORVIX_PATH
    GTEST_SKIP() << "the program is not part of this build";
#else
    std::string why;
    if (!gtktest::StartTestServer(&why)) GTEST_SKIP() << why;
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "the test display cannot be opened";

    // A working folder of its own with an empty reference-position table, so
    // that no message box about a missing table comes first.
    const fs::path folder = fs::path(GW_TEST_TEMP_DIR) / ("quorvix_window_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "Config");
    std::FILE* table = std::fopen((folder / "Config" / "AllRealValue.txt").c_str(), "wb");
    ASSERT_NE(table, nullptr);
    std::fclose(table);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(126);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execl(GW_QUORVIX_PATH, GW_QUORVIX_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    auto exited = [&] {
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        return ended;
    };

    // The window is named as it is made and shown a moment later.
    Window window = 0;
    auto shown = [&] {
        window = findWindow(display, DefaultRootWindow(display), kMainTitle, pid);
        XWindowAttributes attributes{};
        return window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    };
    EXPECT_TRUE(waitFor([&] { return exited() || shown(); }, testsupport::kHangLimit)) << "no window titled " << kMainTitle << " shown";
    ASSERT_FALSE(ended) << "quorvix ended at start with status " << status;
    ASSERT_NE(window, 0U);

    // The title bar's close, as a window manager sends it.
    gtktest::CloseFromTheTitleBar(window);
    const bool closed = waitFor(exited, testsupport::kHangLimit);
    if (!closed) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(closed) << "the program did not end when its window was closed";
    if (closed) {
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    XCloseDisplay(display);
    fs::remove_all(folder);
#endif
}

// Started in a folder without "Config": the message about the missing table
// carries the program's name as its caption and stays above the main window
// (transient for it) although there is no window manager to keep it there.
TEST(QuorvixWindow, TheMessageAboutAMissingTableStaysAboveTheMainWindow) {
#ifndef GW_QUORVIX_PATH
    GTEST_SKIP() << "the program is not part of this build";
#else
    std::string why;
    if (!gtktest::StartTestServer(&why)) GTEST_SKIP() << why;
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "the test display cannot be opened";
    const fs::path folder = fs::path(GW_TEST_TEMP_DIR) / ("quorvix_nocfg_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(126);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execl(GW_QUORVIX_PATH, GW_QUORVIX_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto viewable = [&](Window w) {
        XWindowAttributes attributes{};
        return w && XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable;
    };
    Window box = 0, window = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            box = findWindow(display, DefaultRootWindow(display), "Quorvix", pid);
            window = findWindow(display, DefaultRootWindow(display), kMainTitle, pid);
            return viewable(box) && viewable(window);
        },
        testsupport::kHangLimit))
        << "the message box titled Quorvix and the main window were not both shown";
    if (box && window) {
        Window owner = 0;
        EXPECT_TRUE(XGetTransientForHint(display, box, &owner));
        EXPECT_EQ(owner, window);
        // Stacking order of the root's children, bottom first: the box is above.
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &count));
        int boxAt = -1, windowAt = -1;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == box) boxAt = static_cast<int>(i);
            if (children[i] == window) windowAt = static_cast<int>(i);
        }
        if (children) XFree(children);
        EXPECT_GT(boxAt, windowAt);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(display);
    fs::remove_all(folder);
#endif
}

}  // namespace
