// How every mode names a log that it opened but could not read whole: the
// one rule of every reader of a log (the extraction engine, the Continue,
// Nema and RangePlot pages). A reading that failed partway and a log that
// changed while it was read are both a loss of the log (5): the tables made
// of it so far are closed and no outside program is run on them.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/whole_read.h"

namespace pages {

// "The log <path> changed while it was read": cut, grown, written anew in
// place, removed or replaced under its name.
std::string LogChangedText(const std::string& path);

// "Cannot read all of the log <path>: <reason>", the reason in the words of
// the read error `error` (an errno).
std::string CannotReadAllText(const std::string& path, int error);

// The loss a reading that ended `end` gives; "" for a log read whole.
std::string LogReadLoss(const std::string& path, platform::ReadEnd end, int error);

// Copies the log `path` into a run folder as `target` (platform::copyWholeFile:
// the copy is put in place only when the log was read whole and the copy
// written whole). "" when the target holds the copy; otherwise the loss: the
// words above for a log not read whole, "Cannot copy the log <path> to
// <target>: <reason>" for a copy that could not be made. A stop (`stop` set before or
// during the copy) leaves nothing at `target` and is no loss of its own: the
// stop's reason names the copy of a log, and `stopped` is set.
std::string CopyLog(const std::string& path, const std::string& target, const std::atomic<bool>* stop,
                    bool& stopped);

// The lines of a log as the C library's fgets gives them from a text-mode
// stream (CR LF read as "\n", a lone CR kept), read through a
// WholeFileReader so that the end tells a log read whole from one that was
// not: a read that fails ends the lines as the end of the log does.
class TextModeLogLines {
public:
    TextModeLogLines();
    bool open(const std::string& path) { return file_.open(path); }
    // As fgets(line, size, stream): at most size - 1 bytes, up to and
    // including a line feed, then a terminating zero. False at the end.
    bool gets(char* line, int size);
    // As fgetc: the next byte, EOF at the end.
    int getc();
    // Back to the first line (a reading in two passes).
    void rewind();
    // The loss of the log read as `path` once the lines have ended: "" when
    // it was read whole (LogReadLoss).
    std::string loss(const std::string& path) const;

private:
    int rawByte();
    platform::WholeFileReader file_;
    std::unique_ptr<char[]> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    int pending_ = -1;  // a byte read after a CR that did not begin CR LF
};

}  // namespace pages
