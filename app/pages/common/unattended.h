// How a batch or automatic run, which no person watches, ends the program.
#pragma once

#include <exception>
#include <string>

namespace pages {

// Ends the program with `status` once standard output and standard error
// are written out; a run that was stopped (run_under_way.h) ends with
// kStoppedRunStatus and its reason instead.
void EndUnattendedRun(int status);

// Ends the program after an exception left a run (memory that ran out, a
// thread that could not be made ...), in a worker or in the window's thread:
// "quorvix: the run could not go on: <what>" on standard error, then the
// program ends with 5 (a loss: the tables the run was writing may be cut).
// A run that was stopped ends as stopped. Under an end-process handler
// (tests) it returns.
void EndRunOnFailure(std::exception_ptr failure) noexcept;

// Ends a run the program refuses: "quorvix: <text>" on standard error, then
// the program ends with `status`.
void RefuseUnattendedRun(int status, const std::string& text);

// Ends a batch or automatic run at once as refused (1) when its working
// folder, which holds EXE/ and Config/ and which the program lines name
// ("<working folder>/EXE/Zembrik.exe" ...), is one that no batch line can
// carry whole: the folder named in full on standard error, before anything
// is written or run. True when it refused (under an end-process handler,
// tests, it returns).
bool RefuseUncarriableWorkingFolder();

// A path given on the command line (a log, a folder, a golden log) as an
// absolute path: a relative one is taken from the working folder, at once,
// before any batch file names it (the batch files "cd" into their output
// folders, where a relative path no longer leads anywhere). A log named
// "-x.log" so becomes "/.../-x.log", which no outside program takes for an
// option. An empty path stays empty. A path that no batch line can carry
// whole (a line break in it, see batch_lines.h) ends the run at once as
// refused (1), named on standard error, before anything is written or run.
std::string AbsoluteArgumentPath(const std::string& path);

// Why a batch or automatic run ends refused when its page does not take a
// log into its list (the list is full, or the path is too long for it, which
// the page has said): the log, absolute, in full.
std::string CannotListLogText(const std::string& log);

}  // namespace pages
