// The one reader of log-line text. Every number read from a receiver log goes
// through the conversions here, which give the results of the C library's
// scanf family in the "C" locale ("%d", "%i", "%u", "%o", "%x", "%lf", "%f",
// "%[^,]", "%*..." and widths), but bounded: nothing is read at or past the
// text's end, no zero terminator is needed, and no conversion measures the
// rest of the line. Decimal numbers go through std::from_chars (with a short
// path for the plain decimals that fill the logs); field steps are memchr
// scans.
//
// Three ways to use it, all with the same number rules:
//   - one conversion:  ReadDouble(p, end, value), IntOf(text), ...
//   - a chain:         Reader(p, end).d(week).ch(',').f64(seconds).count()
//   - a scanf format:  ScanText(text, "%d,%lf", &week, &seconds)
// plus the field steps the extractors walk a line with (StepPastComma,
// FieldWalker, BodyStart).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "app/extraction/digit_run.h"

namespace textread {

// ---------------------------------------------------------------------------
// One conversion. Each skips leading white space, reads the longest text the
// conversion takes from `p` on and moves `p` past it; on failure it returns
// false and leaves `p` and the value alone.

// "%lf": sign, decimal or hexadecimal digits with an optional point and
// exponent ("1e" takes the "e" as scanf does), "inf", "infinity", "nan" in
// any case.
bool ReadDouble(const char*& p, const char* end, double& value);
// "%f": the same text rounded once to single precision.
bool ReadFloat(const char*& p, const char* end, float& value);
// The integer conversions as strtol (ReadSigned) and strtoul (ReadUnsigned)
// see them: base 10 ("%d", "%u"), 0 ("%i": "0x" hexadecimal, leading 0
// octal), 8 ("%o") or 16 ("%x", optional "0x"); at most `width` characters
// (sign included) when width > 0. Out-of-range values saturate as those
// functions do.
bool ReadSigned(const char*& p, const char* end, int base, long& value, int width = 0);
bool ReadUnsigned(const char*& p, const char* end, int base, unsigned long& value, int width = 0);
// "%d" (base 10) or "%i" (base 0) into an int: the strtol value cut to 32
// bits, as the C library stores it.
inline bool ReadInt(const char*& p, const char* end, int& value, int base = 10);
// "%x" into 32 bits.
bool ReadHex(const char*& p, const char* end, unsigned& value);

namespace detail {

// The common decimal integer ("-27436", "2209"): an optional minus and 1 to
// 18 digits, which cannot overflow. False, with nothing read, for anything
// else (the general reader takes it then).
inline bool QuickDecimal(const char*& p, const char* end, long& value) {
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    std::uint64_t magnitude = 0;
    const int digits = digitrun::Accumulate(q, end, magnitude);
    if (digits == 0 || digits > 18) return false;
    value = negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
    p = q;
    return true;
}

// Whether a number at p may take QuickDecimal: "%d", and "%i" of a number
// without a leading 0 (no octal or hexadecimal prefix).
inline bool QuickDecimalFits(const char* p, const char* end, int base) {
    return p < end && (base == 10 || (base == 0 && *p != '0' && (*p != '-' || (p + 1 < end && p[1] != '0'))));
}

}  // namespace detail

// The text one "%lf" / "%f" conversion (SkipReal) or one "%d" conversion
// (SkipDecimal) consumes, passed over without its value: the same success
// and the same end as ReadDouble and ReadInt. A plain decimal ("-2887.832",
// "21066848") is stepped over by its digits; any other text is converted.
inline bool SkipReal(const char*& p, const char* end);
inline bool SkipDecimal(const char*& p, const char* end);

// Most integers of a log take the short path here, in the caller.
inline bool ReadInt(const char*& p, const char* end, int& value, int base) {
    long v = 0;
    if (!(detail::QuickDecimalFits(p, end, base) && detail::QuickDecimal(p, end, v)) &&
        !ReadSigned(p, end, base, v)) {
        return false;
    }
    value = static_cast<int>(static_cast<unsigned>(v));
    return true;
}

namespace detail {

// The end of a plain decimal at p: an optional minus, digits with an
// optional point and at least one digit, and no "e" or "x" behind it that
// would make it the start of a longer number. Null for anything else.
inline const char* PlainDecimalEnd(const char* p, const char* end, bool point) {
    const char* q = p;
    if (q < end && *q == '-') ++q;
    int digits = digitrun::Skip(q, end);
    if (point && q < end && *q == '.') {
        ++q;
        digits += digitrun::Skip(q, end);
    }
    if (digits == 0) return nullptr;
    if (q < end && ((*q | 0x20) == 'e' || (*q | 0x20) == 'x')) return nullptr;
    return q;
}

}  // namespace detail

inline bool SkipReal(const char*& p, const char* end) {
    if (const char* q = detail::PlainDecimalEnd(p, end, true)) {
        p = q;
        return true;
    }
    double value = 0;
    return ReadDouble(p, end, value);
}

inline bool SkipDecimal(const char*& p, const char* end) {
    // A "%d" never takes a point, an exponent or an "x": the digits end it.
    if (const char* q = detail::PlainDecimalEnd(p, end, false)) {
        p = q;
        return true;
    }
    int value = 0;
    return ReadInt(p, end, value, 10);
}

// "%f" of a value that is only compared with 0: whether it is above 0. A
// plain decimal of at most 19 digits is above 0 when it has no minus and a
// digit other than 0 (its smallest such value, 1e-19, stays above 0 in
// single precision); any other text is converted.
inline bool ReadFloatAboveZero(const char*& p, const char* end, bool& above) {
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    int digits = 0;
    bool nonzero = false;
    for (int part = 0; part < 2; ++part) {
        for (; q < end && static_cast<unsigned char>(*q - '0') < 10; ++q, ++digits) nonzero |= *q != '0';
        if (part == 0 && !(q < end && *q == '.')) break;
        if (part == 0) ++q;
    }
    if (digits > 0 && digits <= 19 && !(q < end && ((*q | 0x20) == 'e' || (*q | 0x20) == 'x'))) {
        above = nonzero && !negative;
        p = q;
        return true;
    }
    float value = 0;
    if (!ReadFloat(p, end, value)) return false;
    above = value > 0;
    return true;
}

// The same over a view and an index into it.
inline bool ReadDouble(std::string_view text, std::size_t& pos, double& value) {
    if (pos > text.size()) return false;
    const char* p = text.data() + pos;
    if (!ReadDouble(p, text.data() + text.size(), value)) return false;
    pos = static_cast<std::size_t>(p - text.data());
    return true;
}
inline bool ReadFloat(std::string_view text, std::size_t& pos, float& value) {
    if (pos > text.size()) return false;
    const char* p = text.data() + pos;
    if (!ReadFloat(p, text.data() + text.size(), value)) return false;
    pos = static_cast<std::size_t>(p - text.data());
    return true;
}
inline bool ReadSigned(std::string_view text, std::size_t& pos, int base, long& value, int width = 0) {
    if (pos > text.size()) return false;
    const char* p = text.data() + pos;
    if (!ReadSigned(p, text.data() + text.size(), base, value, width)) return false;
    pos = static_cast<std::size_t>(p - text.data());
    return true;
}
inline bool ReadUnsigned(std::string_view text, std::size_t& pos, int base, unsigned long& value, int width = 0) {
    if (pos > text.size()) return false;
    const char* p = text.data() + pos;
    if (!ReadUnsigned(p, text.data() + text.size(), base, value, width)) return false;
    pos = static_cast<std::size_t>(p - text.data());
    return true;
}

// The value of a whole piece of text read like atoi / atof / "%x" (0 when
// no number starts there; atof also takes the "inf" of a longer word).
int IntOf(std::string_view text);
double DoubleOf(std::string_view text);
float FloatOf(std::string_view text);  // atof, then the assignment to a float
unsigned HexOf(std::string_view text);

// ---------------------------------------------------------------------------
// Field steps.

// Moves `p` just past the next `c` before `end`; leaves it when there is none
// and returns false.
inline bool SkipPast(const char*& p, const char* end, char c) {
    if (p >= end) return false;
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    if (hit == nullptr) return false;
    p = static_cast<const char*>(hit) + 1;
    return true;
}

// Moves past `count` commas (fewer when the text runs out first).
inline void SkipFields(const char*& p, const char* end, int count) {
    for (int i = 0; i < count; ++i) {
        if (!SkipPast(p, end, ',')) return;
    }
}

inline bool StartsWith(const char* p, const char* end, std::string_view word) {
    return static_cast<std::size_t>(end - p) >= word.size() && std::string_view(p, word.size()) == word;
}

// A line is the text up to its terminating zero (LineOf) or a view of it.
inline std::string_view LineOf(const char* line) { return line == nullptr ? std::string_view() : std::string_view(line); }

// True when the line holds `name` from index `at` on.
inline bool StartsAt(std::string_view line, std::size_t at, std::string_view name) {
    return line.size() >= at + name.size() && line.compare(at, name.size(), name) == 0;
}

inline bool Contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// The index just past the next comma at or after pos; pos itself when the
// rest of the line holds no comma (such a step leaves the position where it
// is). `found` tells which.
inline std::size_t StepPastComma(std::string_view line, std::size_t pos, bool* found = nullptr) {
    if (pos < line.size()) {
        const void* hit = std::memchr(line.data() + pos, ',', line.size() - pos);
        if (hit != nullptr) {
            if (found) *found = true;
            return static_cast<std::size_t>(static_cast<const char*>(hit) - line.data()) + 1;
        }
    }
    if (found) *found = false;
    return pos;
}
inline std::size_t StepPastCommas(std::string_view line, std::size_t pos, int count) {
    for (int i = 0; i < count; ++i) pos = StepPastComma(line, pos);
    return pos;
}

// The index just past the first ";", or 0 when the line has none.
inline std::size_t BodyStart(std::string_view line) {
    const std::size_t semicolon = line.find(';');
    return semicolon == std::string_view::npos ? 0 : semicolon + 1;
}

// The header walk of the long header: five comma steps from the start,
// landing on the GPS week.
inline std::size_t HeaderWalkPosition(std::string_view line) { return StepPastCommas(line, 0, 5); }

// ---------------------------------------------------------------------------
// A chain of conversions, as one scanf format strings them together: every
// step after the first failing one does nothing, the values read before stay
// assigned, and `count()` is the number of values stored, as sscanf returns
// it (without the end-of-input case). A failing step leaves the position
// where that step began.
class Reader {
public:
    Reader(const char* p, const char* end) : p_(p), end_(end) {}
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}
    // From `pos` of the text on (an empty reader when pos is past its end).
    Reader(std::string_view text, std::size_t pos)
        : p_(text.data() + (pos <= text.size() ? pos : text.size())), end_(text.data() + text.size()), ok_(pos <= text.size()) {}

