#include "platform/base/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

struct ProcessEntry {
    int parent = 0;
    int group = 0;
    char state = '?';  // of its first thread
    long threads = 1;
    unsigned long long start = 0;  // clock ticks after boot
};

// One line of /proc/<pid>/stat (or of /proc/<pid>/task/<tid>/stat): the
// name in parentheses (which may hold blanks and parentheses itself), then
// the state, the parent, the group and, as the 18th and 20th fields after
// the name, the number of threads and the start time.
bool ReadEntryAt(const char* path, ProcessEntry& entry) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    const char* at = std::strrchr(text, ')');
    if (at == nullptr) return false;
    ++at;
    for (int field = 0; field <= 19; ++field) {
        while (*at == ' ') ++at;
        if (*at == '\0') return false;
        char* end = nullptr;
        if (field == 0) {
            entry.state = *at;
            end = const_cast<char*>(at) + 1;
        } else if (field == 1) {
            entry.parent = static_cast<int>(std::strtol(at, &end, 10));
        } else if (field == 2) {
            entry.group = static_cast<int>(std::strtol(at, &end, 10));
        } else if (field == 17) {
            entry.threads = std::strtol(at, &end, 10);
        } else if (field == 19) {
            entry.start = std::strtoull(at, &end, 10);
        } else {
            end = const_cast<char*>(std::strchr(at, ' '));
            if (end == nullptr) return false;
        }
        at = end;
    }
    return true;
}

bool ReadEntry(int pid, ProcessEntry& entry) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    return ReadEntryAt(path, entry);
}

// Calls `each` with every number that names an entry of `folder` (the
// processes under /proc, the threads under /proc/<pid>/task) until it
// returns false.
template <typename Each>
void ForEachNumberedEntry(const char* folder, Each each) {
    DIR* entries = opendir(folder);
    if (entries == nullptr) return;
    while (const dirent* e = readdir(entries)) {
        char* end = nullptr;
        const long number = std::strtol(e->d_name, &end, 10);
        if (number <= 0 || *end != '\0') continue;
        if (!each(static_cast<int>(number))) break;
    }
    closedir(entries);
}

std::unordered_map<int, ProcessEntry> ReadProcessTable() {
    std::unordered_map<int, ProcessEntry> table;
    ForEachNumberedEntry("/proc", [&table](int pid) {
        ProcessEntry entry;
        if (ReadEntry(pid, entry)) table.emplace(pid, entry);
        return true;
    });
    return table;
}

// A process has ended once all its threads have. Its first thread alone
// can end before the others (the program ends it on its own, or the others
// are still on their way out): it is shown as a zombie, but the process
// still runs, and its parent cannot reap it yet.
bool Exited(char state) { return state == 'Z' || state == 'X' || state == 'x'; }
bool Ended(const ProcessEntry& entry) { return Exited(entry.state) && (entry.state != 'Z' || entry.threads <= 1); }

// True while the process that started at `start` still runs under `pid`.
bool StillRuns(int pid, unsigned long long start) {
    ProcessEntry entry;
    return ReadEntry(pid, entry) && entry.start == start && !Ended(entry);
}

bool Stopped(char state) { return state == 'T' || state == 't'; }

// True once every thread of the process that started at `start` under
// `pid` is held (SIGSTOP) or has ended, or the process is gone.
bool HeldOrEnded(int pid, unsigned long long start) {
    ProcessEntry entry;
    if (!ReadEntry(pid, entry) || entry.start != start || Ended(entry) || Stopped(entry.state)) return true;
    if (entry.state != 'Z') return false;
    // Its first thread has ended: the others tell.
    char tasks[64];
    std::snprintf(tasks, sizeof tasks, "/proc/%d/task", pid);
    bool held = true;
    ForEachNumberedEntry(tasks, [&](int tid) {
        char path[96];
        std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", pid, tid);
        ProcessEntry thread;
        held = !ReadEntryAt(path, thread) || Exited(thread.state) || Stopped(thread.state);
        return held;
    });
    return held;
}

