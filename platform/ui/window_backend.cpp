/*
 * Finds the window backend library in the folder of the module holding this code, loads it and
 * calls its entry, so that a failed load is reported as Missing with a reason.
 */
#include "platform/ui/window_backend.h"

#include <dlfcn.h>

#include "platform/base/paths.h"

namespace platform {
namespace {

constexpr const char* kBackendFile = "libplatform_gtk.so";
constexpr const char* kBackendEntry = "gw_open_window_backend";

using OpenEntry = int (*)(int*, char***);

}  // namespace

std::string WindowBackendPath() {
    return joinPath(folderOfLoadedFile(reinterpret_cast<const void*>(&WindowBackendPath)), kBackendFile);
}

WindowBackendStart OpenWindowBackend(int* argc, char*** argv, std::string* problem) {
    const std::string path = WindowBackendPath();
    // Loaded for the rest of the process: windows and their callbacks live in it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (module == nullptr) {
        if (problem != nullptr) {
            // Reading dlerror clears it, so it is called once; the path stands in when it has no
            // text.
            const char* why = dlerror();
            *problem = why != nullptr ? why : path;
        }
        return WindowBackendStart::Missing;
    }
    auto open = reinterpret_cast<OpenEntry>(dlsym(module, kBackendEntry));
    if (open == nullptr) {
        if (problem != nullptr) *problem = path + ": no " + kBackendEntry;
        return WindowBackendStart::Missing;
    }
    // Zero from the entry means no display; the library stays loaded even then.
    return open(argc, argv) != 0 ? WindowBackendStart::Opened : WindowBackendStart::NoDisplay;
}

}  // namespace platform
