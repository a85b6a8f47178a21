// How a batch or automatic run, which no person watches, ends the program.
#pragma once

#include <cstddef>
#include <string>

namespace pages {

// Ends the program with `status` once standard output and standard error
// are written out; a run that was stopped (run_under_way.h) ends with
// kStoppedRunStatus and its reason instead.
void EndUnattendedRun(int status);

// Ends a run the program refuses: "quorvix: <text>" on standard error, then
// the program ends with `status`.
void RefuseUnattendedRun(int status, const std::string& text);

// A path given on the command line (a log, a folder, a golden log) as an
// absolute path: a relative one is taken from the working folder, at once,
// before any batch file names it (the batch files "cd" into their output
// folders, where a relative path no longer leads anywhere). A log named
// "-x.log" so becomes "/.../-x.log", which no outside program takes for an
// option. An empty path stays empty.
std::string AbsoluteArgumentPath(const std::string& path);

// Why a position number read from the command line cannot be used, empty
// when it can. `axis` 0 is a latitude (-90 to 90), 1 a longitude (-180 to
// 180), 2 a height (any finite number); "nan" and "inf" are no position.
// `argument` is the 1-based argument number and `text` the argument as given.
std::string PositionArgumentRefusal(int axis, double value, std::size_t argument, const std::string& text);

}  // namespace pages
