// Root reads every file whatever its mode says. A test that needs a file the
// program may not read takes that power from the child that starts the
// program: the program, and every program it starts, then reads only what
// the files' modes let it read, as any other user's run would.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// For a child between fork and exec (system calls only, so safe there):
// drops the power to read and search any file (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) from this process's bounding, inheritable, permitted
// and effective sets, so that no program it starts gets it back. True when
// the power is gone (also when the process never had it).
bool DropReadOverride();

// Whether a child process that dropped that power cannot open `path` for
// reading. False where the system does not let the power be dropped, or
// where the file can be read all the same: a test that needs an unreadable
// file skips then.
bool UnreadableWithoutOverride(const std::string& path);

// Runs `body` in a child process that dropped that power (so it may write
// only what the files' and folders' modes let it write, as any other user's
// run) and gives the status the child ended with: what `body` returned, or
// -1 when the power could not be dropped or the child did not end by itself.
// `body` runs in a copy of the test's process: it reports by its result.
int RunWithoutOverride(const std::function<int()>& body);

// Whether a child that dropped that power may not write `path` (a file or a
// folder) by its mode. False where the system does not let the power be
// dropped: a test that needs such a file skips then.
bool UnwritableWithoutOverride(const std::string& path);

}  // namespace testsupport
