// Signals a running program at a known point of its run without any timing:
// the program is held (SIGSTOP) once it has a given file open and read part
// of it, the point is checked while it is held, the signal is sent, and the
// program goes on (SIGCONT) to take it where it was held.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

// Where process `pid` has read its open file `path` up to; -1 when it has it
// not open.
inline long long ReadPositionOf(int pid, const std::string& path) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& e : platform::listFolder(fds).value_or(std::vector<platform::FolderEntry>{})) {
        char target[4096];
        const ssize_t n = ::readlink((fds + "/" + e.name).c_str(), target, sizeof target);
        if (n <= 0 || std::string(target, static_cast<std::size_t>(n)) != path) continue;
        const std::string info = readWholeFile("/proc/" + std::to_string(pid) + "/fdinfo/" + e.name);
        long long position = -1;
        if (std::sscanf(info.c_str(), "pos: %lld", &position) == 1) return position;
    }
    return -1;
}

// How many descriptors process `pid` has open on `path`.
inline int OpenCountOf(int pid, const std::string& path) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    int count = 0;
    for (const auto& e : platform::listFolder(fds).value_or(std::vector<platform::FolderEntry>{})) {
        char target[4096];
        const ssize_t n = ::readlink((fds + "/" + e.name).c_str(), target, sizeof target);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path) ++count;
    }
    return count;
}

// Whether process `pid` is held (stopped by a signal).
inline bool HeldBySignal(int pid) {
    const char state = FactsOf(pid).state;
    return state == 'T' || state == 't';
}

// Sends `signal` to `pid` while it is held with `path` open and read past its
// start but not to its end (`size`). False when the program ended or left
// the file before it could be held there.
inline bool SignalWhileReading(int pid, const std::string& path, long long size, int signal) {
    bool sent = false;
    const bool ended = PollUntil([&] {
        if (ProcessGone(pid)) return true;
        if (ReadPositionOf(pid, path) <= 0) return false;
        ::kill(pid, SIGSTOP);
        PollUntil([&] { return HeldBySignal(pid) || ProcessGone(pid); });
        const long long at = ReadPositionOf(pid, path);
        if (at > 0 && at < size) sent = ::kill(pid, signal) == 0;
        ::kill(pid, SIGCONT);
        return sent;
    });
    return ended && sent;
}

}  // namespace testsupport
