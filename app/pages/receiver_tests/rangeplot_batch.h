// The "rangeplot" batch mode of the main dialog: one log (or, in "compare",
// a log and its reference log) from the command line into entry 0 of the
// "RangePlot" page, then its "Process". The sub-mode word is argument N-1:
//   single:  1 log, 2 data type, 3 board type
//   ref:     as single; the series go to "<log folder>/REF" as ".rf" files
//   compare: 1 source log, 2 reference log, 3 source data type, 4 source
//            board type, 5 reference data type, 6 reference board type,
//            7 "1" to take the reference series from the "REF" folder
#pragma once

#include "app/shell/batch_dispatch.h"

// A command line the page cannot run (no sub-mode word, a data or board type
// that is no row of its combo) ends the process with kExitNoMode and the
// reason on standard error; otherwise the page's worker ends it when the run
// is over.
void RunRangePlotBatchMode(CPelmoraDlg& dialog, const BatchArguments& args);