    Reader& f64(double& v) { return stored(ok_ && ReadDouble(p_, end_, v)); }             // "%lf"
    Reader& f32(float& v) { return stored(ok_ && ReadFloat(p_, end_, v)); }               // "%f"
    Reader& f32AboveZero(bool& v) { return stored(ok_ && ReadFloatAboveZero(p_, end_, v)); }  // "%f" > 0
    Reader& d(int& v) { return stored(ok_ && ReadInt(p_, end_, v, 10)); }                 // "%d"
    Reader& i(int& v) { return stored(ok_ && ReadInt(p_, end_, v, 0)); }                  // "%i"
    Reader& x(unsigned& v) { return stored(ok_ && ReadHex(p_, end_, v)); }                // "%x"
    Reader& x(std::int32_t& v) {                                                          // "%x", bits kept
        unsigned bits = 0;
        if (ok_ && ReadHex(p_, end_, bits)) {
            v = static_cast<std::int32_t>(bits);
            ++n_;
        } else {
            ok_ = false;
        }
        return *this;
    }
    // "%02d"-style: at most `width` characters (white space before them not
    // counted), sign included.
    Reader& dw(int& v, int width) {
        long value = 0;
        if (ok_ && ReadSigned(p_, end_, 10, value, width)) {
            v = static_cast<int>(static_cast<unsigned>(value));
            ++n_;
        } else {
            ok_ = false;
        }
        return *this;
    }
    // Conversions whose value is not stored ("%*lf", "%*d").
    Reader& skipF64() { if (!(ok_ && SkipReal(p_, end_))) ok_ = false; return *this; }
    Reader& skipD() { if (!(ok_ && SkipDecimal(p_, end_))) ok_ = false; return *this; }
    // "%*[^c]": at least one character other than `c`.
    Reader& skipTo(char c) {
        if (!ok_) return *this;
        const char* q = runEnd(c);
        if (q == p_) ok_ = false;
        p_ = q;
        return *this;
    }
    // "%*[^,]".
    Reader& skipField() { return skipTo(','); }
    // "%[^c]": at least one character other than `c`; the whole run is kept
    // as a view into the line.
    Reader& text(std::string_view& v, char c) {
        if (!ok_) return *this;
        const char* q = runEnd(c);
        if (q == p_) { ok_ = false; return *this; }
        v = std::string_view(p_, static_cast<std::size_t>(q - p_));
        p_ = q;
        ++n_;
        return *this;
    }
    // Passes over any digits (none is fine).
    Reader& skipDigits() {
        if (ok_) {
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        return *this;
    }
    // A literal character of the format.
    Reader& ch(char c) { if (ok_ && p_ < end_ && *p_ == c) ++p_; else ok_ = false; return *this; }
    // Just past the next `count` commas; fails (position unchanged) when
    // fewer are left.
    Reader& skipCommas(int count) {
        if (!ok_) return *this;
        const char* q = p_;
        for (int k = 0; k < count; ++k) {
            if (!SkipPast(q, end_, ',')) {
                ok_ = false;
                return *this;
            }
        }
        p_ = q;
        return *this;
    }

    int count() const { return n_; }
    bool ok() const { return ok_; }
    const char* pos() const { return p_; }
    bool atEnd() const { return p_ >= end_; }

private:
    Reader& stored(bool read) {
        if (read) ++n_;
        else ok_ = false;
        return *this;
    }
    const char* runEnd(char c) const {
        const void* hit = std::memchr(p_, c, static_cast<std::size_t>(end_ - p_));
        return hit == nullptr ? end_ : static_cast<const char*>(hit);
    }

    const char* p_;
    const char* end_;
    int n_ = 0;
    bool ok_ = true;
};

// ---------------------------------------------------------------------------
// A scanf format interpreted over a view. A read never runs past the view or
// a zero byte in it, and a text conversion never writes past its buffer (a
// longer field is consumed whole and cut to the buffer).

// Where one conversion stores its value. Built by ScanText from the
// pointers it is given; the kind must fit the conversion of the format.
struct ScanTarget {
    enum class Kind : std::uint8_t { Int, UInt, Int16, UInt16, Int8, UInt8, Long, ULong, Float, Double, Text };
    Kind kind;
    void* ptr;
    std::size_t capacity;  // bytes of a text buffer, NUL included
};

// A caller-owned text buffer for "%[...]", "%s" and "%c".
struct TextOut {
    char* data;
    std::size_t capacity;
};
template <std::size_t N>
constexpr TextOut TextOutOf(char (&buffer)[N]) { return TextOut{buffer, N}; }

struct ScanResult {
    int assigned;          // conversions stored; -1 when the text ended before any conversion
    std::size_t consumed;  // characters of the text taken
};

// Interprets the format over the text; stops at the first conversion or
// literal that does not match, like sscanf. Targets that are not reached
// keep their values.
ScanResult ScanFormat(std::string_view text, const char* format, const ScanTarget* targets,
                      std::size_t targetCount);

namespace scan_detail {
inline ScanTarget target(int* p) { return {ScanTarget::Kind::Int, p, 0}; }
inline ScanTarget target(unsigned* p) { return {ScanTarget::Kind::UInt, p, 0}; }
inline ScanTarget target(std::int16_t* p) { return {ScanTarget::Kind::Int16, p, 0}; }
inline ScanTarget target(std::uint16_t* p) { return {ScanTarget::Kind::UInt16, p, 0}; }
inline ScanTarget target(std::int8_t* p) { return {ScanTarget::Kind::Int8, p, 0}; }
inline ScanTarget target(std::uint8_t* p) { return {ScanTarget::Kind::UInt8, p, 0}; }
inline ScanTarget target(long* p) { return {ScanTarget::Kind::Long, p, 0}; }
inline ScanTarget target(unsigned long* p) { return {ScanTarget::Kind::ULong, p, 0}; }
inline ScanTarget target(float* p) { return {ScanTarget::Kind::Float, p, 0}; }
inline ScanTarget target(double* p) { return {ScanTarget::Kind::Double, p, 0}; }
inline ScanTarget target(TextOut t) { return {ScanTarget::Kind::Text, t.data, t.capacity}; }
template <std::size_t N>
ScanTarget target(char (&buffer)[N]) { return {ScanTarget::Kind::Text, buffer, N}; }
}  // namespace scan_detail

// ScanText(text, "%d,%lf", &week, &seconds) -> number of values stored.
template <class... Out>
int ScanText(std::string_view text, const char* format, Out&&... out) {
    if constexpr (sizeof...(Out) == 0) {
        return ScanFormat(text, format, nullptr, 0).assigned;
    } else {
        const ScanTarget targets[] = {scan_detail::target(out)...};
        return ScanFormat(text, format, targets, sizeof...(Out)).assigned;
    }
}

// The same, also giving how many characters were taken.
template <class... Out>
ScanResult ScanTextCounted(std::string_view text, const char* format, Out&&... out) {
    if constexpr (sizeof...(Out) == 0) {
        return ScanFormat(text, format, nullptr, 0);
    } else {
        const ScanTarget targets[] = {scan_detail::target(out)...};
        return ScanFormat(text, format, targets, sizeof...(Out));
    }
}

// ScanText over the line from pos on (nothing when pos is past its end).
template <class... Out>
int ScanAt(std::string_view line, std::size_t pos, const char* format, Out&&... out) {
    return ScanText(pos <= line.size() ? line.substr(pos) : std::string_view(), format, std::forward<Out>(out)...);
}

// Walks a body field by field: Next() moves just past the next comma. Once a
// step finds no comma the body has ended, and every later read gives 0
// instead of reading the last field again.
class FieldWalker {
public:
    FieldWalker(std::string_view line, std::size_t pos, bool active = true)
        : line_(line), pos_(pos), active_(active) {}

    void Next() {
        if (!active_) return;
        bool found = false;
        pos_ = StepPastComma(line_, pos_, &found);
        active_ = found;
    }
    bool Active() const { return active_; }
    std::size_t Position() const { return pos_; }
    std::string_view Rest() const { return active_ ? line_.substr(pos_) : std::string_view(); }

    // The field at the position read with one conversion ("%i", "%lf", ...);
    // 0 when the body has ended or the field does not read.
    template <class T>
    T Read(const char* format) {
        T value{};
        if (active_) ScanText(line_.substr(pos_), format, &value);
        return value;
    }

private:
    std::string_view line_;
    std::size_t pos_;
    bool active_;
};

}  // namespace textread
