// Runs one test of this test program in a program of its own with the
// failing-read library (tests/stand_ins/failing_reads.cpp) preloaded, for a
// reader that runs in the test's own process: a library cannot be preloaded
// into a program that runs already.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/preload_entry.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"

namespace testsupport {

// Starts the test `test` ("Suite.Name") of this program in a program of its
// own with the read library preloaded, its `settings` and `variable` set to
// `file`, which tells the test that it runs there (it skips otherwise); its
// output goes to `file` + ".told". The child's id, or 0.
inline pid_t StartWithReadLibrary(const std::string& test, const std::string& file,
                                  const std::vector<std::string>& settings, const std::string& variable) {
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const std::string asan = asanOptions != nullptr ? asanOptions : "";
    std::vector<std::string> environment = settings;
    environment.push_back(PreloadEntry(GW_FAILING_READS_PATH));
    environment.push_back(variable + "=" + file);
    // A sanitizer's runtime wants to come first; the preloaded library wraps nothing it needs.
    environment.push_back("ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0");
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    const std::string out = file + ".told";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : 0;
}

// Waits for the child `child` started for `test` on `file`: true when the
// test passed; `told` holds what it wrote.
inline bool ChildPassed(pid_t child, const std::string& test, const std::string& file, std::string& told) {
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child) return false;
    told = readWholeFile(file + ".told");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && told.find("[       OK ] " + test) != std::string::npos;
}

// Runs the test `test` ("Suite.Name") with every read of `log` at or past
// byte `past` failing (EIO) and `variable` set to `log`, which tells the
// test that it runs there (it skips otherwise). True when it passed;
// `told` holds what it wrote.
inline bool PassesWithFailingReads(const std::string& test, const std::string& log, long long past,
                                   const std::string& variable, std::string& told) {
    const pid_t child = StartWithReadLibrary(
        test, log, {"GW_FAIL_READS_OF=" + log, "GW_FAIL_READS_PAST=" + std::to_string(past)}, variable);
    return ChildPassed(child, test, log, told);
}

// Waits until the child `child`, started with a hold of its reads, is held
// there (the library stops the reading thread with SIGSTOP, which stops the
// whole child), does `atHold` and lets it go on. True when it was held; a
// child that ended before it was held has been waited for already, one
// that was neither held nor ended in time is killed and waited for.
inline bool ActWhereHeld(pid_t child, const std::function<void()>& atHold) {
    bool held = false;
    const bool ended = PollUntil([&] {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG | WUNTRACED) != child) return false;
        held = WIFSTOPPED(status);
        if (held) {
            atHold();
            ::kill(child, SIGCONT);
        }
        return true;
    });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return held;
}

// How a held child that was sent a signal there ended.
struct StoppedWhereHeld {
    bool held = false;  // the child was held, and sent the signal there
    int status = -1;    // its wait status once it ended (-1 when it was not held)
    std::string told;   // what it wrote
};

// Sends the child `child` started on `file` the signal `stop` where it is
// held and waits for it to end.
inline StoppedWhereHeld StopWhereHeld(pid_t child, int stop, const std::string& file) {
    StoppedWhereHeld run;
    run.held = ActWhereHeld(child, [&] { ::kill(child, stop); });
    if (!run.held || ::waitpid(child, &run.status, 0) != child) run.status = -1;
    run.told = readWholeFile(file + ".told");
    return run;
}

// Runs the test `test` as PassesWithFailingReads does, but holds it (SIGSTOP)
// at its first read of `file` at or past byte `at`, does `change` to the
// file there, and lets it go on. True when the child was held, `change`
// worked and the test passed.
inline bool PassesWithAChangeWhileRead(const std::string& test, const std::string& file, long long at,
                                       const std::string& variable, const std::function<bool()>& change,
                                       std::string& told) {
    const pid_t child = StartWithReadLibrary(
        test, file, {"GW_HOLD_READS_OF=" + file, "GW_HOLD_READS_PAST=" + std::to_string(at)}, variable);
    if (child <= 0) return false;
    bool changed = false;
    const bool held = ActWhereHeld(child, [&] { changed = change(); });
    const bool passed = held && ChildPassed(child, test, file, told);
    return changed && passed;
}

}  // namespace testsupport
