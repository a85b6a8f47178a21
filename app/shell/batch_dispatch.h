// Command-line batch modes: a command line with more than two arguments
// hides the main window and runs one page's action, chosen by the first
// keyword (in table order) found anywhere in the lower-cased last argument.
// A batch run never waits on a hidden window: a command line that names no
// mode, has too few arguments for its mode, or names a mode whose page does
// not work yet ends the process at once with the reason on standard error
// and a non-zero status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/cstring.h"

class CPelmoraDlg;

// Arguments without the program's own path: args[0] is argument 1, args.back() the keyword argument.
using BatchArguments = std::vector<std::string>;
// A mode's steps on the pages; it ends the process itself (or its page's
// worker does) when the work is done.
using BatchModeSteps = void (*)(CPelmoraDlg& dialog, const BatchArguments& args);

struct BatchModeRow {
    std::string_view keyword;
    const char* page;      // caption of the page's tab
    int leastArguments;    // the fewest arguments the mode reads (see LeastArgumentsFor)
    BatchModeSteps steps;  // null while the page's own work has not landed
    int mostArguments = 0;  // the most it takes (0: any number, a list of logs)
};

// The modes in the order their keywords are tested.
extern const BatchModeRow kBatchModes[7];

// Index into kBatchModes of the mode the (lower-cased) keyword argument
// selects, -1 for none.
int SelectBatchMode(std::string_view loweredKeywordArgument);

// The fewest arguments the selected mode reads for this command line:
// "rangeplot" needs 9 for its "compare" sub-mode, "test" 13 when its first
// log type is 4 or 5.
int LeastArgumentsFor(int mode, const BatchArguments& args);

// True for the automatic-run switches ("-AUTO", "-RS", "-CT", "-N") as word 1.
bool IsAutomaticRunSwitch(std::string_view word);

// The time text of batch runs: the local hour and "0000".
CString BatchTimeText();

// Exit statuses of refused batch runs.
constexpr int kExitNoMode = 2;
constexpr int kExitPageNotReady = 3;
