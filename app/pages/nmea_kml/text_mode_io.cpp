/*
 * Moves text to and from disk through large memory buffers, with CR LF line ends on the file side.
 * The writer gathers text and passes it to the stream in blocks; a write that fails is only noted,
 * and finish(), handOver() or close() reports it. Its stream is either its own or borrowed from a
 * FileWrittenWhole, and closing and discarding branch on which. The reader searches a sliding
 * block for line feeds and refills it on demand, so a line it hands out points into that block and
 * lasts only until the next call.
 */
#include "app/pages/nmea_kml/text_mode_io.h"

#include <cerrno>
#include <cstring>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"

namespace nemakml {

TextModeWriter::~TextModeWriter() { letGo(); }

void TextModeWriter::letGo() {
    // A file meant to take its place whole is not put there by the way.
    if (whole_) {
        discard();
    } else {
        close();
    }
}

// Only the first letter of the mode counts: 'a' appends, anything else empties the file. Appending
// leaves madePath_ empty, which keeps close() and discard() from deleting text that was there
// before.
bool TextModeWriter::open(const std::string& path, const char* mode) {
    letGo();
    failed_ = false;
    error_ = 0;
    file_ = platform::openFile(path, mode[0] == 'a' ? "ab" : "wb");
    if (file_ == nullptr) error_ = errno != 0 ? errno : EIO;
    madePath_ = file_ != nullptr && mode[0] != 'a' ? path : std::string();
    writtenPath_ = file_ != nullptr ? path : std::string();
    if (file_ != nullptr) buffer_.reserve(kSpillSize + 65536);
    return file_ != nullptr;
}

bool TextModeWriter::openWhole(const std::string& path) {
    letGo();
    failed_ = false;
    error_ = 0;
    openFailure_.clear();
    whole_ = std::make_unique<platform::FileWrittenWhole>(path);
    file_ = whole_->open("wb");
    if (file_ == nullptr) {
        error_ = whole_->error() != 0 ? whole_->error() : EIO;
        openFailure_ = whole_->failureWords();
        platform::noteLeftBehind(whole_->leftBehind());
        whole_.reset();
        return false;
    }
    writtenPath_ = whole_->writtenPath();
    buffer_.reserve(kSpillSize + 65536);
    return true;
}

// Copies the stretch before each line feed, then CR LF, so "a\nb" is stored as "a\r\nb". The size
// check follows the loop, so one large text is buffered entirely before it spills.
void TextModeWriter::write(std::string_view text) {
    while (!text.empty()) {
        const void* found = std::memchr(text.data(), '\n', text.size());
        if (found == nullptr) {
            buffer_.append(text);
            break;
        }
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        buffer_.append(text.data(), at);
        buffer_.append("\r\n", 2);
        text.remove_prefix(at + 1);
    }
    spill();
}

void TextModeWriter::flush() {
    if (file_ == nullptr) {
        buffer_.clear();
        return;
    }
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) fail();
    // Emptied even when the write fell short: failed_ remembers the loss, and memory stays bounded
    // while a caller goes on writing.
    buffer_.clear();
    if (std::fflush(file_) != 0) fail();
}

std::string TextModeWriter::failureWords() const {
    if (!openFailure_.empty()) return openFailure_;
    // A write of the new text failed: the place was not touched (the
    // temporary folder it was written in is named where it was).
    if (failed_ && whole_) return whole_->writeFailureWords(error_);
    if (failed_ || !whole_ || whole_->error() == 0) return platform::readErrorWords(error_ != 0 ? error_ : EIO);
    return whole_->failureWords();
}

void TextModeWriter::fail() {
    if (!failed_) error_ = errno != 0 ? errno : EIO;
    failed_ = true;
}

platform::FileWrittenWhole* TextModeWriter::handOver() {
    if (!whole_ || file_ == nullptr) return nullptr;
    flush();
    if (failed_) return nullptr;
    // With file_ null and whole_ kept, a later close() returns early without committing, while the
    // destructor or a new open still reaches discard() through whole_.
    file_ = nullptr;  // the FileWrittenWhole closes it as it puts it in place
    return whole_.get();
}

bool TextModeWriter::finish() {
    flush();
    return file_ != nullptr && !failed_;
}

