// How a run of any page tells its caller what it did: one rule for every
// batch mode, automatic run and window run.
//   0  the run did all its work: every listed log was read, every table and
//      file it makes was made and written whole, and every outside program
//      it ran started and ended with 0;
//   1  the page refused the run (its input cannot be used; nothing was done);
//   2  no mode, or too few arguments (the batch dispatcher's own status);
//   4  nothing was lost, but an outside program the run needs is missing;
//   5  the run lost something: a log not read, a file or folder not made or
//      not written whole, an outside program present but not startable or
//      ending with a status other than 0, a batch line the runner refused.
// A loss wins over a missing program: with both the status is 5.
#pragma once

#include <string>
#include <vector>

namespace pages {

constexpr int kRunDone = 0;
constexpr int kRunRefused = 1;
constexpr int kRunNoMode = 2;
constexpr int kRunProgramMissing = 4;
constexpr int kRunLost = 5;

// How the end of an outside program with a status other than 0 is told:
// "<what> ended with status <n>"; once the run is being stopped the status
// is the stop's doing, not the program's: "<what> was ended when the run was
// stopped".
std::string ProgramEndText(const std::string& what, int status);

// The worse of two end statuses: a loss (5, or any status no mode gives,
// such as a copy ended by a signal) before a refusal (1, 2), before a
// missing program (4), before 0.
int WorseRunStatus(int a, int b);

// Collects what a run could not do and gives its end status.
class RunStatus {
public:
    // Something the run lost (a log, a file, a folder, a program run).
    void Lost(std::string text);
    // An outside program the run needs is missing; nothing is lost by it.
    void Missing(std::string text);
    // The status of an outside program (or of the batch file that starts
    // it; -1 when it could not be started at all). `what` names it. Anything
    // but 0 is a loss; `what` is told with the status.
    void ProgramEnded(const std::string& what, int status);
    // Takes in the findings of a part of the run.
    void Merge(const RunStatus& other);

    bool lost() const { return !losses_.empty(); }
    bool missing() const { return !missing_.empty(); }
    // 5 with a loss, else 4 with a missing program, else 0.
    int Status() const;
    const std::vector<std::string>& losses() const { return losses_; }
    const std::vector<std::string>& missingTexts() const { return missing_; }
    // Losses first, then missing programs, in the order they were found.
    std::vector<std::string> Texts() const;
    // Writes Texts() to standard error, one line each.
    void Tell() const;

private:
    std::vector<std::string> losses_;
    std::vector<std::string> missing_;
};

}  // namespace pages
