// Signals a running program at a known point of its run without any timing:
// the program is held (SIGSTOP) once it has a given file open and read part
// of it, the point is checked while it is held, the signal is sent, and the
// program goes on (SIGCONT) to take it where it was held.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "tests/support/preload_entry.h"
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

// The paths of the files process `pid` has open.
inline std::vector<std::string> OpenPathsOf(int pid) {
    std::vector<std::string> paths;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& e : platform::listFolder(fds).value_or(std::vector<platform::FolderEntry>{})) {
        char target[4096];
        const ssize_t n = ::readlink((fds + "/" + e.name).c_str(), target, sizeof target);
        if (n > 0) paths.emplace_back(target, static_cast<std::size_t>(n));
    }
    return paths;
}

// Whether `signal` was sent to process `pid` and none of its threads has
// taken it yet (the process held by SIGSTOP, say).
inline bool SignalPendingIn(int pid, int signal) {
    const std::string status = readWholeFile("/proc/" + std::to_string(pid) + "/status");
    for (const char* field : {"\nShdPnd:", "\nSigPnd:"}) {
        const std::size_t at = status.find(field);
        if (at != std::string::npos &&
            (std::strtoull(status.c_str() + at + std::strlen(field), nullptr, 16) >> (signal - 1) & 1u) != 0)
            return true;
    }
    return false;
}

// Sends `signal` to `pid` while it is held (SIGSTOP) where `here()` says,
// looked at before it is held and again while it is; then it goes on
// (SIGCONT) to take the signal there. False when the program ended before.
inline bool SignalWhere(int pid, const std::function<bool()>& here, int signal) {
    bool sent = false;
    const bool ended = PollUntil([&] {
        if (ProcessGone(pid)) return true;
        if (!here()) return false;
        ::kill(pid, SIGSTOP);
        PollUntil([&] { return HeldBySignal(pid) || ProcessGone(pid); });
        if (here()) sent = ::kill(pid, signal) == 0;
        ::kill(pid, SIGCONT);
        return sent;
    });
    return ended && sent;
}

// The environment that preloads the library of failing and held reads
// (stand_ins/failing_reads.cpp) into the program, with its `settings`.
inline std::vector<std::string> PreloadedReads(std::vector<std::string> settings) {
    const std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
    // A sanitizer's runtime wants to come first; the preloaded library wraps
    // nothing it needs.
    settings.push_back(PreloadEntry(GW_FAILING_READS_PATH));
    settings.push_back("ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0");
    return settings;
}

// The environment in which the reader of `log` holds itself (SIGSTOP) when
// it reaches byte `at`: no timing decides where a change or a signal lands.
inline std::vector<std::string> HeldReadsAt(const std::string& log, long long at) {
    return PreloadedReads({"GW_HOLD_READS_OF=" + log, "GW_HOLD_READS_PAST=" + std::to_string(at)});
}

// A process that has `path` open (the program, or a copy of it that it
// started) and is held by a signal; 0 when none.
inline pid_t HeldReaderOf(const std::string& path) {
    for (const auto& e : platform::listFolder("/proc").value_or(std::vector<platform::FolderEntry>{})) {
        if (e.name.empty() || e.name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int pid = std::atoi(e.name.c_str());
        if (OpenCountOf(pid, path) > 0 && HeldBySignal(pid)) return pid;
    }
    return 0;
}

// Does `action` while the reader of `path`, started with HeldReadsAt, is
// held partway through it, then lets it go on. False when `program` ended
// before a reader was held, or the action failed.
inline bool WhileReaderHeld(pid_t program, const std::string& path, const std::function<bool()>& action) {
    bool done = false;
    const bool ended = PollUntil([&] {
        if (ProcessGone(program)) return true;
        const pid_t reader = HeldReaderOf(path);
        if (reader == 0) return false;
        done = action();
        ::kill(reader, SIGCONT);
        return true;
    });
    return ended && done;
}

}  // namespace testsupport
