// Buffered text-mode reading and writing for the "Nema" page's files: mix
// logs, KML tracks, extracted sentences and split parts. A written "\n"
// reaches the disk as CR LF (as every text-mode file the workbench writes);
// reading turns CR LF into "\n". Both sides move large blocks, so a log of
// many gigabytes streams through in constant memory.
//
// Ownership: each object owns its stream and closes it in its destructor.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/files_into_place.h"
#include "platform/base/whole_read.h"

namespace nemakml {

class TextModeWriter {
public:
    TextModeWriter() = default;
    ~TextModeWriter();
    TextModeWriter(const TextModeWriter&) = delete;
    TextModeWriter& operator=(const TextModeWriter&) = delete;

    // "w" creates or empties the file, "a" appends. False when it cannot be opened.
    bool open(const std::string& path, const char* mode);
    // A file that takes the place of `path` only once it is whole: it is
    // written under a name of its own beside it (writtenPath()), close()
    // puts it in place, and without close() (discard(), the destructor) it is
    // removed and the file at `path` stays as it was.
    bool openWhole(const std::string& path);
    // Where the bytes go: the path opened, or the own name of openWhole().
    const std::string& writtenPath() const { return writtenPath_; }
    bool isOpen() const { return file_ != nullptr; }
    // Appends text; every "\n" in it becomes CR LF on disk.
    void write(std::string_view text);
    // The buffer behind the writer, for callers that format in place: append
    // text that holds no line feed, then call lineEnd() for CR LF.
    std::string& buffer() { return buffer_; }
    void lineEnd() { buffer_.append("\r\n", 2); spill(); }
    // Hands the buffered bytes to the system.
    void flush();
    // Hands the buffered bytes to the file and keeps it open: false when
    // any write failed.
    bool finish();
    // Flushes and closes; false when any write failed. A file that "w"
    // made and that could not be written whole is removed: no cut table or
    // track stays behind. A file of openWhole() is put in place here.
    bool close();
    // Closes and removes what was written: the file "w" made, or the own
    // file of openWhole() (its place keeps what it held).
    void discard();
    // For a file of openWhole() that is put in place with others
    // (platform::commitTogether): hands the buffered bytes to it and gives
    // it up, still under its own name; null when a write failed (error()).
    // The writer keeps it until it is opened again or destroyed: a file not
    // put in place by then is removed.
    platform::FileWrittenWhole* handOver();
    // The errno of the first step that failed (open, a write); 0 while none did.
    int error() const { return error_; }
    // Why the first step failed, in words for "Cannot ... <path>: <words>":
    // for a file of openWhole() also what it means for the file at its place
    // (its earlier text could not be kept, so nothing was touched, ...).
    std::string failureWords() const;

private:
    // What the destructor and a new open() do with a file still open.
    void letGo();
    // A write failed: its errno is kept when it is the first.
    void fail();
    void spill() {
        if (buffer_.size() >= kSpillSize) flush();
    }
    static constexpr std::size_t kSpillSize = 1 << 20;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::string madePath_;  // the file "w" made, empty for "a"
    std::string writtenPath_;
    std::unique_ptr<platform::FileWrittenWhole> whole_;  // owns file_ after openWhole()
    bool failed_ = false;
    int error_ = 0;
    std::string openFailure_;  // the words of an openWhole() that failed
};

// Reads a file line by line. A line is handed out without its line end
// ("\n", or CR LF); `ended` says whether a line feed ended it (the last line
// of a file may have none). Lines longer than the limit are handed out in
// pieces of `limit` bytes, the last piece with the line's end. A read that
// fails ends the lines as the end of the file does: end() tells them apart.
class TextLineReader {
public:
    explicit TextLineReader(std::size_t limit = kDefaultLimit) : limit_(limit) {}
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    bool open(const std::string& path);
    bool isOpen() const { return file_.isOpen(); }
    // Rewinds to the first line.
    void rewind();
    // False at the end of the file.
    bool next(std::string_view& line, bool& ended);
    // Once next() said false: whether the file was read whole as it was
    // opened (see whole_read.h), and the errno of a read that failed.
    platform::ReadEnd end() const { return file_.end(); }
    int error() const { return file_.error(); }
    void close();

    static constexpr std::size_t kDefaultLimit = 1 << 16;

private:
    bool refill();
    std::size_t limit_;
    platform::WholeFileReader file_;
    std::unique_ptr<char[]> block_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;   // bytes held in block_
    std::size_t begin_ = 0;  // first unread byte in block_
    bool eof_ = false;
};

}  // namespace nemakml
