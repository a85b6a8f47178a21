// A cursor over one receiver log text that reads fields the way the C run
// time's formatted scan reads them ("%d", "%u", "%x", "%f", "%lf", "%[^,]",
// literal characters), one directive per call. Once a directive fails, every
// later one fails too and reads nothing, so a chain of calls stops at the first
// value that does not convert, as a scan does; count() gives the number of
// values stored. Never reads past the end of the text and never writes past
// the buffer a caller names: a set conversion longer than its buffer is cut
// (the rest of the field is passed over, so the next directive still meets the
// field's delimiter).
//
// Numbers: numeric directives skip leading white space, then read an optional
// sign and digits. Integers too large for the directive's width keep the low
// bits of the C run time's result (long or unsigned long, which clamp on
// overflow). Reals are read with correct rounding in the target's precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sarnel {

class TextScan {
public:
    TextScan(const char* begin, const char* end) : p_(begin), end_(end) {}
    explicit TextScan(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool ok() const { return ok_; }
    int count() const { return count_; }
    const char* pos() const { return p_; }
    const char* end() const { return end_; }
    size_t left() const { return static_cast<size_t>(end_ - p_); }

    // A literal character of the format: must be the next character.
    bool lit(char c) {
        if (!ok_) return false;
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return fail();
    }
    // White space in the format: passes any run of white space, also none.
    bool ws() {
        if (!ok_) return false;
        skipSpace();
        return true;
    }
    // "%d" / "%ld" (width 0 = none): the value as the run time's long.
    bool i64(int64_t& out, int width = 0);
    // "%u": the run time's unsigned long (a leading minus negates it).
    bool u64(uint64_t& out, int width = 0);
    // "%x" (width 0) or "%0Nx" (at most N characters, sign and "0x" included).
    bool hex(uint64_t& out, int width = 0);
    // "%lf" and "%f".
    bool f64(double& out);
    bool f32(float& out);
    // "%[^stops]" into buf (capacity bytes including the NUL): at least one
    // character that is not in stops; a longer field is cut to capacity - 1.
    bool set(char* buf, size_t capacity, std::string_view stops);
    // "%*[^stops]": the same without storing and without counting.
    bool skipSet(std::string_view stops);

    // The same directives giving the value, or 0 when it was not read (the
    // starting value of every field that a parser fills).
    int64_t d(int width = 0) {
        int64_t v = 0;
        return i64(v, width) ? v : 0;
    }
    uint64_t u() {
        uint64_t v = 0;
        return u64(v) ? v : 0;
    }
    uint64_t x(int width = 0) {
        uint64_t v = 0;
        return hex(v, width) ? v : 0;
    }
    double lf() {
        double v = 0;
        return f64(v) ? v : 0.0;
    }
    float f() {
        float v = 0;
        return f32(v) ? v : 0.0f;
    }
    // A literal "," followed by a directive is the most common pair.
    TextScan& comma() {
        lit(',');
        return *this;
    }

    // Convenience: a value scanned as "%d" stored by the field's width.
    template <typename T>
    bool intInto(T& field, int width = 0) {
        int64_t v = 0;
        if (!i64(v, width)) return false;
        field = static_cast<T>(static_cast<uint64_t>(v));
        return true;
    }
    template <typename T>
    bool hexInto(T& field, int width = 0) {
        uint64_t v = 0;
        if (!hex(v, width)) return false;
        field = static_cast<T>(v);
        return true;
    }

private:
    bool fail() {
        ok_ = false;
        return false;
    }
    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || (*p_ >= '\t' && *p_ <= '\r'))) ++p_;
    }

    const char* p_;
    const char* end_;
    bool ok_ = true;
    int count_ = 0;
};

// Position just behind the n-th occurrence of c in [from, end), or nullptr when
// there are fewer.
inline const char* behindNth(const char* from, const char* end, char c, int n) {
    const char* p = from;
    for (int i = 0; i < n; ++i) {
        const void* hit = std::memchr(p, c, static_cast<size_t>(end - p));
        if (hit == nullptr) return nullptr;
        p = static_cast<const char*>(hit) + 1;
    }
    return p;
}

// Copies a zero-terminated word into a fixed field of n characters: at most n
// characters, zero bytes behind a shorter word, no terminator when all n are
// used.
inline void copyField(char* field, size_t n, const char* word) {
    size_t len = std::strlen(word);
    if (len > n) len = n;
    std::memcpy(field, word, len);
    std::memset(field + len, 0, n - len);
}

// Stores a real as an integer of type T: truncated toward zero, then its low
// bits (values beyond the 64-bit range and NaN give 0 first, never undefined
// behaviour).
template <typename T>
T truncLowBits(double v) {
    if (!(v > -9.2e18 && v < 9.2e18)) return T(0);
    return static_cast<T>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

}  // namespace sarnel
