#include "app/pages/common/unattended.h"

#include <cstdio>
#include <filesystem>

#include "app/pages/common/run_under_way.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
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

std::string AbsoluteArgumentPath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    return std::filesystem::path(platform::joinPath(platform::currentFolder(), path)).lexically_normal().string();
}

}  // namespace pages
