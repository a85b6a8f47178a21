// Runs one test of this test program in a program of its own with the
// failing-read library (tests/stand_ins/failing_reads.cpp) preloaded, for a
// reader that runs in the test's own process: a library cannot be preloaded
// into a program that runs already.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/shared_data.h"

namespace testsupport {

// Runs the test `test` ("Suite.Name") with every read of `log` at or past
// byte `past` failing (EIO) and `variable` set to `log`, which tells the
// test that it runs there (it skips otherwise). True when it passed;
// `told` holds what it wrote.
inline bool PassesWithFailingReads(const std::string& test, const std::string& log, long long past,
                                   const std::string& variable, std::string& told) {
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const std::string asan = asanOptions != nullptr ? asanOptions : "";
    std::vector<std::string> environment = {
        std::string("LD_PRELOAD=") + GW_FAILING_READS_PATH, "GW_FAIL_READS_OF=" + log,
        "GW_FAIL_READS_PAST=" + std::to_string(past), variable + "=" + log,
        // A sanitizer's runtime wants to come first; the preloaded library wraps nothing it needs.
        "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"};
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    const std::string out = log + ".told";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    told = readWholeFile(out);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && told.find("[       OK ] " + test) != std::string::npos;
}

}  // namespace testsupport
