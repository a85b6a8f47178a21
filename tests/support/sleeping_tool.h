// What tests of stopped runs share: the process ids the sleeping stand-in
// (tests/stand_ins/sleeping_tool.cpp) leaves in its file, waits that poll
// with generous time-outs, whether a process is still there and whether it
// waits for a lock.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/hang_limit.h"

namespace testsupport {

constexpr const char* kSleepingToolPidsVariable = "GW_SLEEPING_TOOL_PIDS";

// Each started run of the stand-in: its own process id, then its helper's.
inline std::vector<std::pair<int, int>> SleepingToolRuns(const std::string& pidsFile) {
    std::vector<std::pair<int, int>> runs;
    std::ifstream in(pidsFile);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int tool = 0, helper = 0;
        if (words >> tool >> helper) runs.emplace_back(tool, helper);
    }
    return runs;
}

// The processes each run left without their parent (GW_SLEEPING_TOOL_ORPHANS).
inline std::vector<int> SleepingToolOrphans(const std::string& pidsFile) {
    std::vector<int> orphans;
    std::ifstream in(pidsFile);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int tool = 0, helper = 0, orphan = 0;
        if (!(words >> tool >> helper)) continue;
        while (words >> orphan) orphans.push_back(orphan);
    }
    return orphans;
}

// Polls `done` until it holds or `timeout` has passed; its last answer.
inline bool PollUntil(const std::function<bool()>& done, std::chrono::seconds timeout = kHangLimit) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// What the system tells of process `pid`: the state of its first thread,
// its parent, its process group and its number of threads (all zero when
// it is gone).
struct ProcessFacts {
    char state = 0;
    int parent = 0;
    int group = 0;
    long threads = 0;
};
inline ProcessFacts FactsOf(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    ProcessFacts facts;
    if (close == std::string::npos) return facts;
    std::istringstream fields(all.substr(close + 1));
    std::string skipped;
    fields >> facts.state >> facts.parent >> facts.group;
    for (int field = 3; field < 17; ++field) fields >> skipped;
    fields >> facts.threads;
    return fields ? facts : ProcessFacts{};
}

// True when no process `pid` runs any more: gone, or ended and not yet
// reaped by its parent. A process whose first thread has ended while others
// go on is shown as a zombie too, but it still runs.
inline bool ProcessGone(int pid) {
    if (pid <= 0) return true;
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const ProcessFacts facts = FactsOf(pid);
    return facts.state == 0 || (facts.state == 'Z' && facts.threads <= 1);
}

// True when process `pid` waits for an flock another process holds: blocked
// in it (a line "-> FLOCK ... <pid> ..." of /proc/locks), or trying it again
// and again as a wait that a stop can end does: it has a file open whose
// flock another process holds (a line "FLOCK ... <holder> <major>:<minor>:<inode>
// ..."). `lockedFile`, when given, is the file (its device and inode) the
// wait must be on.
inline bool WaitsForALock(int pid, const std::string& lockedFile = "") {
    struct Held {
        unsigned major, minor;
        unsigned long inode;
    };
    std::vector<Held> heldByOthers;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, advisory, access, device;
        int holder = 0;
        words >> number >> kind;
        const bool blocked = kind == "->";
        if (blocked) words >> kind;
        if (!(words >> advisory >> access >> holder >> device) || kind != "FLOCK") continue;
        Held h{};
        if (std::sscanf(device.c_str(), "%x:%x:%lu", &h.major, &h.minor, &h.inode) != 3) continue;
        if (blocked && holder == pid) {
            if (lockedFile.empty()) return true;
            heldByOthers.push_back(h);  // the file it is blocked on, as a held one
        } else if (!blocked && holder != pid) {
            heldByOthers.push_back(h);
        }
    }
    struct stat wanted {};
    if (!lockedFile.empty() && ::stat(lockedFile.c_str(), &wanted) != 0) return false;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* list = ::opendir(fds.c_str());
    if (list == nullptr) return false;
    bool waits = false;
    while (const dirent* entry = ::readdir(list)) {
        if (entry->d_name[0] == '.') continue;
        struct stat open {};
        if (::stat((fds + "/" + entry->d_name).c_str(), &open) != 0) continue;
        if (!lockedFile.empty() && (open.st_dev != wanted.st_dev || open.st_ino != wanted.st_ino)) continue;
        for (const Held& h : heldByOthers)
            if (h.major == major(open.st_dev) && h.minor == minor(open.st_dev) && h.inode == open.st_ino) waits = true;
    }
    ::closedir(list);
    return waits;
}

// The same, as a failure's message.
inline std::string ProcessDescribed(int pid) {
    const ProcessFacts facts = FactsOf(pid);
    if (facts.state == 0) return "process " + std::to_string(pid) + ": gone";
    return "process " + std::to_string(pid) + ": state " + facts.state + ", " + std::to_string(facts.threads) +
           " thread(s), parent " + std::to_string(facts.parent) + " (this test is " + std::to_string(getpid()) +
           "), group " + std::to_string(facts.group) + " (this test's is " + std::to_string(getpgrp()) + ")";
}

}  // namespace testsupport
