// How long a test waits for what fails to come only when the code hangs (a
// run that never ends, a process that is never gone, a worker that never
// finishes). A hang is forever, so the limit is wide: a run that is merely
// slow on a loaded machine (many test programs at once, sanitizers) stays far
// inside it. It stays below ctest's own time-out, so that a hang fails the
// test with its own message and its processes are ended.
#pragma once

#include <chrono>

namespace testsupport {

inline constexpr std::chrono::minutes kHangLimit{10};

}  // namespace testsupport
