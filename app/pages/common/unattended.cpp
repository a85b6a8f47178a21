/*
 * Ends an unattended run with its status, and refuses folders and paths that batch lines cannot
 * carry. Each end goes through platform::EndProcess or, for a stopped run, EndStoppedRun. Either
 * may return under an end-process handler, so the code after such a call must do no further work
 * of the run.
 */
#include "app/pages/common/unattended.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/run_status.h"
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

void EndRunOnFailure(std::exception_ptr failure) noexcept {
    // Memory may have run out: the text is made without allocating.
    char what[256] = "an unknown error";
    // Rethrowing is how the type behind the pointer is found. system_error must be caught before
    // its base std::exception; a null pointer or a foreign type keeps the default text.
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        std::snprintf(what, sizeof what, "out of memory");
    } catch (const std::system_error& e) {
        const int code = e.code().value();
        std::snprintf(what, sizeof what, "%s%s", code == ENOMEM || code == EAGAIN ? "out of memory or threads: " : "",
                      e.what());
    } catch (const std::exception& e) {
        std::snprintf(what, sizeof what, "%s", e.what());
    } catch (...) {
    }
    if (RunsStopped()) {
        EndStoppedRun();
        return;
    }
    char line[400];
    const int n = std::snprintf(line, sizeof line,
                                "quorvix: the run could not go on: %s; what it was writing may be cut\n", what);
    std::fflush(stdout);
    std::fflush(stderr);
    if (n > 0) {
        // Written straight to the descriptor, past stdio's buffer. The reason has at most 255
        // characters, so the line fits its 400 bytes with the newline.
        const ssize_t written = ::write(2, line, std::strlen(line));
        (void)written;
    }
    platform::EndProcess(kRunLost);
}

void RefuseUnattendedRun(int status, const std::string& text) {
    std::fprintf(stderr, "quorvix: %s\n", text.c_str());
    std::fflush(stderr);
    platform::EndProcess(status);
}

bool RefuseUncarriableWorkingFolder() {
    const std::string refusal = BatchPathRefusalText("the working folder", platform::currentFolder());
    if (refusal.empty()) return false;
    RefuseUnattendedRun(kRunRefused, refusal + "; nothing was run");
    // True tells the caller to start nothing.
    return true;
}

std::string AbsoluteArgumentPath(const std::string& path) {
    if (const std::string refusal = BatchPathRefusalText("the path", path); !refusal.empty()) {
        RefuseUnattendedRun(kRunRefused, refusal + "; nothing was run");
        return {};
    }
    // An empty path stays empty instead of becoming the working folder.
    if (path.empty() || path[0] == '/') return path;
    // From /data/run, "../logs/a.bin" gives "/data/logs/a.bin"; this works on the text alone, so
    // links are not resolved.
    return std::filesystem::path(platform::joinPath(platform::currentFolder(), path)).lexically_normal().string();
}

std::string CannotListLogText(const std::string& log) { return "cannot list the log \"" + log + "\""; }

}  // namespace pages
