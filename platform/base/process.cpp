#include "platform/base/process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/base/placing_lock.h"
#include "platform/base/process_tree.h"
#include "platform/base/stop_request.h"

extern char** environ;

namespace platform {

namespace {

struct RunWaiterSlot {
    std::mutex mutex;
    RunWaiter waiter;
    std::thread::id thread;
};

RunWaiterSlot& runWaiterSlot() {
    static RunWaiterSlot* slot = new RunWaiterSlot;  // outlives every static destructor
    return *slot;
}

}  // namespace

RunWaiter RunWaiterOfThisThread() {
    RunWaiterSlot& slot = runWaiterSlot();
    std::lock_guard lock(slot.mutex);
    return slot.thread == std::this_thread::get_id() ? slot.waiter : RunWaiter();
}

RunWaiter SetRunWaiter(RunWaiter waiter) {
    RunWaiterSlot& slot = runWaiterSlot();
    std::lock_guard lock(slot.mutex);
    RunWaiter old = std::move(slot.waiter);
    slot.waiter = std::move(waiter);
    slot.thread = std::this_thread::get_id();
    return old;
}

int ProcessHandle::pid() const { return state_ ? state_->pid() : 0; }
int ProcessHandle::wait() {
    if (!state_) return -1;
    if (!state_->hasEnded()) {
        if (RunWaiter waiter = RunWaiterOfThisThread()) {
            const std::shared_ptr<State> run = state_;
            // A stop requested meanwhile (the window's close) ends the
            // pumping: the wait below ends the program.
            waiter([&run] { return run->hasEnded() || StopRequested(); });
        }
    }
    return state_->wait();
}
bool ProcessHandle::hasEnded() { return state_ ? state_->hasEnded() : true; }

namespace {

// Children whose handle went before they ended (the About box's document
// opener is started and let go): each is reaped once it has ended. Only
// these ids are waited for here, so no other wait in this process loses
// the status of a child it started itself.
struct AbandonedChildren {
    std::mutex mutex;
    std::vector<pid_t> pids;
};

AbandonedChildren& abandonedChildren() {
    static auto* children = new AbandonedChildren;  // outlives every static destructor
    return *children;
}

void ReapAbandonedChildren() {
    AbandonedChildren& a = abandonedChildren();
    std::lock_guard lock(a.mutex);
    a.pids.erase(std::remove_if(a.pids.begin(), a.pids.end(),
                                [](pid_t pid) {
                                    const pid_t r = waitpid(pid, nullptr, WNOHANG);
                                    return r == pid || (r < 0 && errno != EINTR);
                                }),
                 a.pids.end());
}

void Abandon(pid_t pid) {
    AbandonedChildren& a = abandonedChildren();
    std::lock_guard lock(a.mutex);
    a.pids.push_back(pid);
}

// Whether `signal` was sent to process `pid` and no thread of it has taken
// it yet (its handler not yet run, or the process held by SIGSTOP). False
// for a process that has ended.
bool SignalPending(pid_t pid, int signal) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "re");
    if (status == nullptr) return false;
    const unsigned long long bit = 1ull << (signal - 1);
    bool pending = false;
    char line[256];
    while (!pending && std::fgets(line, sizeof line, status) != nullptr) {
        unsigned long long mask = 0;
        if (std::sscanf(line, "ShdPnd: %llx", &mask) == 1 || std::sscanf(line, "SigPnd: %llx", &mask) == 1)
            pending = (mask & bit) != 0;
    }
    std::fclose(status);
    return pending;
}

