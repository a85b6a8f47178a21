// A library the tests preload into a program they start, as the loader's
// LD_PRELOAD names it. The loader splits that list at spaces and colons and
// has no way to escape either, so a library whose path holds one (a
// checkout in a folder with a space in its name) is named from the started
// program's own folder instead ($ORIGIN, which the loader reads in that
// list): the programs the tests preload a library into (the built program,
// the test programs, the stand-ins) lie one folder below the build folder.
#pragma once

#include <string>

namespace testsupport {

// "LD_PRELOAD=<library>" for a library in the build folder.
inline std::string PreloadEntry(const std::string& library) {
    if (library.find_first_of(" :") == std::string::npos) return "LD_PRELOAD=" + library;
    // The build folder is the one that holds the tests' own folder.
    std::string build = GW_TEST_TEMP_DIR;
    build = build.substr(0, build.find_last_of('/') + 1);
    if (library.compare(0, build.size(), build) != 0) return "LD_PRELOAD=" + library;
    return "LD_PRELOAD=$ORIGIN/../" + library.substr(build.size());
}

}  // namespace testsupport
