// Reading a file from its start to its end, as every reader of a log does,
// and what that reading may end in: the file read whole as it was opened, a
// read that failed partway (an input/output error of the disk or the file
// system), or a file that changed while it was read (cut, grown, written
// anew in place, removed or replaced under its name). Only the first is a
// log read; the others are a loss of the log, whatever was read before.
//
// The state of the file is taken once through the open descriptor when it
// is opened and once more at the end: a reading costs two more system calls
// than its reads, whatever the size of the file.
//
// Ownership: a WholeFileReader owns its descriptor and closes it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/files.h"

namespace platform {

// The state of an opened file that its end is checked against: which file it
// is, its size, and when its bytes were last written (a rewrite in place that
// keeps the size still moves that time). The entry's own change time is left
// out: a change of the log's rights or links while it is read changes no byte.
using OpenedFileState = FileStamp;

// The state of the file open as `fd`; nothing when it cannot be examined.
std::optional<OpenedFileState> openedFileState(int fd);

// Whether the file opened as `fd` from `path` is no longer what `atOpen`
// says: its size or its modification time moved, or `path` is gone or names
// another file now.
bool fileChangedSince(int fd, const std::string& path, const OpenedFileState& atOpen);

// How a reading from start to end ended.
enum class ReadEnd {
    Whole,    // every byte the file held when it was opened, and nothing changed since
    Failed,   // a read failed: the rest of the file could not be read
    Changed,  // the file changed while it was read
};

// Words for a read error (errno) as a reason after "Cannot read all of the
// log <path>: ": "input/output error", ...
std::string readErrorWords(int error);

// How a file that decides what a run does (a log, a table, the
// configuration, a batch file) was lost when its reading ended `end`: "" for
// a file read whole, "Cannot read all of the <what> <path>: <reason>" for a
// read that failed partway, "The <what> <path> changed while it was read"
// for one that changed. `what` names the kind of file ("log", "batch file").
std::string readLossText(const std::string& what, const std::string& path, ReadEnd end, int error);

// How a small file was read whole into memory.
struct WholeText {
    bool opened = false;             // the file was there, a regular file, and could be opened
    ReadEnd end = ReadEnd::Failed;   // how its reading ended (Failed also when it was not opened)
    int error = 0;                   // the errno of the open or the read that failed
    std::string bytes;               // every byte of it when `end` is Whole; otherwise nothing
};

// Reads the regular file `path` from its start to its end as a
// WholeFileReader does (a configuration, a table, a batch file): its bytes
// only when it was read whole as it was opened.
WholeText readWholeText(const std::string& path);

// Reads one regular file in blocks through its own descriptor.
class WholeFileReader {
public:
    WholeFileReader() = default;
    ~WholeFileReader();
    WholeFileReader(const WholeFileReader&) = delete;
    WholeFileReader& operator=(const WholeFileReader&) = delete;

    // Opens a regular file (through openFileDescriptor in files.h: nothing
    // else is opened at all) and takes its state; false when it cannot be
    // opened.
    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    // Size of the file when it was opened.
    std::uint64_t size() const { return state_.size; }

    // The permission bits of the open file (0 when it cannot be examined),
    // for a copy that keeps them.
    unsigned permissions() const;

    // Up to `length` bytes into `buffer`: the count read, 0 at the end of the
    // file or once a read failed (failed() tells which).
    std::size_t read(void* buffer, std::size_t length);
    // As read(), but as fread fills a block: short only at the end of the
    // file or where a read failed.
    std::size_t readFull(void* buffer, std::size_t length);
    bool failed() const { return error_ != 0; }
    // The errno of the read that failed; 0 while none did.
    int error() const { return error_; }

    // Back to the first byte (a reading in two passes); a failed read stays failed.
    void rewind();
    // To byte `offset` from the start (a scan of a file's head and tail: the
    // bytes it leaves out were not asked for). A seek that fails counts as a
    // failed read; a failed read stays failed.
    void seek(std::uint64_t offset);

    // How the reading ended, asked once the reader is done: Changed when the
    // file changed since it was opened, Failed when a read failed, Whole
    // otherwise. A reader that stopped early on its own (a stop request)
    // does not ask.
    ReadEnd end() const;

    void close();

private:
    int fd_ = -1;
    int error_ = 0;
    std::string path_;
    OpenedFileState state_;
};

// How a copy of a file read by a WholeFileReader ended.
struct WholeCopyEnd {
    ReadEnd read = ReadEnd::Failed;  // how the source was read (Failed also when it could not be opened)
    int readError = 0;               // the errno of the open or read that failed, 0 otherwise
    bool opened = false;             // the source was opened
    bool written = false;            // the target holds the whole copy
    bool stopped = false;            // `stop` ended the copy: nothing was put at the target
    // "" while the target holds what it held or the whole copy; otherwise
    // what it holds and where its earlier text lies (writeInPlaceOf).
    std::string lossWords;
    // Why a copy that was begun was not put in place, in words, where it was
    // not for its source (writeInPlaceOf's failureWords); "" otherwise.
    std::string writeFailure;
};

// The words of a copy of the <what> `from` to `target` that was not put in
// place for want of its target (its source not read whole has words of its
// own, readLossText): "Cannot copy the <what> <from> to <target>: <reason>",
// never without the reason (the copy's own words, else the errno of its
// source's open), and what the target holds where that is not what it held.
std::string copyFailureText(const std::string& what, const std::string& from, const std::string& target,
                            const WholeCopyEnd& ended);

// Copies the regular file `source` to `target`, reading it from start to end
// as a WholeFileReader does, in pieces of 1 MiB. The copy is put in place by
// writeInPlaceOf (files.h) only when the source was read whole and every
// byte was written; otherwise nothing of it stays and the target is not
// touched. A new copy gets the source's mode as cp gives it (less the file
// mode creation mask, or limited by the folder's default access list). Without `overwrite` an existing target is kept and
// the copy fails. Once `stop` is set the copy ends after the piece it is
// copying and leaves nothing.
WholeCopyEnd copyWholeFile(const std::string& source, const std::string& target, bool overwrite,
                           const std::atomic<bool>* stop = nullptr);

}  // namespace platform
