/*
 * Ranks end statuses and gathers a run's findings in two lists, losses and missing programs. The
 * status is not stored but worked out from whether those lists are empty, so findings can be added
 * or merged in any order. Texts are made when a finding is recorded and only printed by Tell.
 */
#include "app/pages/common/run_status.h"

#include <cstdio>

#include "platform/base/stop_request.h"

namespace pages {

namespace {

// Needed because the numbers do not follow severity: 4 ranks below 1 and 2.
int Rank(int status) {
    switch (status) {
        case kRunDone: return 0;
        case kRunProgramMissing: return 1;
        case kRunRefused:
        case kRunNoMode: return 2;
        default: return 3;  // 5, and what no mode gives (a signal, a crash)
    }
}

}  // namespace

std::string ProgramEndText(const std::string& what, int status) {
    if (platform::StopRequested()) return what + " was ended when the run was stopped";
    return what + " ended with status " + std::to_string(status);
}

int WorseRunStatus(int a, int b) {
    // Within one rank a named loss wins, so 139 and 5 give 5; otherwise the first stays, so 1 and
    // 2 give 1.
    if (Rank(a) != Rank(b)) return Rank(a) > Rank(b) ? a : b;
    return a == kRunLost || b == kRunLost ? kRunLost : a;
}

void RunStatus::Lost(std::string text) { losses_.push_back(std::move(text)); }

void RunStatus::Missing(std::string text) { missing_.push_back(std::move(text)); }

void RunStatus::ProgramEnded(const std::string& what, int status) {
    if (status == 0) return;
    if (status < 0) {
        Lost("Cannot start " + what);
    } else {
        // Worded now, so a stop requested later does not change it.
        Lost(ProgramEndText(what, status));
    }
}

void RunStatus::Merge(const RunStatus& other) {
    losses_.insert(losses_.end(), other.losses_.begin(), other.losses_.end());
    missing_.insert(missing_.end(), other.missing_.begin(), other.missing_.end());
}

int RunStatus::Status() const {
    if (lost()) return kRunLost;
    if (missing()) return kRunProgramMissing;
    return kRunDone;
}

std::vector<std::string> RunStatus::Texts() const {
    std::vector<std::string> texts = losses_;
    texts.insert(texts.end(), missing_.begin(), missing_.end());
    return texts;
}

void RunStatus::Tell() const {
    for (const std::string& text : Texts()) std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace pages
