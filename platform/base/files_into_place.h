// Putting the files a run made into the place a later run reads them from,
// whole or not at all. One rule for every such file: its place is found
// through its symbolic links (a link is written through: the new file goes
// beside the link's target, on the target's file system, and the link
// stays), a file that is there keeps its permission bits (and its owner and
// group where the system lets us), a file there that this process may not
// write is refused and kept, and the new file is written under a hidden name
// of its own beside its place, made exclusively, and put in by a rename.
#pragma once

#include <cstdio>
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
};

// The place of `path`; false with errno set when no file may be put there: a
// folder stands there (EISDIR), a device or a FIFO (EINVAL), its links go
// round (ELOOP), or the file there
// is one this process may not write (EACCES, EROFS, ...: it stays as it is).
bool findFilePlace(const std::string& path, FilePlace& place);

// Gives the file open as `fd` the owner and group of the file at `place`
// where the system lets us, and its permission bits; nothing for a place
// without a file. False when the bits could not be given.
bool keepProtection(int fd, const FilePlace& place);

// Makes a new empty file beside `placePath` (".<name>.<process>-<n>",
// created exclusively, so no file of anyone is taken) and opens it for
// writing: its descriptor (close-on-exec), its path in `temp`; -1 with errno
// set when none could be made.
int createFileBeside(const std::string& placePath, std::string& temp);

// Makes a new folder in `parent` named `prefix` + "<process>-<n>" (created
// exclusively, with the mode a folder made by the run gets); its path, or ""
// when none could be made.
std::string createFolderBeside(const std::string& parent, const std::string& prefix);

// The folder `folder` names, followed through its symbolic links (an
// absolute path); "" when it cannot be found.
std::string folderThroughLinks(const std::string& folder);

// Puts the folder `from` under the name `to`, on the same file system, where
// nothing has that name: false with errno set otherwise (EEXIST when
// something is there, also one made meanwhile).
bool moveFolderIntoPlace(const std::string& from, const std::string& to);

// Moves every entry of `from` that is no folder into the existing folder
// `to` under its own name, each by the rule above, except the names of
// `keepExisting` that `to` holds already (those stay in `from`). Each file
// is renamed into place, so a reader of `to` sees the old file or the new
// one, never a part; a replaced file is kept until every move is made. A
// name whose place is on another file system than `from` (a link in `to` to
// a file elsewhere) is copied beside its place first. When a file may not be
// put in place (a folder stands in `to` under its name, the file there may
// not be written, the system refuses a rename), the moves made are undone,
// `to` holds what it held, and the reason is in `failure` (false). The
// caller removes `from` afterwards, whatever the result.
bool moveFilesInto(const std::string& from, const std::string& to, const std::vector<std::string>& keepExisting,
                   std::string& failure);

// A file that a later run reads, written by the rule above under a name of
// its own beside its place and put there by one rename once every byte was
// written: a reader finds the earlier file or the whole new one, never a cut
// one. Without commit() the new file is removed and the earlier one stays.
class FileWrittenWhole {
public:
    explicit FileWrittenWhole(std::string path) : path_(std::move(path)) {}
    ~FileWrittenWhole();
    FileWrittenWhole(const FileWrittenWhole&) = delete;
    FileWrittenWhole& operator=(const FileWrittenWhole&) = delete;

    // A stream opened as platform::openFile opens `mode` ("w", "wb"), onto
    // the new file; null when it cannot be made or the file there may not be
    // written (error() tells why).
    std::FILE* open(const char* mode);
    // Closes the stream; true when every write reached the file and it was
    // put in place of the path (error() tells why not).
    bool commit();
    // The errno of the step that failed; 0 while none did.
    int error() const { return error_; }
    // The new file's own name while it is written (empty before open()).
    const std::string& writtenPath() const { return temp_; }

private:
    std::string path_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    int fd_ = -1;  // the new file, for its protection
    int error_ = 0;
};

// Puts every file of `files` in place as one: each is made whole and ready
// (flushed, closed, its protection given) before any is placed; they are
// then placed in order, and when one cannot be, those placed are taken back,
// so the places hold all the new files or all the earlier ones. While
// placing, an exclusive lock is held on `lockPath` (a file or folder every
// writer of this group locks alike; "" for none), so two runs' groups are
// never mixed. Returns -1 when all were placed, otherwise the index of the
// file that failed; its error() tells why. Files not placed are discarded as
// without commit().
int commitTogether(const std::vector<FileWrittenWhole*>& files, const std::string& lockPath);

}  // namespace platform