bool TextModeWriter::close() {
    if (file_ == nullptr) return !failed_;
    flush();
    if (whole_) {
        // The new file takes its place only when every byte reached it.
        if (!failed_ && !whole_->commit()) {
            error_ = whole_->error() != 0 ? whole_->error() : EIO;
            failed_ = true;
        }
        // What could not be removed (an append-only folder) is named, placed
        // or not (a write that failed: once the new file is given up).
        whole_->discard();
        platform::noteLeftBehind(whole_->leftBehind());
        whole_.reset();
    } else if (std::fclose(file_) != 0) {
        fail();
    }
    file_ = nullptr;
    if (failed_ && !madePath_.empty()) platform::deleteFile(madePath_);
    madePath_.clear();
    writtenPath_.clear();
    return !failed_;
}

void TextModeWriter::discard() {
    // Bytes still buffered are dropped here, or they would end up in the next file this writer
    // opens.
    buffer_.clear();
    if (whole_) {
        // Closes and removes its own file; one that a folder keeps is named.
        platform::noteLeftBehind(whole_->discard());
        whole_.reset();
    } else if (file_ != nullptr) {
        std::fclose(file_);
        if (!madePath_.empty()) platform::deleteFile(madePath_);
    }
    file_ = nullptr;
    madePath_.clear();
    writtenPath_.clear();
}

TextLineReader::~TextLineReader() { close(); }

bool TextLineReader::open(const std::string& path) {
    close();
    const bool opened = file_.open(path);
    size_ = begin_ = 0;
    eof_ = !opened;
    return opened;
}

void TextLineReader::rewind() {
    if (!file_.isOpen()) return;
    file_.rewind();
    size_ = begin_ = 0;
    eof_ = false;
}

void TextLineReader::close() {
    file_.close();
    size_ = begin_ = 0;
    eof_ = true;
}

// Slides the unread bytes to the front and fills the rest of the block. next() calls it with fewer
// than limit_ bytes held, so under the default limit the block grows to at most 65535 + 1048576 =
// 1114111 bytes. True means that new bytes arrived, even if the end was met in the same call.
bool TextLineReader::refill() {
    if (eof_ || !file_.isOpen()) return false;
    constexpr std::size_t kBlock = 1 << 20;
    const std::size_t held = size_ - begin_;
    if (capacity_ < held + kBlock) {
        const std::size_t capacity = held + kBlock;
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (held > 0) std::memcpy(bigger.get(), block_.get() + begin_, held);
        block_ = std::move(bigger);
        capacity_ = capacity;
    } else if (held > 0) {
        std::memmove(block_.get(), block_.get() + begin_, held);
    }
    begin_ = 0;
    size_ = held;
    std::size_t got = 0;
    while (size_ < capacity_) {
        const std::size_t more = file_.read(block_.get() + size_, capacity_ - size_);
        if (more == 0) {
            eof_ = true;  // the end of the file, or a read that failed
            break;
        }
        size_ += more;
        got += more;
    }
    return got > 0;
}

bool TextLineReader::next(std::string_view& line, bool& ended) {
    if (!file_.isOpen()) return false;
    for (;;) {
        const char* start = block_.get() + begin_;
        const std::size_t left = size_ - begin_;
        // The search covers at most limit_ bytes, line feed included. With a limit of 4, "abcd\n"
        // comes out as "abcd" with ended false, then as an empty piece with ended true.
        const std::size_t window = left < limit_ ? left : limit_;
        const void* found = window > 0 ? std::memchr(start, '\n', window) : nullptr;
        if (found != nullptr) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
            begin_ += length + 1;
            if (length > 0 && start[length - 1] == '\r') --length;
            line = std::string_view(start, length);
            ended = true;
            return true;
        }
        if (left >= limit_) {
            begin_ += limit_;
            line = std::string_view(start, limit_);
            ended = false;
            return true;
        }
        if (!refill()) {
            const std::size_t rest = size_ - begin_;
            if (rest == 0) return false;
            // The pointer is taken anew because refill() may have moved the bytes or replaced the
            // block even though it read nothing. With begin_ at size_, the following call returns
            // false.
            line = std::string_view(block_.get() + begin_, rest);
            begin_ = size_;
            ended = false;
            return true;
        }
    }
}

}  // namespace nemakml
