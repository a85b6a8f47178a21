// The "continue" batch mode of the main dialog: every argument between the
// program's path and the keyword argument is a log for the "Continue" page,
// which then runs with the time text of batch runs and ends the process
// when its run is over.
#pragma once

#include "app/shell/batch_dispatch.h"

// A log the page cannot list (more than 100, a path too long) ends the
// process with kContinueExitRefused and the reason on standard error.
void RunContinueBatchMode(CPelmoraDlg& dialog, const BatchArguments& args);
