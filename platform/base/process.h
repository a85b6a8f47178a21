// Starting outside programs, copies of this program, and ending this one.
//
// No command interpreter is ever involved: a program starts from an argument
// vector (posix_spawn), so blanks, quotes, "%", "$", backticks and line feeds
// in an argument reach the program exactly as they stand and run nothing else.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct StartOptions {
    // Folder the program starts in; empty = this process's current folder.
    std::string workingFolder;
    // Descriptors of this process the program gets under the same numbers
    // (this process opens every descriptor close-on-exec).
    std::vector<int> inheritedDescriptors;
    // A copy of this program only (RunCopyOfThisProgram): a descriptor
    // through which this run holds an flock (an automatic run's test folder),
    // handed to the copy under its own number and named in its environment,
    // so that the copy shares the hold (placing_lock.h). -1: none. No other
    // program gets the name: an entry this process inherited is dropped from
    // every program it starts.
    int handedLock = -1;
    // False for a program the person asked for that is no part of any run
    // (the About box's document opener): it does not get the run's mark, so
    // no stop ends it or what it leaves running.
    bool partOfRun = true;
};

// A started program (or a batch run, see batch_runner.h). Copies of a handle
// share the one run; default-constructed handles stand for "not started".
class ProcessHandle {
public:
    class State;  // implemented by the process and batch runners

    ProcessHandle() = default;
    explicit ProcessHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool started() const { return state_ != nullptr; }
    // Operating-system process id, 0 for a batch run or nothing started.
    int pid() const;
    // Blocks until the run has ended (no time-out) and returns its exit
    // status: 0..255 as the program exited, 128 + n when signal n ended it,
    // -1 when nothing was started. Waiting again returns the same status.
    // Once a stop is requested (stop_request.h) a waited-for program is
    // ended with every process it started, however deep (also one in a
    // group of its own, or one whose parent has ended meanwhile), and with
    // every other process of the run under way (process_tree.h): SIGTERM to
    // its process group and to each of them, SIGKILL when it is still there
    // after the grace period; what is left of them once it has ended is
    // killed, and the wait returns only when none of them runs any more.
    int wait();
    // True once the run has ended (does not block).
    bool hasEnded();

private:
    std::shared_ptr<State> state_;
};

class ProcessHandle::State {
public:
    virtual ~State() = default;
    virtual int pid() const { return 0; }
    virtual int wait() = 0;
    virtual bool hasEnded() = 0;
};

// What stands at the path of a program a run would start: nothing at all
// (Absent), a regular file this process may run (Startable), or something
// that no start can run (NotStartable): a folder, a FIFO, a device, a file
// without the right to run it. StartProgram starts Startable ones only.
enum class ProgramFile { Absent, Startable, NotStartable };
ProgramFile InspectProgram(const std::string& path);

// Starts argv[0] with the arguments argv[1..]. argv[0] is a path (relative
// paths are taken from the working folder); the PATH is not searched. An
// empty vector, a missing or non-executable program gives a handle that is
// not started. The program leads a process group of its own. Once a stop is
// requested nothing more is started.
ProcessHandle StartProgram(const std::vector<std::string>& argv, const StartOptions& options = {});

// A run begins: the programs the calling thread starts for it carry a mark
// of its own (process_tree.h), so that a stop ends what they start and
// nothing that another run left running, also one that overlapped it. The
// run's number, for EndRunMark and WorkForRun.
unsigned BeginRunMark();
// The run is over: a stop asked for from here on ends nothing it left
// running; one asked for before ends it with the runs still under way.
void EndRunMark(unsigned run);
// The newest run under way that the calling thread works for (it began it,
// or works for it through WorkForRun), 0: none. A program that a thread
// working for no run starts is the newest run's under way.
unsigned RunOfThisThread();
// While it lives, the calling thread works for `run` (0: for none of its
// own): a worker that a run's thread starts (AfxBeginThread, a batch file's
// runner) starts its programs for that run.
class WorkForRun {
public:
    explicit WorkForRun(unsigned run);
    ~WorkForRun();
    WorkForRun(const WorkForRun&) = delete;
    WorkForRun& operator=(const WorkForRun&) = delete;

private:
    unsigned run_;
};

// Ends what the stopped runs left running and no wait has ended (a daemon
// that a program of a run left when it ended): SIGTERM to each process that
// carries the mark of a run that was under way when the stop was asked for,
// SIGKILL to what is left after the grace period; returns once none of them
// runs any more. For a stopped run.
void EndProcessesOfRun();

// Starts the program and waits for it; its exit status, or -1 when it could
// not be started.
int RunProgram(const std::vector<std::string>& argv, const StartOptions& options = {});

// Full path of this program's executable file.
std::string ThisProgramPath();
int ThisProcessId();

// Starts a copy of this program with the given arguments (each arrives as one
// word, exactly as it stands) and waits until it has ended. It starts as a
// program of StartProgram does, except that a hang-up this process ignores
// (it was started by nohup) stays ignored in the copy. Its exit status,
// or -1 when the copy could not be started.
int RunCopyOfThisProgram(const std::vector<std::string>& arguments, const StartOptions& options = {});

// Ends this process with the status after flushing every C stream and every
// flush function registered below; other threads are not waited for and no
// static destructor runs. This is the orderly form of killing one's own
// process: 0 when the run did its work, non-zero when it refused or failed.
// While an end-process handler is installed (tests), the handler gets the
// status instead and EndProcess returns, so code after the call must be
// harmless.
void EndProcess(int status);

// Functions run by EndProcess before the process ends (buffered writers of
// the file services register theirs). Returns an id for Unregister.
int RegisterFlushBeforeExit(std::function<void()> flush);
void UnregisterFlushBeforeExit(int id);

using EndProcessHandler = std::function<void(int status)>;
// Installs a handler (empty: none); returns the one installed before.
EndProcessHandler SetEndProcessHandler(EndProcessHandler handler);

// What the thread that shows the windows does while it waits for a run.
// Pages wait for their outside programs in that thread (ProcessHandle::wait,
// RunProgram, RunCopyOfThisProgram, the programs of RunBatchFile); a window
// backend installs a run waiter there so that its windows keep painting
// meanwhile. wait() called on the thread that installed the waiter hands it
// a test that holds once the run has ended, and reaps the run when the
// waiter returns; the waiter returns at the latest once the test holds.
// Other threads, and every thread while no waiter is installed (headless
// runs, tests), block in the system's wait as before. Returns the waiter
// installed before (empty: none).
using RunWaiter = std::function<void(const std::function<bool()>& ended)>;
RunWaiter SetRunWaiter(RunWaiter waiter);
// The waiter installed for the calling thread (empty: none, or it was
// installed on another thread): a wait of a run that is no wait for a
// program (another run's lock, placing_lock.h) hands it its own test.
RunWaiter RunWaiterOfThisThread();

}  // namespace platform
