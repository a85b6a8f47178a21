/*
 * Writes text into a caller's non-empty buffer, keeping length_ below size_ and a NUL at
 * buffer_[length_], where the next append continues; a cut is remembered in truncated_.
 */
#include "decoder/core/text_out.h"

#include <cstdio>
#include <cstring>

namespace sarnel {

TextOut::TextOut(char* buffer, size_t size) : buffer_(buffer), size_(size) {
    if (size_ > 0) buffer_[0] = '\0';
}

void TextOut::append(std::string_view text) {
    if (size_ == 0 || text.empty()) return;  // an empty view may carry no pointer at all
    const size_t room = size_ - 1 - length_;
    size_t n = text.size();
    if (n > room) {
        n = room;
        truncated_ = true;
    }
    std::memcpy(buffer_ + length_, text.data(), n);
    length_ += n;
    buffer_[length_] = '\0';
}

void TextOut::appendChar(char c) { append(std::string_view(&c, 1)); }

void TextOut::appendf(const char* format, ...) {
    if (size_ == 0) return;
    const size_t room = size_ - length_;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer_ + length_, room, format, args);
    va_end(args);
    // A failed format may leave partial text behind, so the old end is restored.
    if (n < 0) {
        buffer_[length_] = '\0';
        return;
    }
    // vsnprintf gives the uncut length, so n equal to room already means one character lost to the
    // NUL.
    if (static_cast<size_t>(n) >= room) {
        truncated_ = true;
        length_ = size_ - 1;
    } else {
        length_ += static_cast<size_t>(n);
    }
}

void TextOut::dropLast() {
    if (length_ == 0) return;
    --length_;
    buffer_[length_] = '\0';
}

}  // namespace sarnel
