#include "app/pages/common/unattended.h"

#include <cstdio>

#include "platform/base/process.h"

namespace pages {

void EndUnattendedRun(int status) {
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
