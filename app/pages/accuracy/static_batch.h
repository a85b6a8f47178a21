// The "static" batch mode of the main dialog: logs, master and slave
// positions and a board type from the command line into the "Static" page,
// then its "Process". Arguments 1 .. N-8 are logs; N-7 .. N-5 the master
// latitude, longitude, height; N-4 .. N-2 the slave's; N-1 the board type.
#pragma once

#include "app/shell/batch_dispatch.h"

// A position argument that is not a number or out of range (or still holds
// the marked degrees-minutes-seconds text), or a board type that is no row
// of the page's combo, ends the process with kStaticExitRefused and the
// reason on standard error; otherwise the page's worker ends it when the
// run is over.
void RunStaticBatchMode(CPelmoraDlg& dialog, const BatchArguments& args);
