// Formatted reads over one bounded piece of a log line, with the results that
// the C library's sscanf gives for the conversions the solution tables use
// ("%lf", "%f", "%d", "%i", "%x", "%[^,]", "%*[^,]" and literal characters),
// but without a terminating zero and without scanning the rest of the line per
// field. Nothing here reads at or past `end`.
#pragma once

#include <cstdint>
#include <string_view>

namespace textscan {

// "%lf": leading white space, sign, decimal or hexadecimal digits with an
// optional point and exponent, "inf", "infinity", "nan" in any case. On
// success `p` moves past the characters sscanf consumes.
bool readDouble(const char*& p, const char* end, double& value);
// "%f": the same text rounded once to single precision.
bool readFloat(const char*& p, const char* end, float& value);
// "%d" (base 10), "%i" (base 0: "0x" hexadecimal, leading 0 octal) and "%x"
// (base 16, optional "0x"). Values wrap to 32 bits as the C library stores them.
bool readInt(const char*& p, const char* end, int& value, int base);
bool readHex(const char*& p, const char* end, unsigned& value);

// Value of a whole piece of text read like atoi / atof / "%x" (0 when no
// number starts there).
int intOf(std::string_view text);
double doubleOf(std::string_view text);
float floatOf(std::string_view text);
unsigned hexOf(std::string_view text);

// Moves `p` just past the next `c` before `end`; leaves it when there is none
// and returns false.
inline bool skipPast(const char*& p, const char* end, char c) {
    for (const char* q = p; q < end; ++q) {
        if (*q == c) {
            p = q + 1;
            return true;
        }
    }
    return false;
}

// Moves past `count` commas (fewer when the text runs out first).
inline void skipFields(const char*& p, const char* end, int count) {
    for (int i = 0; i < count; ++i) {
        if (!skipPast(p, end, ',')) return;
    }
}

inline bool startsWith(const char* p, const char* end, std::string_view word) {
    return static_cast<std::size_t>(end - p) >= word.size() &&
           std::string_view(p, word.size()) == word;
}

// One sscanf format, step by step: every step after the first failing one
// does nothing, and `count()` is the number of values stored, as sscanf
// returns it (without the end-of-input case).
class Seq {
public:
    Seq(const char* p, const char* end) : p_(p), end_(end) {}

    Seq& f64(double& v) { if (ok_ && readDouble(p_, end_, v)) ++n_; else ok_ = false; return *this; }
    Seq& f32(float& v) { if (ok_ && readFloat(p_, end_, v)) ++n_; else ok_ = false; return *this; }
    Seq& d(int& v) { if (ok_ && readInt(p_, end_, v, 10)) ++n_; else ok_ = false; return *this; }
    Seq& i(int& v) { if (ok_ && readInt(p_, end_, v, 0)) ++n_; else ok_ = false; return *this; }
    Seq& x(unsigned& v) { if (ok_ && readHex(p_, end_, v)) ++n_; else ok_ = false; return *this; }
    // Conversions whose value is not stored ("%*lf", "%*d").
    Seq& skipF64() { double v; if (!(ok_ && readDouble(p_, end_, v))) ok_ = false; return *this; }
    Seq& skipD() { int v; if (!(ok_ && readInt(p_, end_, v, 10))) ok_ = false; return *this; }
    // "%*[^c]": at least one character other than `c`.
    Seq& skipTo(char c) {
        if (!ok_) return *this;
        const char* q = p_;
        while (q < end_ && *q != c) ++q;
        if (q == p_) ok_ = false;
        p_ = q;
        return *this;
    }
    // "%[^c]": at least one character other than `c`; the whole run is kept
    // as a view into the line.
    Seq& text(std::string_view& v, char c) {
        if (!ok_) return *this;
        const char* q = p_;
        while (q < end_ && *q != c) ++q;
        if (q == p_) { ok_ = false; return *this; }
        v = std::string_view(p_, static_cast<std::size_t>(q - p_));
        p_ = q;
        ++n_;
        return *this;
    }
    // Passes over any digits (none is fine).
    Seq& skipDigits() {
        if (ok_) {
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        return *this;
    }
    // A literal character of the format.
    Seq& ch(char c) { if (ok_ && p_ < end_ && *p_ == c) ++p_; else ok_ = false; return *this; }
    // "%02d"-style: at most `width` characters (white space before them not
    // counted), sign included.
    Seq& dw(int& v, int width);

    int count() const { return n_; }
    bool ok() const { return ok_; }
    const char* pos() const { return p_; }

private:
    const char* p_;
    const char* end_;
    int n_ = 0;
    bool ok_ = true;
};

}  // namespace textscan
