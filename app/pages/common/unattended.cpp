#include "app/pages/common/unattended.h"

#include <cstdio>

#include "app/pages/common/run_under_way.h"
#include "platform/base/process.h"

namespace pages {

void EndUnattendedRun(int status) {
    // A run that was stopped ends as stopped, whatever it did before.
    if (RunsStopped()) {
        EndStoppedRun();
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    platform::EndProcess(status);
}

void RefuseUnattendedRun(int status, const std::string& text) {
    std::fprintf(stderr, "quorvix: %s\n", text.c_str());
    std::fflush(stderr);
    platform::EndProcess(status);
}

}  // namespace pages