int statusFromWait(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// A started program leads a process group of its own, so that a stop ends it
// with everything it started in turn.
class ChildProcess final : public ProcessHandle::State {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {
#ifdef SYS_pidfd_open
        // Lets a wait sleep until the child ends; without it the wait polls.
        endFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    }
    ~ChildProcess() override {
        // Reap a child that nobody waited for, if it has ended already; one
        // that still runs is reaped once it ends.
        if (!done_ && waitpid(pid_, nullptr, WNOHANG) == 0) Abandon(pid_);
        if (endFd_ >= 0) close(endFd_);
    }
    int pid() const override { return pid_; }
    // Waits until the child has ended. Once a stop is requested, the child's
    // process group is asked to end (SIGTERM) and killed (SIGKILL) when it is
    // still there after the grace period.
    int wait() override {
        std::lock_guard lock(mutex_);
        using Clock = std::chrono::steady_clock;
        bool endAsked = false;
        bool treeAsked = false;
        bool killed = false;
        Clock::time_point askedAt;
        // What the child started, however deep: a helper in a group or
        // session of its own, or one whose parent (a copy of this program
        // that is itself being ended) ends before it, is ended too, with
        // every other process of the run.
        std::optional<ProcessTree> tree;
        int pollMs = 1;
        while (!reap(WNOHANG)) {
            ReapAbandonedChildren();
            if (StopRequested()) {
                const Clock::time_point now = Clock::now();
                if (!endAsked) {
                    tree.emplace(pid_, MarksToEnd());
                    tree->refresh();
                    // The child is asked first, and what it started once it
                    // has taken the request (or half the grace has passed): a
                    // copy of this program then finds its own outside
                    // program still running when the stop reaches it, ends
                    // it itself and names the stop as one that came while it
                    // waited, not after a line it read.
                    kill(-pid_, SIGTERM);
                    endAsked = true;
                    askedAt = now;
                } else if (!treeAsked && (!SignalPending(pid_, SIGTERM) ||
                                          now - askedAt >= std::chrono::milliseconds(kEndGraceMilliseconds / 2))) {
                    tree->refresh();
                    tree->signalAll(SIGTERM);
                    treeAsked = true;
                } else if (!killed && now - askedAt >= std::chrono::milliseconds(kEndGraceMilliseconds)) {
                    tree->killAll();
                    kill(-pid_, SIGKILL);
                    killed = true;
                } else if (!killed) {
                    tree->refresh();
                }
            }
            sleepUntilEnded(pollMs);
            pollMs = std::min(pollMs * 2, 50);
        }
        // What the child started and left behind had the same request; with
        // the child gone it is killed.
        if (endAsked) {
            kill(-pid_, SIGKILL);
            if (!treeAsked) tree->signalAll(SIGTERM);
            tree->killAll();
        }
        return status_;
    }
    bool hasEnded() override {
        std::lock_guard lock(mutex_);
        return reap(WNOHANG);
    }

private:
    // True once the child has ended (its status kept).
    bool reap(int flags) {
        if (done_) return true;
        int raw = 0;
        const pid_t r = waitpid(pid_, &raw, flags);
        if (r == pid_) {
            status_ = statusFromWait(raw);
            done_ = true;
        } else if (r < 0 && errno != EINTR) {
            status_ = -1;
            done_ = true;
        }
        return done_;
    }

    void sleepUntilEnded(int ms) {
        if (endFd_ >= 0) {
            pollfd p{endFd_, POLLIN, 0};
            poll(&p, 1, 50);
        } else {
            usleep(static_cast<useconds_t>(ms) * 1000);
        }
    }

    pid_t pid_;
    int endFd_ = -1;
    std::mutex mutex_;
    bool done_ = false;
    int status_ = -1;
};

struct ExitState {
    std::mutex mutex;
    std::map<int, std::function<void()>> flushers;
    int nextId = 1;
    EndProcessHandler handler;
};

ExitState& exitState() {
    static ExitState* state = new ExitState;  // outlives every static destructor
    return *state;
}

}  // namespace

ProgramFile InspectProgram(const std::string& path) {
    struct stat st {};
    // Looked at without following a link: a link that leads nowhere is
    // something there that cannot be run.
    if (path.empty() || (lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)))
        return ProgramFile::Absent;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
        return ProgramFile::NotStartable;
    return ProgramFile::Startable;
}

