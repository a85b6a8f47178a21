#include "app/pages/common/unattended.h"

#include <cmath>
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

std::string PositionArgumentRefusal(int axis, double value, std::size_t argument, const std::string& text) {
    static constexpr const char* kWhat[3] = {"latitude (-90 to 90)", "longitude (-180 to 180)", "height (a finite number)"};
    static constexpr double kLimit[3] = {90.0, 180.0, HUGE_VAL};
    if (axis < 0 || axis > 2) return {};
    if (std::isfinite(value) && std::fabs(value) <= kLimit[axis]) return {};
    return "argument " + std::to_string(argument) + " \"" + text + "\" is no " + kWhat[axis];
}

}  // namespace pages
