// The "mfg" batch mode of the main dialog: the production-line inputs from
// the command line into the "Noise" page, then its "MFGProcess".
// Arguments: 1 golden log; 2 production-line folder; 3 board name; 4
// elevation mask; 5-8 the thresholds "SubSatNum", "SubObsNum", "SubMaxCNO",
// "SubTotalCNO"; 9-11 latitude, longitude and height of the station; 12 the
// start offset in minutes; 13 the INS switch; the last the keyword.
#pragma once

#include "app/shell/batch_dispatch.h"

// A number argument that is not a finite number or out of its range (a
// latitude beyond 90 degrees, a longitude beyond 180), or a page that could
// not be set up, ends the process at once with the reason on standard error; otherwise
// the production run ends it when it is over.
void RunMfgBatchMode(CPelmoraDlg& dialog, const BatchArguments& args);
