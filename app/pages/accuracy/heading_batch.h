// The "heading" batch mode of the main dialog: source logs and the base,
// ANT1 and ANT2 positions from the command line into the "Heading" page, then
// its "Process" (a static run), which ends the process. Arguments 1 .. N-10
// are logs; N-9 .. N-7 the base latitude, longitude, height; N-6 .. N-4
// ANT1's; N-3 .. N-1 ANT2's.
#pragma once

#include "app/shell/batch_dispatch.h"

// A position argument that is not a number, or a log that cannot be listed,
// ends the process with kHeadingExitRefused and the reason on standard error;
// otherwise the page ends it when its run is over.
void RunHeadingBatchMode(CPelmoraDlg& dialog, const BatchArguments& args);
