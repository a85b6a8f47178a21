// The built program started as a real process, as scripts start it: in a
// given folder, standard output thrown away, standard error kept in a file
// and read back with the exit status. For the batch-mode tests of app_tests
// (GW_QUORVIX_PATH names the program).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files.h"
#include "tests/support/hang_limit.h"
#include "tests/support/read_override.h"
#include "tests/support/shared_data.h"

extern char** environ;

namespace testsupport {

struct Outcome {
    int status = -1;
    std::string err;
};

// Starts the program with the arguments in `folder` and returns at once (its
// process id, 0 when it could not start); standard input is empty, standard
// output thrown away, standard error goes to `errFile`. `extraEnvironment`
// ("NAME=value" entries) is added to this process's environment. A
// `memoryLimitKb` other than 0 limits the program's address space as
// "ulimit -v" does (RLIMIT_AS, set in the child before the program starts).
// With `dropReadOverride` the program runs without root's power to read any
// file (read_override.h): it reads only what the files' modes let it. A
// `fileSizeLimit` other than 0 limits the size of every file it writes as
// "ulimit -f" does (RLIMIT_FSIZE), with SIGXFSZ ignored, so a write past it
// fails as one on a full disk does.
inline pid_t StartQuorvix(const std::string& folder, const std::vector<std::string>& args,
                          const std::string& errFile, const std::vector<std::string>& extraEnvironment = {},
                          long memoryLimitKb = 0, bool dropReadOverride = false, long long fileSizeLimit = 0) {
    std::vector<std::string> words = {GW_QUORVIX_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> extra = extraEnvironment;
    std::vector<char*> envp;  // the extra entries first: the first of a name counts
    for (std::string& e : extra) envp.push_back(e.data());
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (memoryLimitKb > 0 || dropReadOverride || fileSizeLimit > 0) {
        // posix_spawn cannot set a limit or drop a power: the child does it
        // between fork and exec, with async-signal-safe calls only.
        const rlimit limit{static_cast<rlim_t>(memoryLimitKb) * 1024, static_cast<rlim_t>(memoryLimitKb) * 1024};
        const rlimit sizeLimit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        pid = fork();
        if (pid == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open("/dev/null", O_WRONLY);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
                chdir(folder.c_str()) != 0 || (memoryLimitKb > 0 && setrlimit(RLIMIT_AS, &limit) != 0) ||
                (dropReadOverride && !DropReadOverride()) ||
                (fileSizeLimit > 0 && (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &sizeLimit) != 0)))
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return pid < 0 ? 0 : pid;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for a program StartQuorvix started. One still running after `limit`
// is killed and the outcome's status is -2, so a hang fails the test.
inline Outcome WaitForQuorvix(pid_t pid, const std::string& errFile,
                              std::chrono::seconds limit = kHangLimit) {
    Outcome outcome;
    if (pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int raw = 0;
        pid_t ended = 0;
        while ((ended = waitpid(pid, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended == pid) {
            outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            outcome.status = -2;
        }
    }
    outcome.err = platform::fileExists(errFile) ? readWholeFile(errFile) : "";
    return outcome;
}

// Runs the program with the arguments in `folder` to its end; standard error
// goes to `errFile`. A run still going after the hang limit is killed
// (status -2) rather than left to block the test.
inline Outcome RunQuorvix(const std::string& folder, const std::vector<std::string>& args,
                          const std::string& errFile) {
    return WaitForQuorvix(StartQuorvix(folder, args, errFile), errFile, kHangLimit);
}

// As RunQuorvix, but a program still running after `limit` is killed and
// the outcome's status is -2, so a hang fails the test instead of blocking it.
inline Outcome RunQuorvixWithin(const std::string& folder, const std::vector<std::string>& args,
                                const std::string& errFile, std::chrono::seconds limit = kHangLimit) {
    return WaitForQuorvix(StartQuorvix(folder, args, errFile), errFile, limit);
}

}  // namespace testsupport
