// Putting the files a run made into the place a later run reads them from,
// whole or not at all, keeping what the file there is. One order for every
// such file: its place is found through its symbolic links as the system
// follows them (a link is written through: the new file goes beside the
// link's target, on the target's file system, and the link stays), a file
// there that this process may not write is refused and kept, and the new
// text is written whole and private (mode 0600, made exclusively, no link
// followed) before the place is touched: under a hidden name of its own
// (".<name>.<random>", a random part no one can guess) beside its place, or
// where the place's folder takes no file, in the system's temporary folder
// ($TMPDIR where it is a folder this process may write and search, else
// /tmp). How it goes in is decided once, in the ready step, before any file
// of a group is placed: by a rename when a rename keeps what the file there
// is and the system will take it (the owner and group are given then; the
// file stays 0600 while hidden and gets its mode last, right before the
// rename); otherwise (the file has a second hard link, an access list or
// other extended attributes, an owner or group this process cannot give, is
// itself a mount, the new text lies on another file system, its folder may
// not be written or searched, is append-only, or is sticky and neither the
// file nor the folder is this process's) the new text is copied into the
// file there, through its own inode, from the new file's open descriptor,
// only after its earlier text was kept aside whole in a private copy (0600)
// that belongs to the file's owner (".<name>.earlier.<random>" beside it, or
// in the temporary folder); where it cannot be kept, nothing is touched. A
// copy that fails puts the earlier text back; where that fails too, the kept
// copy stays and the loss is named. A rename the system still refuses fails
// the group: what was placed is taken back. A new file in an append-only
// folder (which takes a name but removes none) is linked in under its name,
// and its hidden name stays, named as left. A new file gets what a file made
// in its folder gets: the folder's default access list, or its bits (0666,
// a copy's source's mode) less the mask.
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

// The folder of the system's temporary files, as the usual temporary-file
// libraries choose it: $TMPDIR where it names a folder this process may
// write and search (absolute), else /tmp.
std::string temporaryFolder();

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
// its permission bits (a place without a file: what a file made there with
// mode 0666 gets, the folder's default access list included). False with errno set when they could not be given (EPERM for an
// owner or group this process may not give).
bool keepProtection(int fd, const FilePlace& place);

// Makes a new empty private file (mode 0600) beside `placePath`
// (".<name>.<random>", with a shorter part of the name where the whole
// one would pass the file system's name limit; created exclusively, so no
// file of anyone is taken) and opens it for writing: its descriptor
// (close-on-exec), its path in `temp`; -1 with errno set when none could be
// made, and `why` (when given) saying why in words: where no random part
// could be drawn, "no hidden name can be drawn: the system's random source
// failed: <reason>", otherwise the errno's.
int createFileBeside(const std::string& placePath, std::string& temp, std::string* why = nullptr);

// Whether making a file or folder failed because the folder takes none from
// this process (rather than for a reason a file elsewhere would meet too):
// then the temporary folder serves in its place.
bool folderTakesNoFile(int error);

// Makes a new folder in `parent` named `prefix` + a random part (created
// exclusively, private to this process's user while the run fills it); its
// path, or "" with errno set when none could be made, and `why` (when
// given) saying why as createFileBeside says it.
std::string createFolderBeside(const std::string& parent, const std::string& prefix, std::string* why = nullptr);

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
// its earlier text kept aside whole before any move is made (where it cannot
// be, nothing is moved). Two names that lead to one file are refused before
// any move ("<b> is the same file as <a>"). A new file gets what a file made
// in `to` with mode 0666 gets. When a file may not be put in place (a folder
// stands in `to` under its name, the file there may not be written, a copy
// fails), the moves made are undone, `to` holds what it held, and the reason
// is in `failure` (false), naming the file. `heldAsBefore` tells whether
// every file of `to` holds what it held before after a failure: a take back
// that failed is named in `failure`, with what the file holds and where its
// earlier text lies (kept, never removed: beside its place under
// ".<name>.earlier.<random>", or in the temporary folder). A new file gets
// its own mode in `from` (that of the file the run made, less the mask) or
// what `to`'s default access list gives with it. `from` is this function's
// to remove, whatever the result: it removes it with everything in it but a
// file named in `failure` as holding an earlier text (the caller must not
// remove it). What it could not remove (an append-only folder), after a
// good move as after a failed one, is named in `leftBehind` (when given; ""
// otherwise).
bool moveFilesInto(const std::string& from, const std::string& to, const std::vector<std::string>& keepExisting,
                   std::string& failure, bool& heldAsBefore, std::string* leftBehind = nullptr);

// A file that a later run reads, written by the rule above under a name of
// its own and put in place once every byte was written: a reader finds the
// earlier file or the whole new one, never a cut one (where the text is
// copied in, the earlier text until commit() copies the new one in). Without
// commit() the new file is removed and the place is not touched.
class FileWrittenWhole {
public:
    explicit FileWrittenWhole(std::string path);
    ~FileWrittenWhole();
    FileWrittenWhole(const FileWrittenWhole&) = delete;
    FileWrittenWhole& operator=(const FileWrittenWhole&) = delete;

