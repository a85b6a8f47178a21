// The "kml" batch mode of the main dialog: one log, its data type code, its
// colour index and the line width from the command line into the "Nema"
// page's entry 0, then its "Process" (a KML job). Arguments: 1 log path,
// 2 data type code, 3 colour index, 4 line-width text, N the keyword.
//
// The mode ends the process itself when the job is over: 0 when the KML
// track was written, kNemaExitRefused when the arguments cannot be used (a
// data type code that is not 1 to 21, a path too long for the page), and
// kNemaExitFailed when the log could not be made into a track; the reason
// goes to standard error.
#pragma once

#include "app/shell/batch_dispatch.h"

constexpr int kNemaExitRefused = 1;
constexpr int kNemaExitFailed = 5;

void RunKmlBatchMode(CPelmoraDlg& dialog, const BatchArguments& args);
