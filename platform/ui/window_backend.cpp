#include "platform/ui/window_backend.h"

#include <dlfcn.h>

namespace platform {
namespace {

constexpr const char* kBackendFile = "libplatform_gtk.so";
constexpr const char* kBackendEntry = "gw_open_window_backend";

using OpenEntry = int (*)(int*, char***);

// The folder this library was loaded from.
std::string OwnFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&WindowBackendPath), &info) == 0 || info.dli_fname == nullptr) {
        return ".";
    }
    const std::string self = info.dli_fname;
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

}  // namespace

std::string WindowBackendPath() { return OwnFolder() + "/" + kBackendFile; }

WindowBackendStart OpenWindowBackend(int* argc, char*** argv, std::string* problem) {
    const std::string path = WindowBackendPath();
    // Loaded for the rest of the process: windows and their callbacks live in it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (module == nullptr) {
        if (problem != nullptr) {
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
    return open(argc, argv) != 0 ? WindowBackendStart::Opened : WindowBackendStart::NoDisplay;
}

}  // namespace platform
