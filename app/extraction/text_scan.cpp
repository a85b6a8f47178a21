#include "app/extraction/text_scan.h"

#include "app/extraction/digit_run.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace textscan {
namespace {

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
inline char lower(char c) { return static_cast<char>(c | 0x20); }

bool matchWordNoCase(const char* p, const char* end, const char* word) {
    for (; *word; ++word, ++p) {
        if (p >= end || lower(*p) != *word) return false;
    }
    return true;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

enum class NumberKind { None, Decimal, Hex, Inf, Nan };

// The characters one "%lf" / "%f" conversion consumes. For decimal text the
// significant digits are gathered on the way so that the common short
// numbers need no second pass.
struct NumberText {
    NumberKind kind = NumberKind::None;
    bool negative = false;
    const char* digits = nullptr;  // after the sign
    const char* stop = nullptr;    // first character not consumed
    const char* numberEnd = nullptr;  // end of the part a converter reads
    std::uint64_t mantissa = 0;
    int exponent10 = 0;
    bool exact = false;  // mantissa and exponent10 hold the value exactly
};

NumberText scanNumber(const char* p, const char* end) {
    NumberText t;
    const char* q = p;
    while (q < end && isSpace(*q)) ++q;
    if (q < end && (*q == '+' || *q == '-')) {
        t.negative = *q == '-';
        ++q;
    }
    t.digits = q;
    if (q >= end) return t;

    if (lower(*q) == 'i') {
        if (!matchWordNoCase(q, end, "inf")) return t;
        q += 3;
        if (q < end && lower(*q) == 'i') {
            if (!matchWordNoCase(q, end, "inity")) return t;
            q += 5;
        }
        t.kind = NumberKind::Inf;
        t.stop = t.numberEnd = q;
        return t;
    }
    if (lower(*q) == 'n') {
        if (!matchWordNoCase(q, end, "nan")) return t;
        t.kind = NumberKind::Nan;
        t.stop = t.numberEnd = q + 3;
        return t;
    }
    if (*q == '0' && q + 1 < end && lower(q[1]) == 'x') {
        const char* r = q + 2;
        bool any = false;
        bool point = false;
        while (r < end && hexDigit(*r) >= 0) { ++r; any = true; }
        if (r < end && *r == '.') {
            point = true;
            ++r;
            while (r < end && hexDigit(*r) >= 0) { ++r; any = true; }
        }
        if (!any && !point) return t;
        if (any && r < end && lower(*r) == 'p') {
            ++r;
            if (r < end && (*r == '+' || *r == '-')) ++r;
            while (r < end && isDigit(*r)) ++r;
        }
        t.kind = NumberKind::Hex;
        t.stop = t.numberEnd = r;
        return t;
    }

    std::uint64_t mantissa = 0;
    int significant = 0;
    int scale = 0;  // power of ten to apply to the gathered digits
    bool any = false;
    bool overflow = false;
    while (q < end && isDigit(*q)) {
        any = true;
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
            if (mantissa != 0) ++significant;
        } else {
            overflow = true;
            ++scale;
        }
        ++q;
    }
    if (q < end && *q == '.') {
        const char* r = q + 1;
        bool fraction = false;
        while (r < end && isDigit(*r)) {
            fraction = true;
            if (significant < 19) {
                mantissa = mantissa * 10 + static_cast<unsigned>(*r - '0');
                if (mantissa != 0) ++significant;
                --scale;
            } else {
                overflow = true;
            }
            ++r;
        }
        if (!any && !fraction) return t;  // a lone point
        any = true;
        q = r;
    }
    if (!any) return t;
    t.numberEnd = q;
    if (q < end && lower(*q) == 'e') {
        // The C library consumes the "e" and its sign even when no digit
        // follows; the value is then that of the digits before it.
        const char* r = q + 1;
        bool expNegative = false;
        if (r < end && (*r == '+' || *r == '-')) {
            expNegative = *r == '-';
            ++r;
        }
        int exp = 0;
        bool expDigits = false;
        while (r < end && isDigit(*r)) {
            expDigits = true;
            if (exp < 100000) exp = exp * 10 + (*r - '0');
            ++r;
        }
        if (expDigits) {
            scale += expNegative ? -exp : exp;
            t.numberEnd = r;
        }
        q = r;
    }
    t.kind = NumberKind::Decimal;
    t.stop = q;
    t.mantissa = mantissa;
    t.exponent10 = scale;
    t.exact = !overflow;
    return t;
}

double slowDouble(const char* begin, const char* end) {
    std::string copy(begin, end);
    return std::strtod(copy.c_str(), nullptr);
}

float slowFloat(const char* begin, const char* end) {
    std::string copy(begin, end);
    return std::strtof(copy.c_str(), nullptr);
}

double toDouble(const NumberText& t) {
    double v;
    switch (t.kind) {
    case NumberKind::Inf: v = std::numeric_limits<double>::infinity(); break;
    case NumberKind::Nan: v = std::numeric_limits<double>::quiet_NaN(); break;
    case NumberKind::Hex: v = slowDouble(t.digits, t.numberEnd); break;
    default:
        if (t.exact && t.mantissa <= (std::uint64_t{1} << 53) && t.exponent10 >= -22 &&
            t.exponent10 <= 22) {
            // Both operands are exact doubles, so one correctly rounded
            // operation gives the correctly rounded value.
            v = static_cast<double>(t.mantissa);
            if (t.exponent10 < 0) v /= kPow10[-t.exponent10];
            else v *= kPow10[t.exponent10];
        } else if (t.exact && t.mantissa == 0) {
            v = 0.0;
        } else {
            auto r = std::from_chars(t.digits, t.numberEnd, v);
            if (r.ec != std::errc()) v = slowDouble(t.digits, t.numberEnd);
        }
    }
    return t.negative ? -v : v;
}

// The common decimal integer ("-27436", "2209"): an optional minus and at
// most 18 digits, which cannot overflow. False, with nothing read, for
// anything else (the general reader takes it then).
inline bool quickDecimalInt(const char*& p, const char* end, std::uint64_t& bits) {
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    std::uint64_t value = 0;
    const int digits = digitrun::Accumulate(q, end, value);
    if (digits == 0 || digits > 18) return false;
    bits = negative ? ~value + 1 : value;
    p = q;
    return true;
}

bool readIntText(const char*& p, const char* end, int base, bool isUnsigned,
                 std::uint64_t& bits) {
    // "%d", and "%i" of a number without a leading 0 (no octal or hexadecimal
    // prefix), read as the C library reads them.
    if (!isUnsigned && (base == 10 || (base == 0 && p < end && *p != '0' && (*p != '-' || (p + 1 < end && p[1] != '0')))) &&
        quickDecimalInt(p, end, bits)) {
        return true;
    }
    const char* q = p;
    while (q < end && isSpace(*q)) ++q;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    bool prefixed = false;
    if ((base == 0 || base == 16) && q + 1 < end && q[0] == '0' && lower(q[1]) == 'x') {
        q += 2;
        base = 16;
        prefixed = true;
    } else if (base == 0) {
        base = (q < end && *q == '0') ? 8 : 10;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    bool any = false;
    while (q < end) {
        int digit = hexDigit(*q);
        if (digit < 0 || digit >= base) break;
        any = true;
        std::uint64_t next;
        if (__builtin_mul_overflow(value, static_cast<std::uint64_t>(base), &next) ||
            __builtin_add_overflow(next, static_cast<std::uint64_t>(digit), &next)) {
            overflow = true;
        } else {
            value = next;
        }
        ++q;
    }
    if (!any && !prefixed) return false;
    p = q;
    if (isUnsigned) {
        // strtoul: an overflow gives the largest value; a minus sign negates
        // modulo 2^64.
        if (overflow) value = std::numeric_limits<std::uint64_t>::max();
        else if (negative) value = ~value + 1;
        bits = value;
        return true;
    }
    // strtol: out-of-range values are clamped to the range of long.
    constexpr std::uint64_t kLongMax = static_cast<std::uint64_t>(std::numeric_limits<long>::max());
    if (!negative) {
        bits = (overflow || value > kLongMax) ? kLongMax : value;
    } else {
        bits = (overflow || value > kLongMax + 1) ? kLongMax + 1 : ~value + 1;
    }
    return true;
}

}  // namespace

namespace {

// The common decimal ("-121.43876543210", "345600.100"): an optional minus,
// digits with an optional point, at most 19 digits in all, no exponent,
// mantissa within 2^53 and at most 22 decimals. The value is then one
// correctly rounded division, the same the general reader computes. False,
// with nothing read, for anything else.
inline bool quickDecimalDouble(const char*& p, const char* end, double& value) {
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    std::uint64_t mantissa = 0;
    int digits = digitrun::Accumulate(q, end, mantissa);
    int decimals = 0;
    if (q < end && *q == '.') {
        ++q;
        decimals = digitrun::Accumulate(q, end, mantissa);
        digits += decimals;
    }
    if (digits == 0 || digits > 19 || decimals > 22 || mantissa > (std::uint64_t{1} << 53)) return false;
    // An exponent, or the "x" of a hexadecimal number after a lone "0".
    if (q < end && (lower(*q) == 'e' || lower(*q) == 'x')) return false;
    double v = static_cast<double>(mantissa);
    if (decimals > 0) v /= kPow10[decimals];
    value = negative ? -v : v;
    p = q;
    return true;
}

}  // namespace

bool readDouble(const char*& p, const char* end, double& value) {
    if (quickDecimalDouble(p, end, value)) return true;
    NumberText t = scanNumber(p, end);
    if (t.kind == NumberKind::None) return false;
    value = toDouble(t);
    p = t.stop;
    return true;
}

bool readFloat(const char*& p, const char* end, float& value) {
    NumberText t = scanNumber(p, end);
    if (t.kind == NumberKind::None) return false;
    float v;
    switch (t.kind) {
    case NumberKind::Inf: v = std::numeric_limits<float>::infinity(); break;
    case NumberKind::Nan: v = std::numeric_limits<float>::quiet_NaN(); break;
    case NumberKind::Hex: v = slowFloat(t.digits, t.numberEnd); break;
    default: {
        auto r = std::from_chars(t.digits, t.numberEnd, v);
        if (r.ec != std::errc()) v = slowFloat(t.digits, t.numberEnd);
    }
    }
    value = t.negative ? -v : v;
    p = t.stop;
    return true;
}

bool readInt(const char*& p, const char* end, int& value, int base) {
    std::uint64_t bits;
    if (!readIntText(p, end, base, false, bits)) return false;
    value = static_cast<int>(static_cast<std::uint32_t>(bits));
    return true;
}

bool readHex(const char*& p, const char* end, unsigned& value) {
    std::uint64_t bits;
    if (!readIntText(p, end, 16, true, bits)) return false;
    value = static_cast<std::uint32_t>(bits);
    return true;
}

int intOf(std::string_view text) {
    const char* p = text.data();
    int v = 0;
    return readInt(p, p + text.size(), v, 10) ? v : 0;
}

double doubleOf(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    double v = 0.0;
    if (readDouble(p, end, v)) return v;
    // strtod also takes the "inf" of a longer word that "%lf" refuses.
    while (p < end && isSpace(*p)) ++p;
    bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (matchWordNoCase(p, end, "inf")) {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    return 0.0;
}

float floatOf(std::string_view text) {
    // atof, then the assignment to a float.
    double v = doubleOf(text);
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        // Rounding to nearest carries values beyond the largest float to infinity.
        float big = std::numeric_limits<float>::max();
        double halfUlpPast = static_cast<double>(big) + std::ldexp(1.0, 103);
        if (std::fabs(v) >= halfUlpPast) return v < 0 ? -std::numeric_limits<float>::infinity()
                                                       : std::numeric_limits<float>::infinity();
        return v < 0 ? -big : big;
    }
    return static_cast<float>(v);
}

unsigned hexOf(std::string_view text) {
    const char* p = text.data();
    unsigned v = 0;
    return readHex(p, p + text.size(), v) ? v : 0;
}

Seq& Seq::dw(int& v, int width) {
    if (!ok_) return *this;
    const char* q = p_;
    while (q < end_ && isSpace(*q)) ++q;
    const char* limit = (end_ - q > width) ? q + width : end_;
    bool negative = false;
    if (q < limit && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    int value = 0;
    bool any = false;
    while (q < limit && isDigit(*q)) {
        value = value * 10 + (*q - '0');
        any = true;
        ++q;
    }
    if (!any) {
        ok_ = false;
        return *this;
    }
    v = negative ? -value : value;
    p_ = q;
    ++n_;
    return *this;
}

}  // namespace textscan
