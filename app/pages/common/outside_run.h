// The one way a run starts what is not its own code or copies what it does
// not make itself: an outside program, a batch file the page wrote (a plot,
// a conversion, a clean-up), a template of Config/, a program or
// configuration copied beside the run's files. Each hands its result to the
// run's RunStatus, so no result is dropped:
//   - a program that is not there at all is missing (4); one that is there
//     but cannot be started (a folder, a FIFO, a file that may not be run)
//     and a program or batch run that ends with a status other than 0 (a
//     batch line the runner refuses or that fails, too) are losses named by
//     what they were;
//   - a template that is absent is missing (4); one that is there but is no
//     regular file, cannot be read or cannot be copied is a loss (5);
//   - a needed copy that is there but cannot be made is a loss; one whose
//     source is absent is told where the program is needed, as missing.
#pragma once

#include <atomic>

#include <string>
#include <vector>

#include "app/pages/common/run_status.h"
#include "platform/base/batch_runner.h"
#include "platform/base/process.h"

namespace pages {

// True when nothing is at `path`, where the run expects an outside program:
// the program is missing (4), as none is part of this project. Anything
// there, a folder, a FIFO or a file that may not be run included, is a
// program that is there: the run starts it, and when it cannot be started
// that run is a loss (5) like any other that fails. Every page asks this one
// question before it tells a program as missing.
bool ProgramMissing(const std::string& path);

// Copies the template `from`, which is there, to `target` through the whole
// copy (platform::copyWholeFile) under the run's stop request `stop` (the
// program's when null): put in place only when read whole as it was opened.
// "" when the target holds the copy, or when a stop ended the copy (nothing
// is left at `target`, `stopped` is set and the stop's reason names the copy
// of a template); otherwise the loss: "Cannot read all of the <what> <from>:
// <reason>", "The <what> <from> changed while it was read", or "Cannot copy
// the <what> <from> to <target>: <reason>" (with what the target holds
// where that is not what it held).
std::string CopyTemplateWhole(const std::string& what, const std::string& from, const std::string& target,
                              bool overwrite, bool& stopped, const std::atomic<bool>* stop = nullptr);

// Copies the template `from` (a report or result workbook of Config/) to
// `target` (CopyTemplateWhole, under the run's stop request `stop`, the
// program's when null); `what` names it ("report template"). A copy already
// in place is kept unless `overwrite`. True when the target holds the copy.
bool CopyTemplate(RunStatus& status, const std::string& what, const std::string& from, const std::string& target,
                  bool overwrite = true, const std::atomic<bool>* stop = nullptr);

// Copies a file the run needs beside its own files. A source that is absent
// is not told here; a copy already in place is kept unless `overwrite`.
// True when the target holds the copy. A copy not made is a loss: one whose
// source was not read whole in the shared words ("Cannot read all of the file
// <from>: <reason>", "The file <from> changed while it was read"), any
// other "Cannot copy the file <from> to <target>: <reason>".
bool CopyNeeded(RunStatus& status, const std::string& from, const std::string& target, bool overwrite);

// Copies the outside program `from` beside the run's files as `target`, by
// the rule every started program follows: nothing at all at `from` is left
// to the page, which tells it as missing; anything there that cannot be
// started (a folder, a FIFO, a file that may not be run, a link that leads
// nowhere) is not copied and is a loss named by its path, as a copy that
// cannot be made is (as CopyNeeded names it, "program" for "file"). A copy
// already in place is kept unless `overwrite`.
// A stop requested before or during the copy ends it, leaving nothing at
// `target`, and is no loss of its own (the stop is named). True when the
// target holds a copy.
bool CopyProgram(RunStatus& status, const std::string& from, const std::string& target, bool overwrite);

// CopyProgram for a program the run then starts from its copy: false when
// the program is there and may be started but no copy of it was made (a read
// that failed, a stop), so the run starts nothing that would run it (an
// earlier copy or none at all); true when the target holds a copy, when
// nothing is at `from` (the page tells that program as missing) and when
// what is there cannot be started (named; starting it fails as before).
bool CopyProgramToStart(RunStatus& status, const std::string& from, const std::string& target, bool overwrite);

// Waits for a started program or batch run (counted as a wait for an outside
// program, run_under_way.h): its status, -1 when it was not started. For a
// page that tells the status itself, as it knows whether the program is there.
int WaitFor(platform::ProcessHandle& run);

// Waits for a started program or batch run and hands its status on; `what`
// names it. A handle that was not started is a loss ("Cannot start <what>").
int FinishRun(RunStatus& status, const std::string& what, platform::ProcessHandle run);

// Starts the batch file the page wrote and waits for it (FinishRun, named
// "the batch file <path>").
int RunBatch(RunStatus& status, const std::string& path, const platform::BatchOptions& options = {});

// Starts the program of `argv` and waits for it (FinishRun, named by its path).
int RunOutsideProgram(RunStatus& status, const std::vector<std::string>& argv,
                      const platform::StartOptions& options = {});

}  // namespace pages
