/*
 * Builds a stdio stream whose callbacks translate line ends between the caller and a second,
 * binary stream underneath. Both open functions reduce the mode, open the raw stream and pass it
 * to Translating, which ties it to the outer stream through a heap cookie. Closing the outer
 * stream then closes the raw one and frees the cookie. The string functions do the same
 * translation in memory.
 */
#include "platform/base/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/base/files.h"

namespace platform {

namespace {

// One translating stream: the raw binary stream underneath and one byte of
// look-ahead for a CR whose LF may arrive in the next read.
struct TextModeCookie {
    std::FILE* raw = nullptr;
    int pending = -1;  // a byte read ahead, or -1
};

// A CR is held until the byte after it is known: an LF makes the pair one "\n", any other byte
// waits in pending, also across calls. In CR CR LF the first CR is given out, the second comes
// back from pending and joins the LF, so the caller gets CR LF.
ssize_t readTranslated(void* cookie, char* buffer, size_t size) {
    auto* c = static_cast<TextModeCookie*>(cookie);
    size_t n = 0;
    while (n < size) {
        int ch;
        if (c->pending >= 0) {
            ch = c->pending;
            c->pending = -1;
        } else {
            ch = std::fgetc(c->raw);
        }
        if (ch == EOF) break;
        if (ch == '\r') {
            int next = std::fgetc(c->raw);
            if (next == '\n') {
                ch = '\n';
            } else if (next != EOF) {
                c->pending = next;
            }
        }
        buffer[n++] = static_cast<char>(ch);
    }
    // Bytes got before an error are still handed over; only a call with none to give reports it.
    if (n == 0 && std::ferror(c->raw)) return -1;
    return static_cast<ssize_t>(n);
}

ssize_t writeTranslated(void* cookie, const char* data, size_t size) {
    auto* c = static_cast<TextModeCookie*>(cookie);
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') continue;
        if (i > start && std::fwrite(data + start, 1, i - start, c->raw) != i - start) return -1;
        if (std::fwrite("\r\n", 1, 2, c->raw) != 2) return -1;
        start = i + 1;
    }
    if (size > start && std::fwrite(data + start, 1, size - start, c->raw) != size - start) return -1;
    // Counts the caller's bytes, not those on disk: "a\nbc" gives 4 though 5 were written, since
    // stdio compares the result with what it passed in.
    return static_cast<ssize_t>(size);
}

int seekTranslated(void* cookie, off64_t* offset, int whence) {
    // Positions are raw file offsets, as ftell gives them on a Windows
    // text-mode stream.
    auto* c = static_cast<TextModeCookie*>(cookie);
    // The byte read ahead belongs to the place being left; kept, it would come out first after the
    // seek.
    c->pending = -1;
    if (fseeko(c->raw, *offset, whence) != 0) return -1;
    *offset = ftello(c->raw);
    return 0;
}

int closeTranslated(void* cookie) {
    auto* c = static_cast<TextModeCookie*>(cookie);
    // The raw stream may still hold buffered bytes, so a failed write can first show here.
    int result = std::fclose(c->raw);
    delete c;
    return result == 0 ? 0 : -1;
}

}  // namespace

namespace {

// The mode of the translating stream ("w", "r+", ...) of a text-mode `mode`;
// "" when it names none.
std::string CookieMode(const char* mode) {
    std::string cookieMode;
    for (const char* m = mode; *m != '\0'; ++m) {
        if (*m == 't' || *m == 'b') continue;
        cookieMode += *m;
    }
    return cookieMode;
}

// A translating stream over the byte stream `raw`, which it closes.
std::FILE* Translating(std::FILE* raw, const std::string& cookieMode) {
    if (raw == nullptr) return nullptr;
    auto* cookie = new (std::nothrow) TextModeCookie;
    if (cookie == nullptr) {
        std::fclose(raw);
        return nullptr;
    }
    cookie->raw = raw;
    cookie_io_functions_t io{readTranslated, writeTranslated, seekTranslated, closeTranslated};
    std::FILE* stream = fopencookie(cookie, cookieMode.c_str(), io);
    // Without an outer stream closeTranslated never runs, so both are released here.
    if (stream == nullptr) {
        std::fclose(raw);
        delete cookie;
    }
    return stream;
}

}  // namespace

std::FILE* openTextModeFile(const std::string& path, const char* mode) {
    if (path.empty() || mode == nullptr) return nullptr;
    const std::string cookieMode = CookieMode(mode);
    if (cookieMode.empty()) return nullptr;
    return Translating(openFile(path, (cookieMode + "b").c_str()), cookieMode);
}

std::FILE* openTextModeStream(int fd, const char* mode) {
    const std::string cookieMode = mode != nullptr ? CookieMode(mode) : std::string();
    if (cookieMode.empty()) {
        if (fd >= 0) ::close(fd);
        // Set after the close, which may change errno itself.
        errno = EINVAL;
        return nullptr;
    }
    return Translating(openFileOn(fd, (cookieMode + "b").c_str()), cookieMode);
}

std::string toTextModeBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string fromTextModeBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

}  // namespace platform
