// Putting the files a run made into the place a later run reads them from,
// whole or not at all, keeping what the file there is. One rule for every
// such file: its place is found through its symbolic links as the system
// follows them (a link is written through: the new file goes beside the
// link's target, on the target's file system, and the link stays), a file
// there that this process may not write is refused and kept, and the new
// text is written under a hidden name of its own beside its place, made
// exclusively and private (mode 0600) until it is whole. It then goes in by
// a rename when a rename keeps what the file there is: its owner, group and
// mode are given to the new file first. Where a rename would lose something
// (the file has a second hard link, an access list or other extended
// attributes, an owner or group this process cannot give, is itself a mount,
// or the system refuses the rename), the new text is copied into the file
// there, through its own inode, after its earlier text was kept aside (in a
// hidden private file beside it, or in memory when small); a copy that fails
// puts the earlier text back. Where no file can be made beside the place (a
// folder this process may not write), the file is written directly, its
// earlier text kept aside in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Where a file written anew goes, and what it keeps of the file there.
struct FilePlace {
    std::string path;     // the path followed through its symbolic links
    bool exists = false;  // a file is there
    unsigned mode = 0;    // its permission bits
    unsigned owner = 0;
    unsigned group = 0;
    // Why a rename would lose what the file is: a second hard link, an
    // access list or other extended attributes, the file is a mount point.
    bool keptOnlyInPlace = false;
};

// The earlier text of a file written in place is kept in memory (when no
// file can be made beside it) up to this size; a larger one cannot be put
// back when its write fails.
constexpr std::uint64_t kMostTextKeptInMemory = 64ull << 20;

// The permission bits a file the run makes gets: 0666 less the process's
// file mode creation mask (read without changing it where the system tells it).
unsigned newFileMode();

// The place of `path`; false with errno set when no file may be put there: a
// folder stands there (EISDIR), a device or a FIFO (EINVAL), its links go
// round (ELOOP), a link the system would not follow (one in a sticky folder
// anyone may write, owned by neither this process nor the folder's owner,
// where the system guards such links: EACCES), or the file there is one this
// process may not write (EACCES, EROFS, ...: it stays as it is).
bool findFilePlace(const std::string& path, FilePlace& place);

// Gives the file open as `fd` the owner and group of the file at `place` and
// its permission bits (a place without a file: the bits of a file the run
// makes). False with errno set when they could not be given (EPERM for an
// owner or group this process may not give).
bool keepProtection(int fd, const FilePlace& place);

// Makes a new empty private file (mode 0600) beside `placePath`
// (".<name>.<process>-<n>", with a shorter part of the name where the whole
// one would pass the file system's name limit; created exclusively, so no
// file of anyone is taken) and opens it for writing: its descriptor
// (close-on-exec), its path in `temp`; -1 with errno set when none could be
// made.
int createFileBeside(const std::string& placePath, std::string& temp);

// Makes a new folder in `parent` named `prefix` + "<process>-<n>" (created
// exclusively, private to this process's user while the run fills it); its
// path, or "" when none could be made.
std::string createFolderBeside(const std::string& parent, const std::string& prefix);

// The folder `folder` names, followed through its symbolic links (an
// absolute path); "" when it cannot be found.
std::string folderThroughLinks(const std::string& folder);

// Puts the folder `from` under the name `to`, on the same file system, where
// nothing has that name, with the mode a folder made by the run gets: false
// with errno set otherwise (EEXIST when something is there, also one made
// meanwhile).
bool moveFolderIntoPlace(const std::string& from, const std::string& to);

