#include "platform/base/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/process.h"
#include "platform/base/stop_request.h"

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

// What `pid` was started with as its environment: read from its first
// thread, or, once that has ended while others go on, from another thread
// (the first one no longer holds the process's memory). Empty when it
// cannot be read (gone, or not this user's).
std::string ReadEnvironment(int pid, const ProcessEntry& entry) {
    const auto readAt = [](const char* path) {
        std::string text;
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return text;
        char piece[16384];
        for (;;) {
            const ssize_t n = read(fd, piece, sizeof piece);
            if (n > 0) {
                text.append(piece, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        close(fd);
        return text;
    };
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%d/environ", pid);
    std::string text = readAt(path);
    if (!text.empty() || entry.state != 'Z' || entry.threads <= 1) return text;
    char tasks[64];
    std::snprintf(tasks, sizeof tasks, "/proc/%d/task", pid);
    ForEachNumberedEntry(tasks, [&](int tid) {
        if (tid == pid) return true;
        std::snprintf(path, sizeof path, "/proc/%d/task/%d/environ", pid, tid);
        text = readAt(path);
        return text.empty();
    });
    return text;
}

// True when the entry of the run marks in `environment` (entries ended by
// a zero byte) holds `mark` as one of its comma-separated marks.
bool HoldsMark(const std::string& environment, const std::string& mark) {
    const std::string name = std::string(RunMarkVariable()) + "=";
    std::size_t at = 0;
    while (at < environment.size()) {
        std::size_t end = environment.find('\0', at);
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(at, name.size(), name) == 0) {
            std::size_t from = at + name.size();
            while (from <= end) {
                std::size_t to = environment.find(',', from);
                if (to == std::string::npos || to > end) to = end;
                if (environment.compare(from, to - from, mark) == 0) return true;
                from = to + 1;
            }
        }
        at = end + 1;
    }
    return false;
}

// True when the process that started at `entry.start` under `pid` carries
// one of the marks that began before it, read while it is certainly that
// process.
bool CarriesMark(int pid, const ProcessEntry& entry, const std::vector<RunMark>& marks) {
    std::optional<std::string> environment;  // read once, and only for a process some run may own
    for (const RunMark& m : marks) {
        if (entry.start < m.began) continue;
        if (!environment) environment = ReadEnvironment(pid, entry);
        if (!HoldsMark(*environment, m.text)) continue;
        ProcessEntry now;
        return ReadEntry(pid, now) && now.start == entry.start;
    }
    return false;
}

// This process's part of every mark: its id and start time, which no other
// process shares, even after this one has ended.
const std::string& OwnMarkBase() {
    static const std::string base = [] {
        ProcessEntry self;
        ReadEntry(getpid(), self);
        return std::to_string(getpid()) + "-" + std::to_string(self.start);
    }();
    return base;
}

unsigned long long TicksAfterBoot() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ticks = static_cast<unsigned long long>(sysconf(_SC_CLK_TCK));
    return static_cast<unsigned long long>(now.tv_sec) * ticks +
           static_cast<unsigned long long>(now.tv_nsec) * ticks / 1000000000ull;
}

struct Run {
    unsigned number = 0;
    unsigned long long began = 0;
};

// The runs of this process: those under way, in the order they began, and
// those that ended once the stop was asked for.
struct RunRegistry {
    std::mutex mutex;
    unsigned next = 1;
    std::vector<Run> underWay;
    std::vector<Run> stopped;
};

RunRegistry& Runs() {
    static auto* runs = new RunRegistry;  // outlives every static destructor
    return *runs;
}

// The runs the calling thread works for, the newest last; one that has
// ended meanwhile (in another thread) is passed over.
thread_local std::vector<unsigned> t_runs;

bool UnderWay(const RunRegistry& runs, unsigned number) {
    for (const Run& r : runs.underWay)
        if (r.number == number) return true;
    return false;
}

// The newest run under way that the calling thread works for, 0: none.
unsigned OwnRunOfThisThread(const RunRegistry& runs) {
    for (auto it = t_runs.rbegin(); it != t_runs.rend(); ++it)
        if (UnderWay(runs, *it)) return *it;
    return 0;
}

RunMark MarkOf(const Run& run) { return {OwnMarkBase() + "-" + std::to_string(run.number), run.began}; }

std::atomic<bool> g_useDescriptors{true};

}  // namespace

const char* RunMarkVariable() { return "QUORVIX_RUN_MARKS"; }

