/*
 * Gives the test program one X display and one GTK start, each tried once per process with the
 * answer kept in function statics. A global test environment runs StartTestServer before the first
 * test: it sets the variables GTK reads, then forks an Xvfb and points DISPLAY at it, or falls
 * back to the DISPLAY already set. OpenTestDisplay goes through the same step first, because those
 * variables must stand before gtk_init_check runs. The server's pid is shared between the start
 * and the exit handler that ends it.
 */
#include "tests/gtk/test_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace gtktest {
namespace {

constexpr const char* kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
constexpr int kStartTimeoutMs = 15000;

// Zero means there is no server to stop; stopXvfb resets it, so a further call does nothing.
pid_t xvfbPid = 0;

void stopXvfb() {
    if (xvfbPid > 0) {
        kill(xvfbPid, SIGTERM);
        waitpid(xvfbPid, nullptr, 0);
        xvfbPid = 0;
    }
}

// Starts Xvfb on a free display number (it writes the number it took on
// the pipe) and points DISPLAY at it.
bool startXvfb(std::string* why) {
    const char* program = nullptr;
    // The loop has no break, so when both paths are executable the last one is taken.
    for (const char* p : kXvfbPaths)
        if (access(p, X_OK) == 0) program = p;
    if (!program) {
        *why = "Xvfb is not installed";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "no pipe for Xvfb";
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *why = "cannot start Xvfb";
        return false;
    }
    if (pid == 0) {
        // The death signal covers a parent that dies after this call; the getppid comparison
        // catches one that died between fork and here.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execl(program, program, "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              "-dpi", "96", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers copied from the parent.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early gives end of file at once
    // instead of a wait for the timeout.
    close(fds[1]);
    xvfbPid = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The newline proves the number is whole: stopping "12\n" after its first byte would name
    // display 1. The timeout counts for each byte, not for the whole start.
    while (number.empty() || number.back() != '\n') {
        if (poll(&p, 1, kStartTimeoutMs) <= 0) break;
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        stopXvfb();
        *why = "Xvfb did not start";
        return false;
    }
    number.pop_back();
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    std::atexit(stopXvfb);
    return true;
}

}  // namespace

bool StartTestServer(std::string* why) {
    static bool tried = false;
    static bool ready = false;
    static std::string reason;
    if (!tried) {
        tried = true;
        // Tests always use X11, under their own server when they can.
        setenv("GDK_BACKEND", "x11", 1);
        setenv("GTK_THEME", "Adwaita", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        // The final 0 keeps a value the environment already has.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        // Clicks and keys sent through the X server arrive as core events.
        setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
        std::string failed;
        const bool ownServer = startXvfb(&failed);
        const char* display = std::getenv("DISPLAY");
        ready = ownServer || (display && *display);
        if (!ready) reason = "no display for the window tests: " + failed + " and DISPLAY is not set";
    }
    if (!ready && why) *why = reason;
    return ready;
}

bool OpenTestDisplay(std::string* why) {
    static bool tried = false;
    static bool opened = false;
    static std::string reason;
    if (!tried) {
        tried = true;
        // Nothing to do here: StartTestServer has already filled in the reason.
        if (!StartTestServer(&reason)) {
        } else if (!gtk_init_check(nullptr, nullptr)) {
            const char* display = std::getenv("DISPLAY");
            reason = std::string("GTK cannot open the display ") + (display ? display : "");
        } else {
            opened = true;
        }
    }
    if (!opened && why) *why = reason;
    return opened;
}

namespace {
// The server is there before the first test of the program, whichever test
// opens GTK first; listing the tests starts nothing.
class TestServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { StartTestServer(nullptr); }
};
[[maybe_unused]] ::testing::Environment* const kTestServer =
    ::testing::AddGlobalTestEnvironment(new TestServerEnvironment);
}  // namespace

std::string OutputFolder() {
    const char* folder = std::getenv("GW_GTK_TEST_OUTPUT");
    std::string path = folder && *folder ? folder : GW_GTK_TEST_OUTPUT_DEFAULT;
    mkdir(path.c_str(), 0755);
    return path;
}

}  // namespace gtktest
