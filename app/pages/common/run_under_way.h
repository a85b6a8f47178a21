// Which runs are under way, and how the program ends when they are stopped.
//
// Every page that runs a worker or waits for an outside program holds a
// RunUnderWay for as long as its run lasts. While one is held, closing the
// window asks first (CPelmoraDlg), and SIGTERM, SIGINT or SIGHUP (unless
// the program was started with it ignored, as by nohup) stop the run as a
// confirmed close does: the loops and the waits for outside
// programs look at the one stop request (platform/base/stop_request.h), the
// run stops after the line it is reading, its tables are closed, the outside
// program it waits for is ended, and when the last run has ended the
// program ends with kStoppedRunStatus, the reason on standard error, once
// every process the stopped runs' programs started has ended. Each run has
// a mark of its own, which the programs started for it carry
// (platform/base/process_tree.h): the programs its thread starts, and
// those of the workers that thread starts.
#pragma once

namespace pages {

// The status of a program whose run was stopped before its end.
constexpr int kStoppedRunStatus = 5;

class RunUnderWay {
public:
    RunUnderWay();
    ~RunUnderWay() { end(); }
    RunUnderWay(RunUnderWay&& other) noexcept : held_(other.held_), done_(other.done_), mark_(other.mark_) {
        other.held_ = false;
    }
    RunUnderWay& operator=(RunUnderWay&&) = delete;
    RunUnderWay(const RunUnderWay&) = delete;
    RunUnderWay& operator=(const RunUnderWay&) = delete;

    // The run is over (its tables closed, its outside programs waited for).
    // When it was the last one and a stop was requested, the program ends
    // here. Ending twice does nothing.
    void end();
    // The run has taken its last log to its end: what it makes is in place.
    // A stop that comes after this (before end()) cut nothing of it, and is
    // named so when every run it stopped had come so far; one that closed a
    // box of the run (the last log's failure) is named as that.
    void done() { done_ = true; }

private:
    bool held_ = true;
    bool done_ = false;
    unsigned mark_ = 0;  // its run mark (platform::BeginRunMark)
};

bool AnyRunUnderWay();

// Held while a run waits for an outside program it started (outside_run.h
// holds it around every wait): a run that only waits reads no line.
class OutsideProgramWait {
public:
    OutsideProgramWait();
    ~OutsideProgramWait();
    OutsideProgramWait(const OutsideProgramWait&) = delete;
    OutsideProgramWait& operator=(const OutsideProgramWait&) = delete;
};

// True while every run under way waits for an outside program (none is
// reading a log or writing its tables).
bool RunsOnlyWaitForOutsidePrograms();

// The window is closed during a run and the person confirmed: every run is
// asked to stop, and the program ends once the last has stopped. False when
// no run was under way any more (the window may close as usual).
bool StopRunsAndEndProgram();

// True once a stop was requested (closing or a signal); a page's own ending
// looks at it to end with kStoppedRunStatus instead of its own status.
bool RunsStopped();

// The stop cut the copy of a program into a run folder (CopyProgram): the
// reason named says so.
void NoteProgramCopyStopped();
// The stop cut the copy of a log into a run folder (CopyLog, log_reading.h).
void NoteLogCopyStopped();
// The stop cut the copy of a template (a report or result workbook of
// Config/) into a run folder (CopyTemplateWhole, outside_run.h).
void NoteTemplateCopyStopped();
// The stop ended the wait for another run that held the lock of the files
// to place (platform/base/placing_lock.h): nothing of them was placed.
void NoteLockWaitStopped();

// Ends what the run's programs left running, names why the run was stopped
// on standard error (once) and ends the program with kStoppedRunStatus.
// Under an end-process handler (tests) it returns.
void EndStoppedRun();

// Forgets the stop request and that its reason was named (tests).
void ClearRunStop();

}  // namespace pages
