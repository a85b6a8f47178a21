// What tests of stopped runs share: the process ids the sleeping stand-in
// (tests/stand_ins/sleeping_tool.cpp) leaves in its file, waits that poll
// with generous time-outs, whether a process is still there and whether it
// waits for a lock.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// True when process `pid` waits for an flock another process holds (a line
// "-> FLOCK ... <pid> ..." of /proc/locks).
inline bool WaitsForALock(int pid) {
    std::ifstream locks("/proc/locks");
    const std::string who = " " + std::to_string(pid) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find("FLOCK") != std::string::npos &&
            line.find(who) != std::string::npos)
            return true;
    return false;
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
