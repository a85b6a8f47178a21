/*
 * Reads files so that the caller can tell a whole read from one that failed or whose file changed
 * meanwhile. The reader notes the file's state when it opens and compares it again in end(), which
 * must therefore be asked after the last read and before close(). Reading itself only ever gives 0
 * when it stops, for the end of the file and for an error alike. Reading into memory and copying
 * to a target both run on this reader and take its verdict before they hand over a result.
 */
#include "platform/base/whole_read.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/base/files.h"

namespace platform {

std::optional<OpenedFileState> openedFileState(int fd) { return fileStampOf(fd); }

bool fileChangedSince(int fd, const std::string& path, const OpenedFileState& atOpen) {
    // A state that can no longer be taken counts as a change.
    const std::optional<OpenedFileState> now = openedFileState(fd);
    if (!now || !(*now == atOpen)) return true;
    // The same file must still be under its name: one removed, or replaced
    // by another, is no longer the log the run was given.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return true;
    // An inode number is unique only within its device, so both must match.
    return static_cast<std::uint64_t>(st.st_dev) != atOpen.device || static_cast<std::uint64_t>(st.st_ino) != atOpen.inode;
}

std::string readErrorWords(int error) {
    std::string words = error != 0 ? std::strerror(error) : "the read failed";
    // strerror's capital is the start of a sentence; here the words follow a colon.
    if (words.size() > 1 && std::isupper(static_cast<unsigned char>(words[0])) &&
        !std::isupper(static_cast<unsigned char>(words[1])))
        words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

std::string readLossText(const std::string& what, const std::string& path, ReadEnd end, int error) {
    switch (end) {
        case ReadEnd::Whole: return "";
        case ReadEnd::Changed: return "The " + what + " " + path + " changed while it was read";
        case ReadEnd::Failed: break;
    }
    return "Cannot read all of the " + what + " " + path + ": " + readErrorWords(error);
}

WholeText readWholeText(const std::string& path) {
    WholeText text;
    WholeFileReader in;
    if (!in.open(path)) {
        text.error = errno != 0 ? errno : EIO;
        return text;
    }
    text.opened = true;
    std::string bytes;
    // The size only saves reallocations; the loop runs until read() gives 0, whatever was
    // reserved.
    bytes.reserve(static_cast<std::size_t>(in.size()));
    char piece[1 << 16];
    for (std::size_t got = 0; (got = in.read(piece, sizeof piece)) > 0;) bytes.append(piece, got);
    text.end = in.end();
    text.error = in.error();
    // A partial text is never handed over: bytes are passed on only for a whole read.
    if (text.end == ReadEnd::Whole) text.bytes = std::move(bytes);
    return text;
}

WholeFileReader::~WholeFileReader() { close(); }

bool WholeFileReader::open(const std::string& path) {
    close();
    const int fd = openFileDescriptor(path, O_RDONLY);
    if (fd < 0) return false;
    // Taken before the first byte is read, so that a change at any time during the reading shows
    // in end().
    const std::optional<OpenedFileState> state = openedFileState(fd);
    if (!state) {
        ::close(fd);
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = fd;
    error_ = 0;
    path_ = path;
    state_ = *state;
    return true;
}

unsigned WholeFileReader::permissions() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    // Keeps the read, write and execute bits only: a mode of 04755 gives 0755.
    return static_cast<unsigned>(st.st_mode & 0777);
}

std::size_t WholeFileReader::read(void* buffer, std::size_t length) {
    // An error sticks: later reads give 0 until the next open(), so a loop cannot skip over a bad
    // stretch and go on.
    if (fd_ < 0 || error_ != 0 || length == 0) return 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, length);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        error_ = errno != 0 ? errno : EIO;
        return 0;
    }
}

std::size_t WholeFileReader::readFull(void* buffer, std::size_t length) {
    auto* into = static_cast<char*>(buffer);
    std::size_t got = 0;
    // One read may give less than asked, so it goes on until the buffer is full or a read gives 0.
    // With 6 bytes left and a length of 10 it returns 6.
    for (std::size_t n = 1; n != 0 && got < length; got += n) n = read(into + got, length - got);
    return got;
}

void WholeFileReader::rewind() { seek(0); }

void WholeFileReader::seek(std::uint64_t offset) {
    // A failed seek is kept as a read error, or the next read would give bytes from the wrong
    // place. An earlier error is not cleared by seeking or rewinding.
    if (fd_ >= 0 && error_ == 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
        error_ = errno != 0 ? errno : EIO;
}

ReadEnd WholeFileReader::end() const {
    if (fd_ < 0) return ReadEnd::Failed;
    // Asked before the error, so a read that failed on a changed file is reported as changed.
    if (fileChangedSince(fd_, path_, state_)) return ReadEnd::Changed;
    return error_ != 0 ? ReadEnd::Failed : ReadEnd::Whole;
}

void WholeFileReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

std::string copyFailureText(const std::string& what, const std::string& from, const std::string& target,
                            const WholeCopyEnd& ended) {
    std::string text = "Cannot copy the " + what + " " + from + " to " + target + ": " +
                       (!ended.writeFailure.empty() ? ended.writeFailure
                                                    : readErrorWords(ended.readError != 0 ? ended.readError : EIO));
    if (!ended.lossWords.empty()) text += "; " + ended.lossWords;
    return text;
}

WholeCopyEnd copyWholeFile(const std::string& source, const std::string& target, bool overwrite,
                           const std::atomic<bool>* stop) {
    WholeCopyEnd ended;
    const auto stopAsked = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    if (stopAsked()) {
        ended.stopped = true;
        return ended;
    }
    WholeFileReader in;
    if (target.empty() || !in.open(source)) {
        ended.readError = target.empty() ? ENOENT : errno != 0 ? errno : EIO;
        return ended;
    }
    ended.opened = true;
    // Nothing read is no loss: a copy that cannot be made is one of its own.
    ended.read = ReadEnd::Whole;
    ended.written = writeInPlaceOf(target, overwrite, in.permissions(), [&](int out) {
        std::vector<char> piece(1 << 20);
        for (;;) {
            // Looked at before each piece of 1 MiB, so a stop waits for one piece at most, not for
            // the whole file.
            if (stopAsked()) {
                ended.stopped = true;
                return false;
            }
            const std::size_t got = in.read(piece.data(), piece.size());
            if (got == 0) break;
            if (!writeAll(out, piece.data(), got)) return false;
        }
        ended.read = in.end();
        ended.readError = in.error();
        // A source that changed or failed makes the writing fail too, though every piece got was
        // written.
        return ended.read == ReadEnd::Whole;
    }, &ended.lossWords, &ended.writeFailure);
    // A stopped copy has not read its source to the end, so the Whole set beforehand must not
    // stand.
    if (ended.stopped) ended.read = ReadEnd::Failed;
    return ended;
}

}  // namespace platform
