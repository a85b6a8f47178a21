#include "app/extraction/text_reader.h"

#include <array>
#include <cassert>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#include "app/extraction/digit_run.h"

namespace textread {
namespace {

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The value of every hexadecimal digit character, -1 for other characters.
constexpr std::array<signed char, 256> kHexDigitValues = [] {
    std::array<signed char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[static_cast<std::size_t>(c)] = static_cast<signed char>(
            c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
    }
    return t;
}();
inline int hexDigit(char c) { return kHexDigitValues[static_cast<unsigned char>(c)]; }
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
constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

enum class NumberKind { None, Decimal, Hex, Inf, Nan };

// The characters one "%lf" / "%f" conversion consumes. For decimal text the
// significant digits are gathered on the way so that the common short
// numbers need no second pass.
struct NumberText {
    NumberKind kind = NumberKind::None;
    bool negative = false;
    const char* digits = nullptr;     // after the sign
    const char* stop = nullptr;       // first character not consumed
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
        // scanf gives up on a started but unfinished "infinity".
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

// strtod / strtof on a copy: hexadecimal numbers and values out of range,
// where from_chars gives no value.
template <class Real>
Real viaStrto(const char* begin, const char* end) {
    std::string copy(begin, end);
    if constexpr (std::is_same_v<Real, float>) {
        return std::strtof(copy.c_str(), nullptr);
    } else {
        return std::strtod(copy.c_str(), nullptr);
    }
}

template <class Real>
Real valueOf(const NumberText& t) {
    Real v;
    switch (t.kind) {
    case NumberKind::Inf: v = std::numeric_limits<Real>::infinity(); break;
    case NumberKind::Nan: v = std::numeric_limits<Real>::quiet_NaN(); break;
    case NumberKind::Hex: v = viaStrto<Real>(t.digits, t.numberEnd); break;
    default:
        if (std::is_same_v<Real, double> && t.exact && t.mantissa <= (std::uint64_t{1} << 53) &&
            t.exponent10 >= -22 && t.exponent10 <= 22) {
            // Both operands are exact doubles, so one correctly rounded
            // operation gives the correctly rounded value.
            double d = static_cast<double>(t.mantissa);
            if (t.exponent10 < 0) d /= kPow10[-t.exponent10];
            else d *= kPow10[t.exponent10];
            v = static_cast<Real>(d);
        } else if (t.exact && t.mantissa == 0) {
            v = 0;
        } else {
            auto r = std::from_chars(t.digits, t.numberEnd, v);
            if (r.ec != std::errc()) v = viaStrto<Real>(t.digits, t.numberEnd);
        }
    }
    return t.negative ? -v : v;
}

// A plain decimal at `p` ("-2887.832", "21066848.213"): an optional minus,
// digits with an optional point, at most 19 digits, no exponent and no "x"
// of a hexadecimal number after a lone "0". Gives the digits as one integer
// and the count of decimals; false, with nothing read, otherwise.
inline bool plainDecimal(const char*& p, const char* end, bool& negative, std::uint64_t& mantissa, int& decimals) {
    const char* q = p;
    negative = q < end && *q == '-';
    if (negative) ++q;
    mantissa = 0;
    int digits = digitrun::Accumulate(q, end, mantissa);
    decimals = 0;
    if (q < end && *q == '.') {
        ++q;
        decimals = digitrun::Accumulate(q, end, mantissa);
        digits += decimals;
    }
    if (digits == 0 || digits > 19) return false;
    if (q < end && (lower(*q) == 'e' || lower(*q) == 'x')) return false;
    p = q;
    return true;
}

// Sign, base prefix and digits of an integer conversion as scanf gathers them
// before handing them to strtol / strtoul. The magnitude saturates at the
// largest unsigned long.
struct IntegerText {
    bool negative = false;
    unsigned long magnitude = 0;
    bool overflow = false;
};

bool readIntegerText(const char*& p, const char* end, int base, int width, IntegerText& out) {
    const char* q = p;
    while (q < end && isSpace(*q)) ++q;
    const char* const limit = (width > 0 && end - q > width) ? q + width : end;
    IntegerText value;
    if (q < limit && (*q == '+' || *q == '-')) {
        value.negative = *q == '-';
        ++q;
    }
    bool sawDigit = false;
    if (q < limit && *q == '0') {
        // "0x" opens hexadecimal digits for %x and %i; a lone 0 before other
        // digits makes %i octal.
        if ((base == 16 || base == 0) && q + 1 < limit && lower(q[1]) == 'x') {
            sawDigit = true;  // the 0 itself is a number when no digit follows
            q += 2;
            base = 16;
        } else if (base == 0) {
            base = 8;
        }
    }
    if (base == 0) base = 10;
    // Below this bound another digit of any base up to 16 cannot overflow.
    constexpr unsigned long kSafe = ULONG_MAX / 16 - 16;
    const unsigned long b = static_cast<unsigned long>(base);
    while (q < limit) {
        const int d = hexDigit(*q);
        if (d < 0 || d >= base) break;
        sawDigit = true;
        const unsigned long digit = static_cast<unsigned long>(d);
        if (value.magnitude < kSafe) {
            value.magnitude = value.magnitude * b + digit;
        } else if (!value.overflow) {
            if (value.magnitude > (ULONG_MAX - digit) / b) {
                value.overflow = true;
            } else {
                value.magnitude = value.magnitude * b + digit;
            }
        }
        ++q;
    }
    if (!sawDigit) return false;
    p = q;
    out = value;
    return true;
}

long toSigned(const IntegerText& v) {
    // strtol: saturate at LONG_MIN / LONG_MAX.
    if (v.negative) {
        if (v.overflow || v.magnitude > static_cast<unsigned long>(LONG_MAX) + 1UL) return LONG_MIN;
        return static_cast<long>(0UL - v.magnitude);
    }
    if (v.overflow || v.magnitude > static_cast<unsigned long>(LONG_MAX)) return LONG_MAX;
    return static_cast<long>(v.magnitude);
}

unsigned long toUnsigned(const IntegerText& v) {
    // strtoul: saturate at ULONG_MAX, then negate for a minus sign.
    if (v.overflow) return ULONG_MAX;
    return v.negative ? 0UL - v.magnitude : v.magnitude;
}

}  // namespace

bool ReadDouble(const char*& p, const char* end, double& value) {
    {
        const char* q = p;
        bool negative;
        std::uint64_t mantissa;
        int decimals;
        if (plainDecimal(q, end, negative, mantissa, decimals) && mantissa <= (std::uint64_t{1} << 53) &&
            decimals <= 22) {
            // Digits and power of ten are exact doubles: one correctly
            // rounded division gives the value strtod gives.
            double v = static_cast<double>(mantissa);
            if (decimals > 0) v /= kPow10[decimals];
            value = negative ? -v : v;
            p = q;
            return true;
        }
    }
    const NumberText t = scanNumber(p, end);
    if (t.kind == NumberKind::None) return false;
    value = valueOf<double>(t);
    p = t.stop;
    return true;
}

bool ReadFloat(const char*& p, const char* end, float& value) {
    {
        const char* q = p;
        bool negative;
        std::uint64_t mantissa;
        int decimals;
        if (plainDecimal(q, end, negative, mantissa, decimals) && mantissa <= (std::uint64_t{1} << 24) &&
            decimals <= 10) {
            // The same in single precision.
            float v = static_cast<float>(mantissa);
            if (decimals > 0) v /= kPow10f[decimals];
            value = negative ? -v : v;
            p = q;
            return true;
        }
    }
    const NumberText t = scanNumber(p, end);
    if (t.kind == NumberKind::None) return false;
    value = valueOf<float>(t);
    p = t.stop;
    return true;
}

bool ReadSigned(const char*& p, const char* end, int base, long& value, int width) {
    // "%d", and "%i" of a number without a leading 0 (no octal or
    // hexadecimal prefix), without a width: the short path.
    if (width == 0 && detail::QuickDecimalFits(p, end, base) && detail::QuickDecimal(p, end, value)) return true;
    IntegerText v;
    if (!readIntegerText(p, end, base, width, v)) return false;
    value = toSigned(v);
    return true;
}

bool ReadUnsigned(const char*& p, const char* end, int base, unsigned long& value, int width) {
    IntegerText v;
    if (!readIntegerText(p, end, base, width, v)) return false;
    value = toUnsigned(v);
    return true;
}

bool ReadHex(const char*& p, const char* end, unsigned& value) {
    // The short path of plain hexadecimal digits (a status word "00000077"):
    // no white space, sign or "0x" before them and at most 15 of them, which
    // cannot overflow.
    if (!(end - p >= 2 && p[0] == '0' && lower(p[1]) == 'x')) {
        const char* q = p;
        std::uint64_t v = 0;
        int digits = 0;
        for (int d; digits < 16 && q < end && (d = hexDigit(*q)) >= 0; ++q, ++digits) {
            v = v * 16 + static_cast<std::uint64_t>(d);
        }
        if (digits > 0 && digits < 16) {
            value = static_cast<unsigned>(v);
            p = q;
            return true;
        }
    }
    unsigned long v = 0;
    if (!ReadUnsigned(p, end, 16, v)) return false;
    value = static_cast<unsigned>(v);
    return true;
}

int IntOf(std::string_view text) {
    const char* p = text.data();
    int v = 0;
    return ReadInt(p, p + text.size(), v, 10) ? v : 0;
}

double DoubleOf(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    double v = 0.0;
    if (ReadDouble(p, end, v)) return v;
    // strtod also takes the "inf" of a longer word and the "0" of a "0x"
    // without digits, which "%lf" refuses.
    while (p < end && isSpace(*p)) ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (matchWordNoCase(p, end, "inf")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (p < end && *p == '0') return negative ? -0.0 : 0.0;
    return 0.0;
}

float FloatOf(std::string_view text) {
    const double v = DoubleOf(text);
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        // Rounding to nearest carries values beyond the largest float to infinity.
        const float big = std::numeric_limits<float>::max();
        const double halfUlpPast = static_cast<double>(big) + std::ldexp(1.0, 103);
        if (std::fabs(v) >= halfUlpPast) {
            return v < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        }
        return v < 0 ? -big : big;
    }
    return static_cast<float>(v);
}

unsigned HexOf(std::string_view text) {
    const char* p = text.data();
    unsigned v = 0;
    return ReadHex(p, p + text.size(), v) ? v : 0;
}

namespace {

// The text of a format read ends at its view's end or at a NUL, whichever
// comes first.
inline bool hasChar(std::string_view text, std::size_t pos) { return pos < text.size() && text[pos] != '\0'; }

inline void skipSpace(std::string_view text, std::size_t& pos) {
    while (hasChar(text, pos) && isSpace(text[pos])) ++pos;
}

void storeInteger(const ScanTarget& t, unsigned long bits) {
    // The value of strtol or strtoul, cut to the target's width as the C
    // library does.
    switch (t.kind) {
        case ScanTarget::Kind::Int: *static_cast<int*>(t.ptr) = static_cast<int>(static_cast<unsigned>(bits)); break;
        case ScanTarget::Kind::UInt: *static_cast<unsigned*>(t.ptr) = static_cast<unsigned>(bits); break;
        case ScanTarget::Kind::Int16:
            *static_cast<std::int16_t*>(t.ptr) = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
            break;
        case ScanTarget::Kind::UInt16: *static_cast<std::uint16_t*>(t.ptr) = static_cast<std::uint16_t>(bits); break;
        case ScanTarget::Kind::Int8:
            *static_cast<std::int8_t*>(t.ptr) = static_cast<std::int8_t>(static_cast<std::uint8_t>(bits));
            break;
        case ScanTarget::Kind::UInt8: *static_cast<std::uint8_t*>(t.ptr) = static_cast<std::uint8_t>(bits); break;
        case ScanTarget::Kind::Long: *static_cast<long*>(t.ptr) = static_cast<long>(bits); break;
        case ScanTarget::Kind::ULong: *static_cast<unsigned long*>(t.ptr) = bits; break;
        default: assert(!"integer conversion into a non-integer target"); break;
    }
}

}  // namespace

ScanResult ScanFormat(std::string_view text, const char* format, const ScanTarget* targets,
                      std::size_t targetCount) {
    // Numbers stop at a NUL on their own (it is no digit, sign or blank);
    // the text conversions and literals check for it.
    const char* const textEnd = text.data() + text.size();
    std::size_t pos = 0;
    std::size_t next = 0;  // next target
    int assigned = 0;
    auto inputFailure = [&]() { return ScanResult{assigned > 0 ? assigned : -1, pos}; };
    auto matchFailure = [&]() { return ScanResult{assigned, pos}; };

    for (const char* f = format; *f != '\0';) {
        if (isSpace(*f)) {
            while (isSpace(*f)) ++f;
            skipSpace(text, pos);
            continue;
        }
        if (*f != '%') {
            if (!hasChar(text, pos)) return inputFailure();
            if (text[pos] != *f) return matchFailure();
            ++pos;
            ++f;
            continue;
        }
        ++f;  // past '%'
        bool suppress = false;
        if (*f == '*') {
            suppress = true;
            ++f;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        while (*f == 'l' || *f == 'h' || *f == 'L' || *f == 'z' || *f == 'j' || *f == 't') ++f;  // sizes come from the target
        const char conversion = *f;
        if (conversion == '\0') break;
        ++f;

        const ScanTarget* target = nullptr;
        if (!suppress && conversion != '%') {
            assert(next < targetCount && "more conversions than targets");
            if (next >= targetCount) return matchFailure();
            target = &targets[next];
        }

        switch (conversion) {
            case '%':
                skipSpace(text, pos);
                if (!hasChar(text, pos)) return inputFailure();
                if (text[pos] != '%') return matchFailure();
                ++pos;
                continue;
            case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
                skipSpace(text, pos);
                if (!hasChar(text, pos)) return inputFailure();
                const int base = conversion == 'i' ? 0 : (conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10);
                const char* p = text.data() + pos;
                unsigned long bits = 0;
                if (conversion == 'd' || conversion == 'i') {
                    long value = 0;
                    if (!ReadSigned(p, textEnd, base, value, width)) return matchFailure();
                    bits = static_cast<unsigned long>(value);
                } else if (!ReadUnsigned(p, textEnd, base, bits, width)) {
                    return matchFailure();
                }
                pos = static_cast<std::size_t>(p - text.data());
                if (target) {
                    storeInteger(*target, bits);
                    ++next;
                    ++assigned;
                }
                continue;
            }
            case 'f': case 'e': case 'g': case 'E': case 'G': case 'a': {
                skipSpace(text, pos);
                if (!hasChar(text, pos)) return inputFailure();
                const char* p = text.data() + pos;
                bool ok;
                if (target && target->kind == ScanTarget::Kind::Float) {
                    float value = 0;
                    ok = ReadFloat(p, textEnd, value);
                    if (ok) *static_cast<float*>(target->ptr) = value;
                } else {
                    assert(!target || target->kind == ScanTarget::Kind::Double);
                    double value = 0;
                    ok = ReadDouble(p, textEnd, value);
                    if (ok && target) *static_cast<double*>(target->ptr) = value;
                }
                if (!ok) return matchFailure();
                pos = static_cast<std::size_t>(p - text.data());
                if (target) {
                    ++next;
                    ++assigned;
                }
                continue;
            }
            case 's': case 'c': case '[': {
                // Character set of "%[...]": "^" negates, a leading "]" is a member.
                bool negate = false;
                const char* setBegin = nullptr;
                const char* setEnd = nullptr;
                if (conversion == '[') {
                    if (*f == '^') {
                        negate = true;
                        ++f;
                    }
                    setBegin = f;
                    if (*f == ']') ++f;
                    while (*f != '\0' && *f != ']') ++f;
                    setEnd = f;
                    if (*f == ']') ++f;
                } else if (conversion == 's') {
                    skipSpace(text, pos);
                }
                if (!hasChar(text, pos)) return inputFailure();
                const std::size_t maxTake = width > 0 ? static_cast<std::size_t>(width)
                                                      : (conversion == 'c' ? 1 : static_cast<std::size_t>(-1));
                const std::size_t start = pos;
                if (conversion == '[' && negate && setEnd - setBegin == 1 && width == 0) {
                    // "%[^c]", the common field: one scan for `c` or a NUL.
                    const char stopAt = *setBegin;
                    while (hasChar(text, pos) && text[pos] != stopAt) ++pos;
                } else {
                    while (pos - start < maxTake && hasChar(text, pos)) {
                        const char c = text[pos];
                        bool member;
                        if (conversion == 's') {
                            member = !isSpace(c);
                        } else if (conversion == 'c') {
                            member = true;
                        } else {
                            const bool inSet = std::memchr(setBegin, c, static_cast<std::size_t>(setEnd - setBegin)) != nullptr;
                            member = negate ? !inSet : inSet;
                        }
                        if (!member) break;
                        ++pos;
                    }
                }
                const std::size_t taken = pos - start;
                if (taken == 0) return matchFailure();
                if (conversion == 'c' && taken < maxTake) return inputFailure();
                if (target) {
                    assert(target->kind == ScanTarget::Kind::Text);
                    char* out = static_cast<char*>(target->ptr);
                    if (target->capacity > 0) {
                        // A field longer than the buffer is consumed whole
                        // and kept cut to the buffer.
                        const std::size_t room = conversion == 'c' ? target->capacity : target->capacity - 1;
                        const std::size_t kept = taken < room ? taken : room;
                        std::memcpy(out, text.data() + start, kept);
                        if (conversion != 'c') out[kept] = '\0';
                    }
                    ++next;
                    ++assigned;
                }
                continue;
            }
            case 'n':
                if (target) {
                    storeInteger(*target, static_cast<unsigned long>(pos));
                    ++next;
                }
                continue;
            default:
                assert(!"conversion not supported");
                return matchFailure();
        }
    }
    return ScanResult{assigned, pos};
}

}  // namespace textread
