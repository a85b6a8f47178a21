#include "app/pages/common/outside_run.h"

#include "app/pages/common/run_under_way.h"
#include "platform/base/files.h"
#include "platform/base/stop_request.h"
#include "platform/base/whole_read.h"

namespace pages {

bool ProgramMissing(const std::string& path) {
    return platform::InspectProgram(path) == platform::ProgramFile::Absent;
}

bool CopyTemplate(RunStatus& status, const std::string& what, const std::string& from, const std::string& target,
                  bool overwrite, const std::atomic<bool>* stop) {
    if (!platform::pathExists(from)) {
        status.Missing("The " + what + " " + from + " is missing");
        return false;
    }
    if (!platform::fileExists(from)) {
        status.Lost("The " + what + " " + from + " is no regular file; it was not copied to " + target);
        return false;
    }
    if (!overwrite && platform::fileExists(target)) return true;
    bool stopped = false;
    if (const std::string loss = CopyTemplateWhole(what, from, target, overwrite, stopped, stop); !loss.empty()) {
        status.Lost(loss);
        return false;
    }
    return !stopped;
}

std::string CopyTemplateWhole(const std::string& what, const std::string& from, const std::string& target,
                              bool overwrite, bool& stopped, const std::atomic<bool>* stop) {
    // A large template takes a while to copy: a stop meanwhile ends the copy
    // instead of waiting for its end.
    const platform::WholeCopyEnd ended =
        platform::copyWholeFile(from, target, overwrite, stop != nullptr ? stop : &platform::StopFlag());
    stopped = ended.stopped;
    if (ended.stopped) {
        NoteTemplateCopyStopped();
        return "";
    }
    if (ended.written) return "";
    if (ended.opened && ended.read != platform::ReadEnd::Whole)
        return platform::readLossText(what, from, ended.read, ended.readError);
    return platform::copyFailureText(what, from, target, ended);
}

namespace {

// Copies `from` to `target` unless a kept copy is there already. With
// `stop`, a stopped run copies nothing more, and a stop during the copy ends
// it (its partial file is removed): that is the stop, named as a stop while
// a program was copied, no loss of its own.
// A copy that failed is named by what was copied and why: a source whose
// reading failed partway or that changed meanwhile in the words of every
// such reading, so the file and the reason are known.
bool CopyUnlessKept(RunStatus& status, const std::string& what, const std::string& from, const std::string& target,
                    bool overwrite, const std::atomic<bool>* stop) {
    if (!overwrite && platform::fileExists(target)) return true;
    if (stop != nullptr && stop->load()) return false;
    const platform::WholeCopyEnd ended = from.empty() ? platform::WholeCopyEnd{}
                                                      : platform::copyWholeFile(from, target, overwrite, stop);
    if (ended.written) return true;
    if (ended.stopped || (stop != nullptr && stop->load())) {
        NoteProgramCopyStopped();
    } else if (ended.opened && ended.read != platform::ReadEnd::Whole) {
        status.Lost(platform::readLossText(what, from, ended.read, ended.readError));
    } else {
        status.Lost(platform::copyFailureText(what, from, target, ended));
    }
    return false;
}

}  // namespace

bool CopyNeeded(RunStatus& status, const std::string& from, const std::string& target, bool overwrite) {
    if (!platform::pathExists(from)) return false;
    return CopyUnlessKept(status, "file", from, target, overwrite, nullptr);
}

bool CopyProgram(RunStatus& status, const std::string& from, const std::string& target, bool overwrite) {
    switch (platform::InspectProgram(from)) {
        case platform::ProgramFile::Absent: return false;
        case platform::ProgramFile::NotStartable:
            status.Lost("The program " + from + " is there but cannot be started (no regular file this run may "
                        "start); it was not copied to " + target);
            return false;
        case platform::ProgramFile::Startable: break;
    }
    // A large program takes a while to copy: a stop meanwhile ends the copy
    // instead of waiting for its end.
    return CopyUnlessKept(status, "program", from, target, overwrite, &platform::StopFlag());
}

bool CopyProgramToStart(RunStatus& status, const std::string& from, const std::string& target, bool overwrite) {
    if (CopyProgram(status, from, target, overwrite)) return true;
    // Only a copy that was begun and not made keeps the run from starting
    // it; a program that is absent or cannot be started is told as such,
    // and the run fails to start it as it would the program itself.
    return platform::InspectProgram(from) != platform::ProgramFile::Startable;
}

int WaitFor(platform::ProcessHandle& run) {
    if (!run.started()) return -1;
    const OutsideProgramWait waiting;
    return run.wait();
}

int FinishRun(RunStatus& status, const std::string& what, platform::ProcessHandle run) {
    const int ended = WaitFor(run);
    status.ProgramEnded(what, ended);
    return ended;
}

int RunBatch(RunStatus& status, const std::string& path, const platform::BatchOptions& options) {
    return FinishRun(status, "the batch file " + path, platform::StartBatchFile(path, options));
}

int RunOutsideProgram(RunStatus& status, const std::vector<std::string>& argv, const platform::StartOptions& options) {
    return FinishRun(status, argv.empty() ? std::string("a program") : argv[0], platform::StartProgram(argv, options));
}

}  // namespace pages