// Polls `done` every millisecond until it holds or `bound` has passed.
template <typename Done>
void WaitBriefly(Done done, std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::unordered_set<int>& startedChildren() {
    static auto* started = new std::unordered_set<int>;  // outlives every static destructor
    return *started;
}

// An orphan handed to this process: a child it did not start itself and
// that runs outside its process group.
bool IsOrphanOfOurs(int pid, int group) {
    return group != getpgrp() && startedChildren().count(pid) == 0;
}

}  // namespace

void BecomeReaperOfDescendants() {
    static const bool on = [] { return prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L) == 0; }();
    (void)on;
}

std::mutex& StartedChildrenLock() {
    static auto* lock = new std::mutex;  // outlives every static destructor
    return *lock;
}

void NoteStartedChild(int pid) { startedChildren().insert(pid); }

void ForgetStartedChild(int pid) {
    std::lock_guard lock(StartedChildrenLock());
    startedChildren().erase(pid);
}

void ReapEndedOrphans() {
    std::lock_guard lock(StartedChildrenLock());
    // Looked at without reaping: the first ended child, if any. Most often
    // there is none, and that costs one call.
    bool lookAtAll = false;
    for (;;) {
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) return;
        const int group = getpgid(info.si_pid);
        if (group < 0 || !IsOrphanOfOurs(info.si_pid, group)) {
            // Another wait expects this one: the rest are found in the table.
            lookAtAll = true;
            break;
        }
        waitpid(info.si_pid, nullptr, WNOHANG);
    }
    if (!lookAtAll) return;
    const int self = getpid();
    for (const auto& [pid, entry] : ReadProcessTable())
        if (entry.parent == self && entry.state == 'Z' && Ended(entry) && IsOrphanOfOurs(pid, entry.group))
            waitpid(pid, nullptr, WNOHANG);
}

std::size_t ProcessTree::refresh() {
    const std::unordered_map<int, ProcessEntry> table = ReadProcessTable();
    // The root is taken in once, while it is certainly the child it was
    // started as; later its id may already name another process.
    if (!rootTaken_) {
        rootTaken_ = true;
        if (const auto r = table.find(root_); r != table.end()) known_.emplace(root_, r->second.start);
    }
    // Forget what has gone, or whose id now names another process.
    for (auto it = known_.begin(); it != known_.end();) {
        const auto t = table.find(it->first);
        it = t == table.end() || t->second.start != it->second ? known_.erase(it) : std::next(it);
    }
    std::unordered_multimap<int, int> children;
    for (const auto& [pid, entry] : table) children.emplace(entry.parent, pid);
    std::size_t added = 0;
    {
        // What the run started and whose parent has ended came to this process.
        const int self = getpid();
        std::lock_guard lock(StartedChildrenLock());
        const auto [from, to] = children.equal_range(self);
        for (auto c = from; c != to; ++c) {
            const ProcessEntry& entry = table.at(c->second);
            if (!Ended(entry) && IsOrphanOfOurs(c->second, entry.group) &&
                known_.emplace(c->second, entry.start).second)
                ++added;
        }
    }
    std::vector<int> pending;
    for (const auto& [pid, start] : known_) pending.push_back(pid);
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        const auto [from, to] = children.equal_range(parent);
        for (auto c = from; c != to; ++c) {
            if (!known_.emplace(c->second, table.at(c->second).start).second) continue;
            pending.push_back(c->second);
            ++added;
        }
    }
    return added;
}

void ProcessTree::signalAll(int signal) {
    for (const auto& [pid, start] : known_)
        if (StillRuns(pid, start)) kill(pid, signal);
}

void ProcessTree::killAll() {
    using std::chrono::milliseconds;
    // A held process starts nothing; one caught in the middle of starting
    // another has its new child in the table once it is held.
    for (int round = 0; round < 100; ++round) {
        refresh();
        signalAll(SIGSTOP);
        WaitBriefly(
            [this] {
                for (const auto& [pid, start] : known_)
                    if (!HeldOrEnded(pid, start)) return false;
                return true;
            },
            milliseconds(1000));
        if (refresh() == 0) break;
    }
    signalAll(SIGKILL);
    WaitBriefly(
        [this] {
            for (const auto& [pid, start] : known_)
                if (StillRuns(pid, start)) return false;
            return true;
        },
        milliseconds(10000));
}

}  // namespace platform