    // A stream as platform::openFile gives it for `mode` ("w", "wb"), onto
    // the new file through a descriptor of its own (its name is not opened
    // again); null when it cannot be made or the file there may not be
    // written (error() tells why).
    std::FILE* open(const char* mode);
    // Closes the stream; true when every write reached the file and it was
    // put in place of the path (error() tells why not). The one-file case of
    // commitTogether().
    bool commit();
    // The errno of the step that failed; 0 while none did.
    int error() const { return error_; }
    // After a failure: the earlier text of the file there is not in it (it
    // could not be put back; lossWords() tells where it lies).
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
    // ("<path> holds its new text; its earlier text lies in <copy>", "<path>
    // may be cut; ..." where a put back failed partway), for a message to
    // name every such loss.
    std::string lossWords() const;
    // After a good placing: "" or what could not be removed (its new text
    // copied in, its earlier text or the copy kept of it, in an append-only
    // folder), for a note: the file itself is in place. After a failure (or
    // discard()): what of the writer's own hidden files could not be
    // removed (its new text; a copy of an earlier text that is in its file
    // again, emptied first).
    std::string leftBehind() const;
    // Gives the new file up without placing it (as the destructor does);
    // returns what of it this could not remove ("" for all gone).
    std::string discard();
    // The words for a write of the new text that failed with `error`: its
    // reason, and where the text is written in the temporary folder (the
    // place's folder takes no file), that folder, as the one full or failing.
    std::string writeFailureWords(int error) const;
    // The private file the new text is written to while it is written
    // (empty before open() and once placed): beside the place, or in the
    // temporary folder where the place's folder takes no file.
    const std::string& writtenPath() const;
    // The new text goes into the file there through its own inode (known
    // from open() where the place's folder takes no file or a rename would
    // lose what the file is, otherwise at commit()).
    bool inPlace() const;

    struct State;  // what is written where, and what to take back

private:
    friend int commitTogether(const std::vector<FileWrittenWhole*>& files, const std::string& lockPath);
    friend bool writeInPlaceOf(const std::string& target, bool overwrite, unsigned mode,
                               const std::function<bool(int)>& fill, std::string* lossWords,
                               std::string* failureWords);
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
// group locks alike; "" for none), so two runs' groups are never mixed
// (where `lockPath` is a member's own file, its new file is locked too
// before it goes in, so the file at that place is held throughout); a
// wait for it ends at a stop (placing_lock.h), and then nothing is placed:
// 0 is returned, the first file's error() is ECANCELED and its
// failureWords() say that the run was stopped while it waited.
// Returns -1 when all were placed, otherwise the index of the file that
// failed; its error() and failureWords() tell why. Files not placed are
// discarded as without commit(). Before any is placed, the earlier text of
// every file to be copied in is kept aside whole (where one cannot be,
// nothing is touched), and two files that lead to one file (the same inode,
// links followed) are refused. A file renamed in is swapped with the earlier
// one, which is kept under the hidden name until all are placed; a file
// copied in is put back from its earlier text kept aside. A take back that
// fails keeps what holds the earlier text and names it in lossWords().
int commitTogether(const std::vector<FileWrittenWhole*>& files, const std::string& lockPath);

// The words for a group whose placing failed at `failed` (commitTogether's
// result): failureWords() of that file, then the lossWords() of every other
// file of the group that has any, joined by "; ".
std::string groupFailureWords(const std::vector<FileWrittenWhole*>& files, int failed);

// After a placing of a group, good or failed: the leftBehind() of its files,
// joined by "; " ("" when nothing was left).
std::string groupLeftBehind(const std::vector<FileWrittenWhole*>& files);

// Names what a placing left behind (leftBehind(), groupLeftBehind(),
// moveFilesInto's) on standard error as a note ("Note: <left>"), after a
// failed placing as after a good one: after a good one the files are in
// place, so it is no loss. Nothing for "". (writeInPlaceOf, and so copyFile,
// names what it left itself.)
void noteLeftBehind(const std::string& left);

// For tests only: called before the steps of a placing with the path of the
// place: "keep aside" (a file's earlier text copied into its kept copy,
// which is not yet checked), "place" (a file about to go in), "copy in" (a
// file's text cut, its new text about to be copied in), "put back" (a kept
// earlier text about to be copied back into its file), "take back" (a
// placed file about to be taken back), "exchange back" (a file placed by
// an exchange about to be exchanged with its earlier file again), "rename
// in" (a file about to be renamed into its place: EINVAL stands for a file
// system without an exchange, where the earlier file is linked aside and
// renamed over) and "draw" (a random part about to be drawn for a hidden
// name; the path is that name up to the random part: an errno makes the
// random source fail with it). An errno it returns makes that step fail
// with it; 0 lets it go on. An empty hook (the default) does nothing.
void setPlacingStepHook(std::function<int(const char* step, const std::string& path)> hook);

}  // namespace platform