unsigned BeginRunMark() {
    // A tick early: the process table rounds start times down.
    const unsigned long long now = TicksAfterBoot();
    const Run run{0, now > 0 ? now - 1 : 0};
    RunRegistry& runs = Runs();
    std::lock_guard lock(runs.mutex);
    // A run that begins with no stop asked for follows one that was taken
    // back (tests): what the earlier runs left is no longer to be ended.
    if (!StopRequested()) runs.stopped.clear();
    const unsigned number = runs.next++;
    runs.underWay.push_back({number, run.began});
    t_runs.erase(std::remove_if(t_runs.begin(), t_runs.end(), [&runs](unsigned r) { return !UnderWay(runs, r); }),
                 t_runs.end());
    t_runs.push_back(number);
    return number;
}

void EndRunMark(unsigned run) {
    RunRegistry& runs = Runs();
    std::lock_guard lock(runs.mutex);
    for (auto it = runs.underWay.begin(); it != runs.underWay.end(); ++it) {
        if (it->number != run) continue;
        // Stopped: what it left is ended with the runs still under way.
        if (StopRequested()) runs.stopped.push_back(*it);
        runs.underWay.erase(it);
        return;
    }
}

unsigned RunOfThisThread() {
    RunRegistry& runs = Runs();
    std::lock_guard lock(runs.mutex);
    return OwnRunOfThisThread(runs);
}

WorkForRun::WorkForRun(unsigned run) : run_(run) {
    if (run_ != 0) t_runs.push_back(run_);
}

WorkForRun::~WorkForRun() {
    if (run_ == 0) return;
    const auto it = std::find(t_runs.rbegin(), t_runs.rend(), run_);
    if (it != t_runs.rend()) t_runs.erase(std::next(it).base());
}

std::vector<RunMark> MarksToEnd() {
    RunRegistry& runs = Runs();
    std::lock_guard lock(runs.mutex);
    std::vector<RunMark> marks;
    for (const Run& r : runs.underWay) marks.push_back(MarkOf(r));
    for (const Run& r : runs.stopped) marks.push_back(MarkOf(r));
    return marks;
}

std::string RunMarkEntry() {
    // The marks this process was started with: read once, as the system
    // gave them, whatever this process does with its environment later.
    static const std::string inherited = [] {
        const char* marks = std::getenv(RunMarkVariable());
        return std::string(marks != nullptr ? marks : "");
    }();
    RunRegistry& runs = Runs();
    std::lock_guard lock(runs.mutex);
    unsigned number = OwnRunOfThisThread(runs);
    // A thread that works for no run of its own (one no run started) starts
    // its program for the newest run under way.
    if (number == 0 && !runs.underWay.empty()) number = runs.underWay.back().number;
    if (number == 0) return {};
    return std::string(RunMarkVariable()) + "=" + inherited + (inherited.empty() ? "" : ",") +
           OwnMarkBase() + "-" + std::to_string(number);
}

unsigned long long ProcessStartTime(int pid) {
    ProcessEntry entry;
    return ReadEntry(pid, entry) ? entry.start : 0;
}

void UseProcessDescriptors(bool use) { g_useDescriptors.store(use); }

SignalSent SignalProcess(int pid, unsigned long long start, int signal) {
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    if (g_useDescriptors.load()) {
        // The descriptor holds on to the process it names: once the start
        // time read through the id is that process's, the signal reaches
        // that process or, when it has ended meanwhile, none.
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (fd >= 0) {
            const bool sent = StillRuns(pid, start) && syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
            close(fd);
            return sent ? SignalSent::ThroughDescriptor : SignalSent::NotRunning;
        }
        if (errno == ESRCH) return SignalSent::NotRunning;
        // A system (or a sandbox) without process descriptors: by id from here on.
        if (errno == ENOSYS) g_useDescriptors.store(false);
    }
#endif
    if (!StillRuns(pid, start)) return SignalSent::NotRunning;
    return kill(pid, signal) == 0 ? SignalSent::ById : SignalSent::NotRunning;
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
    // What carries a run's mark, wherever it went when its parent ended.
    // Only what started since that run began is read.
    if (!marks_.empty()) {
        const int self = getpid();
        for (const auto& [pid, entry] : table) {
            if (pid == self || Ended(entry) || known_.count(pid) != 0 || !CarriesMark(pid, entry, marks_)) continue;
            known_.emplace(pid, entry.start);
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

bool ProcessTree::allEnded() const {
    for (const auto& [pid, start] : known_)
        if (StillRuns(pid, start)) return false;
    return true;
}

void ProcessTree::signalAll(int signal) {
    for (const auto& [pid, start] : known_) SignalProcess(pid, start, signal);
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
    WaitBriefly([this] { return allEnded(); }, milliseconds(10000));
}

}  // namespace platform
