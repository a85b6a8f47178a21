// What tests of stopped runs share: the process ids the sleeping stand-in
// (tests/stand_ins/sleeping_tool.cpp) leaves in its file, waits that poll
// with generous time-outs, whether a process is still there and whether it
// waits for the lock of a given file.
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

// What /proc showed of process `pid`'s wait for the flock of one file:
// whether it waits, and what was seen (for a failure's message).
struct LockWait {
    bool waits = false;
    std::string seen;
};

// Whether process `pid` waits for the flock another open file holds on
// `lockedFile` (a file or folder): blocked in it (a line
// "-> FLOCK ... <pid> <major>:<minor>:<inode> ..." of /proc/locks), or trying
// it again and again as a wait that a stop can end does: it has the file
// open, its open file holds no lock on it (no "lock:" line in its fdinfo)
// and another holds one. A locked descriptor the process was handed by
// whoever started it is no wait: one on another file is not the wait asked
// about, and one on this file whose open file holds the lock (a "lock:"
// line in its fdinfo) is a hold. /proc is read once for the answer, so
// that `waits` and `seen` tell of the same moment.
inline LockWait LockWaitOn(int pid, const std::string& lockedFile) {
    LockWait answer;
    struct stat wanted {};
    if (::stat(lockedFile.c_str(), &wanted) != 0) {
        answer.seen = lockedFile + " is not there";
        return answer;
    }
    // Every flock: on which file, by which process, held or waited for.
    struct Flock {
        bool waiting;
        int holder;
        unsigned majorNumber, minorNumber;
        unsigned long inode;
        bool on(const struct stat& file) const {
            return majorNumber == major(file.st_dev) && minorNumber == minor(file.st_dev) && inode == file.st_ino;
        }
    };
    std::vector<Flock> flocks;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, advisory, access, device;
        Flock f{};
        words >> number >> kind;
        f.waiting = kind == "->";
        if (f.waiting) words >> kind;
        if (!(words >> advisory >> access >> f.holder >> device) || kind != "FLOCK") continue;
        if (std::sscanf(device.c_str(), "%x:%x:%lu", &f.majorNumber, &f.minorNumber, &f.inode) == 3)
            flocks.push_back(f);
    }
    bool blocked = false;
    std::string heldBy;
    for (const Flock& f : flocks) {
        if (!f.on(wanted)) continue;
        if (f.waiting && f.holder == pid) blocked = true;
        if (!f.waiting) heldBy += (heldBy.empty() ? "process " : ", ") + std::to_string(f.holder);
    }
    // Its descriptors: on the file, each with whether its open file holds
    // the lock (its fdinfo has a "lock:" line); on any other file with an
    // flock held, who holds that.
    const std::string proc = "/proc/" + std::to_string(pid);
    bool opensIt = false, holdsIt = false;
    std::string descriptors;
    if (DIR* list = ::opendir((proc + "/fd").c_str())) {
        while (const dirent* entry = ::readdir(list)) {
            if (entry->d_name[0] == '.') continue;
            const std::string fd = proc + "/fd/" + entry->d_name;
            char target[4096];
            const ssize_t length = ::readlink(fd.c_str(), target, sizeof target - 1);
            descriptors += std::string(descriptors.empty() ? "" : ", ") + entry->d_name + " " +
                           (length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?");
            struct stat open {};
            if (::stat(fd.c_str(), &open) != 0) continue;
            std::string others;
            for (const Flock& f : flocks)
                if (!f.waiting && f.on(open)) others += (others.empty() ? "" : ", ") + std::to_string(f.holder);
            const bool lockedFileItself = open.st_dev == wanted.st_dev && open.st_ino == wanted.st_ino;
            if (others.empty() && !lockedFileItself) continue;
            std::ifstream info(proc + "/fdinfo/" + entry->d_name);
            bool holds = false;
            for (std::string line; std::getline(info, line);)
                if (line.rfind("lock:", 0) == 0 && line.find("FLOCK") != std::string::npos) holds = true;
            if (lockedFileItself) (holds ? holdsIt : opensIt) = true;
            descriptors += std::string(" (") + (lockedFileItself ? "the lock's file; " : "") +
                           (others.empty() ? "no flock held on it" : "flock held by process " + others) +
                           (holds ? ", through this descriptor's open file)" : ")");
        }
        ::closedir(list);
    } else {
        descriptors = "none to be read";
    }
    answer.waits = !holdsIt && (blocked || (opensIt && !heldBy.empty()));
    const ProcessFacts facts = FactsOf(pid);
    answer.seen = "process " + std::to_string(pid) + " (state " +
                  (facts.state != 0 ? std::string(1, facts.state) : std::string("gone")) + "): " +
                  (blocked ? "blocked" : "not blocked") + " in an flock of " + lockedFile + ", which is held by " +
                  (heldBy.empty() ? "nobody" : heldBy) + "; its open descriptors: " + descriptors;
    return answer;
}

inline bool WaitsForALock(int pid, const std::string& lockedFile) { return LockWaitOn(pid, lockedFile).waits; }

// What the open file of this process's descriptor `fd` holds: its lock
// lines as the system lists them (/proc/self/fdinfo), each without its
// number in the system's list of locks, which changes as others come and go.
inline std::string LocksThrough(int fd) {
    std::string locks;
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("lock:", 0) != 0) continue;
        const std::size_t number = line.find(':', 5);
        locks += (number == std::string::npos ? line : line.substr(number + 1)) + "\n";
    }
    return locks;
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
