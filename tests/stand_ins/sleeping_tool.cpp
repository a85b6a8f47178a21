// A stand-in for an outside program that takes its time (a plotter, an
// analysis tool): tests copy it into a working folder's "EXE" under the
// outside program's name. Started, it starts one helper of its own (in its
// process group, as a real tool's helpers are), appends "<its pid>
// <helper's pid>" as one line to the file named by GW_SLEEPING_TOOL_PIDS,
// and then both sleep for GW_SLEEPING_TOOL_SECONDS (default 60) and end
// with 0. With GW_SLEEPING_TOOL_IGNORE_TERM set, both ignore SIGTERM (a tool
// that must be killed); with GW_SLEEPING_TOOL_OWN_SESSION set, the helper
// leaves for a session (and process group) of its own, where nothing sent to
// the tool's group reaches it. With GW_SLEEPING_TOOL_ORPHANS set, it also
// leaves two processes whose parent has ended, as a script's "tool &" and a
// daemon do: a background job in its process group and one in a session of
// its own, each started through a go-between that ends at once; their ids
// follow on the same line. With GW_SLEEPING_TOOL_FIRST_THREAD_ENDS set, the
// helper and those two end their first thread and go on in a second one, as
// a program does whose main function ends its thread alone: the system then
// shows them as zombies while they still run. With
// GW_SLEEPING_TOOL_ENDS_AT_ONCE set, the tool and its helper end with 0 once
// the line is written, and only those two sleep on, as a plotter that leaves
// a viewer, or a document opener, does. Tests wait for the line to
// know the tool runs, and look at the process ids to see that nothing of it
// was left behind.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

unsigned g_seconds = 60;

void* SleepThenEnd(void*) {
    sleep(g_seconds);
    _exit(0);
}

// Sleeps for `seconds`, then ends the process: in a second thread, the
// first one ended, with GW_SLEEPING_TOOL_FIRST_THREAD_ENDS set.
[[noreturn]] void SleepAndEnd(unsigned seconds) {
    g_seconds = seconds;
    pthread_t second;
    if (std::getenv("GW_SLEEPING_TOOL_FIRST_THREAD_ENDS") != nullptr &&
        pthread_create(&second, nullptr, SleepThenEnd, nullptr) == 0)
        pthread_exit(nullptr);
    SleepThenEnd(nullptr);
    _exit(0);
}

// Starts a process through a go-between that ends at once, so that it is
// left without its parent; its id once it has settled where it runs.
pid_t StartOrphan(bool ownSession, unsigned seconds) {
    int report[2] = {-1, -1};
    if (pipe(report) != 0) return 0;
    const pid_t between = fork();
    if (between == 0) {
        close(report[0]);
        const pid_t orphan = fork();
        if (orphan == 0) {
            if (ownSession) setsid();
            const pid_t self = getpid();
            const ssize_t written = write(report[1], &self, sizeof self);
            (void)written;
            close(report[1]);
            SleepAndEnd(seconds);
        }
        _exit(0);
    }
    close(report[1]);
    pid_t orphan = 0;
    while (read(report[0], &orphan, sizeof orphan) < 0) {
    }
    close(report[0]);
    if (between > 0) waitpid(between, nullptr, 0);
    return orphan;
}

}  // namespace

int main() {
    const char* secondsText = std::getenv("GW_SLEEPING_TOOL_SECONDS");
    const unsigned seconds = secondsText != nullptr ? static_cast<unsigned>(std::atoi(secondsText)) : 60u;
    const unsigned own = std::getenv("GW_SLEEPING_TOOL_ENDS_AT_ONCE") != nullptr ? 0u : seconds;
    if (std::getenv("GW_SLEEPING_TOOL_IGNORE_TERM") != nullptr) signal(SIGTERM, SIG_IGN);
    // The line below is written once the helper has settled where it runs.
    int settled[2] = {-1, -1};
    const bool ownSession = std::getenv("GW_SLEEPING_TOOL_OWN_SESSION") != nullptr;
    if (ownSession && pipe(settled) != 0) return 1;
    const pid_t helper = fork();
    if (helper == 0) {
        if (ownSession) {
            setsid();
            close(settled[1]);
        }
        SleepAndEnd(own);
    }
    if (ownSession) {
        close(settled[1]);
        char none = 0;
        while (read(settled[0], &none, 1) < 0) {
        }
        close(settled[0]);
    }
    std::string orphans;
    if (std::getenv("GW_SLEEPING_TOOL_ORPHANS") != nullptr) {
        for (const bool ownSession : {false, true}) orphans += " " + std::to_string(StartOrphan(ownSession, seconds));
    }
    if (const char* pids = std::getenv("GW_SLEEPING_TOOL_PIDS")) {
        const std::string line = std::to_string(getpid()) + " " + std::to_string(helper) + orphans + "\n";
        const int fd = open(pids, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            const ssize_t written = write(fd, line.data(), line.size());
            (void)written;
            close(fd);
        }
    }
    sleep(own);
    if (helper > 0) waitpid(helper, nullptr, 0);
    return 0;
}
