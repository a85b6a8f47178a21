// /tmp made unusable in a child process's own view of the mounts, for a
// test of what a writer does where the system's temporary folder takes no
// file, while the project's own folders stay as they are. The checkout, and
// so the build folder with the program and the tests' own folder
// ("<build>/test-tmp"), may lie under /tmp: a view that froze or hid all of
// /tmp would freeze or hide the test's own files too.
//
// Made in the test's process before it forks (the paths are resolved and
// looked at there); enter() runs in the child, before it drops root, and
// makes system calls only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class TmpView {
public:
    enum class Kind {
        // /tmp as it is, read-only: a file made there fails with "read-only
        // file system", for root too.
        ReadOnly,
        // An empty /tmp of root's with mode 0555: a file a user who is not
        // root makes there fails with "permission denied".
        Closed,
    };

    // What enter() did.
    enum class Entered {
        Yes,
        // This process may not make a view of the mounts of its own here (no
        // power to mount): a test skips.
        NotAllowed,
        // A later step failed: the view is half made, and the child should
        // end with a failure.
        Failed,
    };

    // The folders kept as they are, where they lie under /tmp: the checkout
    // and the build folder, and `alsoKept`.
    explicit TmpView(Kind kind, const std::vector<std::string>& alsoKept = {});

    // For the child after fork: a view of the mounts of its own, /tmp there
    // as `kind` says, each kept folder under /tmp as it was (read-write, with
    // its files and the mounts in it).
    Entered enter() const;

    // The folders kept, as resolved (those that lie under /tmp).
    const std::vector<std::string>& kept() const { return kept_; }

private:
    // A folder between /tmp and a kept folder, made again in an empty /tmp
    // as it was: its owner and mode.
    struct Step {
        std::string path;
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };

    Kind kind_;
    std::string tmp_;                // /tmp, resolved
    std::vector<std::string> kept_;  // under tmp_, none inside another
    std::vector<Step> steps_;        // from the outermost in, each once
    bool usable_ = true;             // false when a kept folder is /tmp itself
};

}  // namespace testsupport
