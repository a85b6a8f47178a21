#include "platform/base/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

struct ProcessEntry {
    int parent = 0;
    char state = '?';
    unsigned long long start = 0;  // clock ticks after boot
};

// One process's line of /proc/<pid>/stat: the name in parentheses (which
// may hold blanks and parentheses itself), then the state, the parent and,
// as the 20th field after the name, the start time.
bool ReadEntry(int pid, ProcessEntry& entry) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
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

std::unordered_map<int, ProcessEntry> ReadProcessTable() {
    std::unordered_map<int, ProcessEntry> table;
    DIR* folder = opendir("/proc");
    if (folder == nullptr) return table;
    while (const dirent* e = readdir(folder)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        ProcessEntry entry;
        if (ReadEntry(static_cast<int>(pid), entry)) table.emplace(static_cast<int>(pid), entry);
    }
    closedir(folder);
    return table;
}

bool Ended(char state) { return state == 'Z' || state == 'X' || state == 'x'; }

// True while the process that started at `start` still runs under `pid`.
bool StillRuns(int pid, unsigned long long start) {
    ProcessEntry entry;
    return ReadEntry(pid, entry) && entry.start == start && !Ended(entry.state);
}

// Polls `done` every millisecond until it holds or `bound` has passed.
template <typename Done>
void WaitBriefly(Done done, std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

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
                for (const auto& [pid, start] : known_) {
                    ProcessEntry entry;
                    if (ReadEntry(pid, entry) && entry.start == start && !Ended(entry.state) && entry.state != 'T' &&
                        entry.state != 't')
                        return false;
                }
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
