// Files and folders: test, create, list, copy, delete, size, and the one file
// opener that every table and log goes through. Paths use "/".
// All functions report failure by their result and never throw.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// True when the path names an existing folder (one trailing "/" allowed).
bool folderExists(const std::string& path);

// True when the path names an existing regular file.
bool fileExists(const std::string& path);

// True when something of that name exists (a file, a folder, a FIFO, ...).
bool pathExists(const std::string& path);

// What a run finds where it is to read a file (a log, a table, a template).
enum class FileToRead {
    Readable,     // a regular file this process may open for reading
    Missing,      // nothing of that name (or a link that leads nowhere)
    NotRegular,   // a folder, a FIFO, a device or a socket
    Unreadable,   // a regular file the system does not let this process read
};

// Whether `path` names a regular file this process may read. The file is
// opened for reading as openFileDescriptor opens it (never waiting) and
// closed again at once, so its mode bits, its access list and the folders on
// the way count as the system counts them for this process; nothing else
// than a regular file is opened at all.
FileToRead checkFileToRead(const std::string& path);

// Size in bytes of an existing file; nothing when it cannot be examined.
std::optional<std::uint64_t> fileSize(const std::string& path);

// What tells one state of a regular file from another: which file it is,
// its size and when it was last written. A program that writes the file
// anew changes it; nothing when the path names no regular file.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> fileStamp(const std::string& path);
// The same of the file open as `fd` (whatever kind it is).
std::optional<FileStamp> fileStampOf(int fd);

// Creates one folder; true when it exists afterwards (also when it existed).
// The parent must exist.
bool createFolder(const std::string& path);

// Creates one folder that did not exist: true only when this call made it
// (false when a file or folder of that name is there already).
bool createNewFolder(const std::string& path);

// Creates one empty file that did not exist: true only when this call made
// it (false when anything of that name is there already, a link included).
bool createNewFile(const std::string& path);

// Creates the folder and every missing folder above it.
bool createFolderTree(const std::string& path);

struct FolderEntry {
    std::string name;     // name inside the folder, never "." or ".."
    bool isFolder = false; // true for folders (and links to folders)
};

// Entries of a folder sorted by name; nothing when it cannot be read.
std::optional<std::vector<FolderEntry>> listFolder(const std::string& path);

// Copies one file, read from its start to its end as copyWholeFile
// (whole_read.h) reads it: a source whose reading fails partway, or that
// changes while it is copied, gives no copy. With overwrite false an
// existing target makes the copy fail and stay untouched. The copy is put in
// place by writeInPlaceOf (below), so a failed copy leaves no half file under
// the target's name, and a new copy gets the source's mode as cp gives it. Once `stop` is set (a stop request) the copy
// ends after the piece it is copying, fails and leaves nothing.
// `lossWords` (when given) is set as writeInPlaceOf sets it.
bool copyFile(const std::string& source, const std::string& target, bool overwrite,
              const std::atomic<bool>* stop = nullptr, std::string* lossWords = nullptr);

// Makes the file `target` whole or not at all, by the placing rule of
// files_into_place.h: the target is followed through its links, a file there
// keeps what it is (one this process may not write is refused and kept).
// `fill` writes through the descriptor it is given: that of a new private
// file (hidden, made exclusively) beside the place, or in the temporary
// folder where the place's folder takes no file; the place is not touched
// while it writes. A new file gets what a file made in its folder with the
// permission bits `mode` gets, as a copy made by cp does (`mode` less the
// process's file mode creation mask, or the folder's default access list
// limited by `mode`); a file there keeps its own. The text is put in place only when `fill`
// returned true and every byte reached it, by a rename or a copy into the
// file there with `overwrite`; without it a target that is there or appeared
// meanwhile is refused. Nothing of it stays otherwise (a hidden file of its
// own that it cannot remove, in an append-only folder, is named on standard
// error as a note, after a failure as after a good copy); false then, with
// `lossWords` (when given) telling what the target holds and where its
// earlier text lies where it does not hold what it held ("" otherwise), and
// `failureWords` (when given) why it was not put in place, in words (the
// reason of the step that failed, or the placing's own words for it: a
// random source that failed, the folders that took no file, an earlier text
// that could not be kept aside), without the loss.
bool writeInPlaceOf(const std::string& target, bool overwrite, unsigned mode, const std::function<bool(int)>& fill,
                    std::string* lossWords = nullptr, std::string* failureWords = nullptr);

// Writes the `size` bytes at `data` to `fd` (again after an interrupted or
// short write); false when a write fails.
bool writeAll(int fd, const char* data, std::size_t size);

// Renames or moves a file (replacing an existing target).
bool moveFile(const std::string& source, const std::string& target);

// Deletes one file; true when it is gone afterwards.
bool deleteFile(const std::string& path);

// Deletes an empty folder.
bool deleteFolder(const std::string& path);

// Makes a folder of its own inside `parent` (which must exist): `prefix`
// followed by six characters chosen so that no file or folder held the name
// before; only the calling user may enter it. Its path, or "" on failure.
std::string createPrivateFolder(const std::string& parent, const std::string& prefix);

// The current working folder ("" when it cannot be read).
std::string currentFolder();

// Opens a file descriptor (close-on-exec) and never waits. The open is
// non-blocking, so a FIFO without a writer or reader cannot stop the program,
// and blocking mode is restored once it is open. An open without O_CREAT
// reads an existing file, which must be a regular file: a FIFO, a device such
// as /dev/zero, a folder or a socket is refused at once, judged on the opened
// descriptor so that nothing swapped in after a check gets through (errno
// EISDIR for a folder, EINVAL for the others). An open with O_CREAT makes or
// writes a file and refuses nothing beyond what the system refuses. -1 on
// failure with errno set; the caller closes the descriptor.
int openFileDescriptor(const std::string& path, int flags);

// Opens a stdio stream the way the Windows C run time does: a mode with "b"
// ("rb", "wb", "ab", "r+b", ...) gives the bytes unchanged; a mode without
// "b" ("r", "w", "a", "wt", ...) gives a text-mode stream (see text_file.h:
// a written "\n" reaches the disk as CR LF, reading turns CR LF into "\n").
// The descriptor is closed in child processes. The file is opened with
// openFileDescriptor: a mode that reads an existing file ("r", "rb", "r+b")
// takes a regular file only. Null on failure; the caller closes the stream
// with fclose.
std::FILE* openFile(const std::string& path, const char* mode);

// A stream as openFile gives it ("wb", "w", ...), onto the open descriptor
// `fd` in place of a path: no name is opened. The stream takes `fd`: it is
// closed with it, or at once when no stream can be made (null then, with
// errno set).
std::FILE* openFileOn(int fd, const char* mode);

}  // namespace platform
