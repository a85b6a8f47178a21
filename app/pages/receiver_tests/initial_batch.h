// The "test" batch mode of the main dialog: the "Initial" page's TTFF and
// reacquisition run from the command line. Arguments: 1 and 2 the log-type
// rows of the TTFF and the reacquisition pass, 3 the chip-type row, 4 to 6
// the on times, off times and test counts as "<TTFF>_<REACQ>", 7 to 9 the
// reference position; when argument 1 is 4 or 5, 10 to 12 the rover
// position; then the logs up to argument N-1. Logs whose upper-cased path
// holds "TTFF" make sets of the first pass, those holding "REA" of the second.
#pragma once

#include "app/shell/batch_dispatch.h"

// Refusals end the process with kInitialExitRefused and the reason on
// standard error; otherwise the page's run ends it when it is over.
void RunTestBatchMode(CPelmoraDlg& dialog, const BatchArguments& args);