namespace {

// `copyOfThisProgram`: argv[0] is this program, started by a run of it (an
// -AUTO run's copies).
ProcessHandle StartChild(const std::vector<std::string>& argv, const StartOptions& options, bool copyOfThisProgram) {
    if (argv.empty() || argv[0].empty()) return {};
    // Nothing more starts once the run is being stopped.
    if (StopRequested()) return {};
    std::string program = argv[0];
    if (program[0] != '/' && !options.workingFolder.empty()) program = options.workingFolder + "/" + program;
    if (InspectProgram(program) != ProgramFile::Startable) return {};

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    // A descriptor duplicated onto itself loses its close-on-exec flag in the child only.
    for (const int fd : options.inheritedDescriptors) posix_spawn_file_actions_adddup2(&actions, fd, fd);
    const bool handsLock = copyOfThisProgram && options.handedLock >= 0;
    if (handsLock) posix_spawn_file_actions_adddup2(&actions, options.handedLock, options.handedLock);
    const std::string handed = handsLock ? HandedLockEntry(options.handedLock) : std::string();
    ReapAbandonedChildren();
    // The program gets the mark of the run under way (process_tree.h): a stop
    // finds by it what the program leaves running without its parent.
    const std::string mark = options.partOfRun ? RunMarkEntry() : std::string();
    std::vector<char*> environment;
    const auto named = [](const char* entry, const char* name) {
        const std::size_t length = std::strlen(name);
        return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
    };
    for (char** e = environ; *e != nullptr; ++e) {
        if (named(*e, RunMarkVariable()) && !mark.empty()) continue;
        if (named(*e, HandedLockVariable())) continue;
        environment.push_back(*e);
    }
    if (!mark.empty()) environment.push_back(const_cast<char*>(mark.c_str()));
    if (!handed.empty()) environment.push_back(const_cast<char*>(handed.c_str()));
    environment.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling and an empty signal mask,
    // whatever this process (or its test framework) installed. A copy of
    // this program started with the hang-up ignored (nohup) keeps it
    // ignored, as this process does (stop_request.h); one of a run that
    // catches it finds the default, and catches it in turn.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    if (copyOfThisProgram && HangUpIgnored()) sigdelset(&all, SIGHUP);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    // Its own process group: a stop ends the program with what it started.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    // A program file that was just written (a tool copied into a work folder)
    // can still be open for writing in a child that another thread is
    // starting at this moment, until that child runs its own program; the
    // system then refuses to run the file ("text file busy"). Such a start is
    // tried again for up to about a second.
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environment.data());
    for (int retry = 0; rc == ETXTBSY && retry < 100; ++retry) {
        usleep(10000);
        rc = posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environment.data());
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {};
    return ProcessHandle(std::make_shared<ChildProcess>(pid));
}

}  // namespace

ProcessHandle StartProgram(const std::vector<std::string>& argv, const StartOptions& options) {
    return StartChild(argv, options, false);
}

void EndProcessesOfRun() {
    ProcessTree run(0, MarksToEnd());
    if (run.refresh() == 0) return;
    run.signalAll(SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndGraceMilliseconds);
    while (!run.allEnded() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // What they start meanwhile had no request yet.
        if (run.refresh() > 0) run.signalAll(SIGTERM);
    }
    run.killAll();
}

int RunProgram(const std::vector<std::string>& argv, const StartOptions& options) {
    ProcessHandle h = StartProgram(argv, options);
    return h.started() ? h.wait() : -1;
}

std::string ThisProgramPath() {
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return {};
    buf.resize(static_cast<size_t>(n));
    return buf;
}

int ThisProcessId() { return static_cast<int>(getpid()); }

int RunCopyOfThisProgram(const std::vector<std::string>& arguments, const StartOptions& options) {
    std::vector<std::string> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(ThisProgramPath());
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessHandle h = StartChild(argv, options, true);
    return h.started() ? h.wait() : -1;
}

int RegisterFlushBeforeExit(std::function<void()> flush) {
    ExitState& s = exitState();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.flushers.emplace(id, std::move(flush));
    return id;
}

void UnregisterFlushBeforeExit(int id) {
    ExitState& s = exitState();
    std::lock_guard lock(s.mutex);
    s.flushers.erase(id);
}

EndProcessHandler SetEndProcessHandler(EndProcessHandler handler) {
    ExitState& s = exitState();
    std::lock_guard lock(s.mutex);
    EndProcessHandler old = std::move(s.handler);
    s.handler = std::move(handler);
    return old;
}

void EndProcess(int status) {
    ExitState& s = exitState();
    std::vector<std::function<void()>> flushers;
    EndProcessHandler handler;
    {
        std::lock_guard lock(s.mutex);
        for (auto& [id, f] : s.flushers) flushers.push_back(f);
        handler = s.handler;
    }
    for (auto& f : flushers) f();
    std::fflush(nullptr);
    if (handler) {
        handler(status);
        return;
    }
    _exit(status & 0xff);
}

}  // namespace platform
