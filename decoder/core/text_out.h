// Bounded text writer used by the record formatters: never writes past its
// buffer, always keeps the text NUL-terminated; what does not fit is cut.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace sarnel {

class TextOut {
public:
    // size >= 1; the text starts empty.
    TextOut(char* buffer, size_t size);

    void append(std::string_view text);
    void appendChar(char c);
    void appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Removes the last character when there is one.
    void dropLast();
    size_t length() const { return length_; }
    const char* data() const { return buffer_; }
    bool truncated() const { return truncated_; }

private:
    char* buffer_;
    size_t size_;
    size_t length_ = 0;
    bool truncated_ = false;
};

}  // namespace sarnel
