/*
 * Words the loss of a log that failed or changed while it was read, copies a log, and gives its
 * lines as a text-mode stream would. TextModeLogLines fills block_ from the file, and bytes leave
 * it one at a time through rawByte() and getc(), or in stretches in gets(). Both ways share begin_
 * and pending_, so a pending byte must go out before the block is used. A failed read looks like
 * the end of the log, so loss() is asked after the last line.
 */
#include "app/pages/common/log_reading.h"

#include <algorithm>
#include <cstdio>

#include "app/pages/common/run_under_way.h"

namespace pages {

std::string LogChangedText(const std::string& path) {
    return platform::readLossText("log", path, platform::ReadEnd::Changed, 0);
}

std::string CannotReadAllText(const std::string& path, int error) {
    return platform::readLossText("log", path, platform::ReadEnd::Failed, error);
}

std::string LogReadLoss(const std::string& path, platform::ReadEnd end, int error) {
    return platform::readLossText("log", path, end, error);
}

std::string CopyLog(const std::string& path, const std::string& target, const std::atomic<bool>* stop,
                    bool& stopped) {
    const platform::WholeCopyEnd ended = platform::copyWholeFile(path, target, false, stop);
    stopped = ended.stopped;
    if (ended.stopped) {
        NoteLogCopyStopped();
        return "";
    }
    if (ended.written) return "";
    // A source that never opened, or a target that could not be written, is not a reading loss and
    // falls through to the copy's own text.
    if (ended.opened && ended.read != platform::ReadEnd::Whole) return LogReadLoss(path, ended.read, ended.readError);
    return platform::copyFailureText("log", path, target, ended);
}

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

}  // namespace

TextModeLogLines::TextModeLogLines() : block_(new char[kBlockSize]) {}

int TextModeLogLines::rawByte() {
    if (begin_ == end_) {
        begin_ = 0;
        end_ = file_.read(block_.get(), kBlockSize);
        if (end_ == 0) return EOF;
    }
    // The cast keeps a byte 0xFF at 255, distinct from EOF.
    return static_cast<unsigned char>(block_[begin_++]);
}

int TextModeLogLines::getc() {
    int c = pending_;
    pending_ = -1;
    // A pending byte goes through the CR test too: CR CR LF gives a lone CR, then a line feed.
    if (c < 0) c = rawByte();
    if (c == '\r') {
        const int next = rawByte();
        if (next == '\n') c = '\n';
        else if (next != EOF) pending_ = next;
    }
    return c;
}

bool TextModeLogLines::gets(char* line, int size) {
    int n = 0;
    while (n < size - 1) {
        // The bytes up to the next CR or LF are taken from the block as they
        // are; getc() takes the line ends and fills the block anew.
        if (pending_ < 0) {
            const char* block = block_.get();
            std::size_t at = begin_;
            // Leaves room for the terminating zero: with size 4, "abcdef" and its line feed come
            // out as "abc", "def" and a lone line feed.
            const std::size_t stop = std::min(end_, begin_ + static_cast<std::size_t>(size - 1 - n));
            while (at < stop && block[at] != '\r' && block[at] != '\n') line[n++] = block[at++];
            begin_ = at;
            if (n == size - 1) break;
        }
        const int c = getc();
        if (c == EOF) break;
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (n == 0) return false;
    line[n] = '\0';
    return true;
}

void TextModeLogLines::rewind() {
    file_.rewind();
    // Bytes still in the block come from the old place in the file and would otherwise precede the
    // first line.
    begin_ = end_ = 0;
    pending_ = -1;
}

std::string TextModeLogLines::loss(const std::string& path) const { return LogReadLoss(path, file_.end(), file_.error()); }

}  // namespace pages
