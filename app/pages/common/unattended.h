// How a batch or automatic run, which no person watches, ends the program.
#pragma once

#include <string>

namespace pages {

// Ends the program with `status` once standard output and standard error
// are written out; a run that was stopped (run_under_way.h) ends with
// kStoppedRunStatus and its reason instead.
void EndUnattendedRun(int status);

// Ends a run the program refuses: "quorvix: <text>" on standard error, then
// the program ends with `status`.
void RefuseUnattendedRun(int status, const std::string& text);

}  // namespace pages
