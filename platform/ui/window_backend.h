// Loading the window backend when a person is to use the window. The backend
// (GTK and everything it maps) lives in its own library beside the platform
// libraries and is loaded only here, so batch and automatic runs and the
// tests that drive the model headless never load the window toolkit.
#pragma once

#include <string>

namespace platform {

enum class WindowBackendStart {
    Opened,     // the display is open and the backend and its dialogs are installed
    NoDisplay,  // the backend is there but no display could be opened
    Missing,    // the backend library could not be loaded (why: in `problem`)
};

// Loads the backend library and opens the display named by the environment;
// the toolkit may take its own options out of argc/argv.
WindowBackendStart OpenWindowBackend(int* argc, char*** argv, std::string* problem);

// The file the backend is loaded from: "libplatform_gtk.so" in the folder of
// the platform libraries.
std::string WindowBackendPath();

}  // namespace platform