// Moves every entry of `from` that is no folder into the existing folder
// `to` under its own name, each by the rule above, except the names of
// `keepExisting` that `to` holds already (those stay in `from`). A file
// renamed into place is seen by a reader of `to` as the old file or the new
// one, never a part; a replaced file is kept until every move is made. A
// name whose place is on another file system than `from` (a link in `to` to
// a file elsewhere) is copied beside its place first (private until placed).
// A file that is only kept by a write in place gets its new text copied in,
// its earlier text kept aside until every move is made. When a file may not
// be put in place (a folder stands in `to` under its name, the file there may
// not be written, a copy fails), the moves made are undone, `to` holds what
// it held, and the reason is in `failure` (false). `heldAsBefore` tells
// whether every file of `to` holds what it held before after a failure (a
// take back that failed is named in `failure`, with where the earlier text
// lies). The caller removes `from` afterwards, whatever the result.
bool moveFilesInto(const std::string& from, const std::string& to, const std::vector<std::string>& keepExisting,
                   std::string& failure, bool& heldAsBefore);

// A file that a later run reads, written by the rule above under a name of
// its own beside its place and put there once every byte was written: a
// reader finds the earlier file or the whole new one, never a cut one (where
// the file is written in place, the earlier text until commit() copies the
// new one in). Without commit() the new file is removed and the earlier text
// stays (is put back, for a file written directly).
class FileWrittenWhole {
public:
    explicit FileWrittenWhole(std::string path);
    ~FileWrittenWhole();
    FileWrittenWhole(const FileWrittenWhole&) = delete;
    FileWrittenWhole& operator=(const FileWrittenWhole&) = delete;

    // A stream opened as platform::openFile opens `mode` ("w", "wb"), onto
    // the new file; null when it cannot be made or the file there may not be
    // written (error() tells why).
    std::FILE* open(const char* mode);
    // Closes the stream; true when every write reached the file and it was
    // put in place of the path (error() tells why not). The one-file case of
    // commitTogether().
    bool commit();
    // The errno of the step that failed; 0 while none did.
    int error() const { return error_; }
    // After a failure: the earlier text of a file written in place is not in
    // it (it could not be put back).
    bool earlierTextLost() const;
    // After a failure of open() or commit(): why, in words, for a message
    // "Cannot ... <path>: <failureWords()>": the reason of the step that failed
    // (readErrorWords of error()), with what it means for the file there
    // where that is more than "it holds what it held" (its earlier text
    // could not be kept aside, so nothing was touched; it could not be put
    // back and lies in <copy>; it is the same file as <other member>).
    std::string failureWords() const;
    // "" while the file there holds what it held before this writer, or its
    // new text; otherwise what it holds and where its earlier text lies
    // ("<path> holds a part of its new text; its earlier text lies in
    // <copy>"), for a message to name every such loss.
    std::string lossWords() const;
    // The file the new text is written to while it is written (empty before
    // open()): its hidden name, or the place itself when written directly.
    const std::string& writtenPath() const;
    // The new text goes into the file there through its own inode (known
    // from open() for a file written directly, otherwise at commit()).
    bool inPlace() const;

    struct State;  // what is written where, and what to take back

private:
    friend int commitTogether(const std::vector<FileWrittenWhole*>& files, const std::string& lockPath);
    friend bool writeInPlaceOf(const std::string& target, bool overwrite, unsigned mode,
                               const std::function<bool(int)>& fill);
    std::string path_;
    std::unique_ptr<State> state_;
    std::FILE* file_ = nullptr;
    int error_ = 0;
};

// Puts every file of `files` in place as one: each is made whole and ready
// (flushed, closed, its protection given) before any is placed; they are then
// placed in order, and when one cannot be, those placed are taken back, so the
// places hold all the new files or all the earlier ones. While placing, an
// exclusive flock is held on `lockPath` (a file or folder every writer of this
// group locks alike; "" for none), so two runs' groups are never mixed.
// Returns -1 when all were placed, otherwise the index of the file that
// failed; its error() tells why. Files not placed are discarded as without
// commit(). A file renamed in is swapped with the earlier one, which is kept
// under the hidden name until all are placed; a file written in place is put
// back from its earlier text kept aside.
int commitTogether(const std::vector<FileWrittenWhole*>& files, const std::string& lockPath);

// The words for a group whose placing failed at `failed` (commitTogether's
// result): failureWords() of that file, then the lossWords() of every other
// file of the group that has any, joined by "; ".
std::string groupFailureWords(const std::vector<FileWrittenWhole*>& files, int failed);

}  // namespace platform
