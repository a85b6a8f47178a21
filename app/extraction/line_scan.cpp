/*
 * Reads numbers, text fields and comma positions from a bounded line by the rules of scanf.
 * ScanFormat walks the format and a text position side by side, sends integers through
 * readIntegerText and storeInteger and reals through readReal, and writes to the typed targets in
 * the order of the conversions. ReadSigned, ReadUnsigned, ReadDouble and ReadFloat reach the same
 * readers without a format. The position belongs to the caller or to one ScanFormat call, so calls
 * share no state. The comma steps at the end work on the view alone and convert nothing.
 */
#include "app/extraction/line_scan.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <climits>
#include <limits>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#include "app/extraction/digit_run.h"

namespace linescan {
namespace {

// The text ends at its view's end or at a NUL, whichever comes first.
inline bool hasChar(std::string_view text, std::size_t pos) {
    return pos < text.size() && text[pos] != '\0';
}

// The six characters isspace accepts in the "C" locale, fixed here so that the program's locale
// cannot change how a line reads.
inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// 99 lies above every base in use, so the caller's single test "d >= base" rejects both foreign
// characters and digits too large for the base.
inline int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

inline void skipSpace(std::string_view text, std::size_t& pos) {
    while (hasChar(text, pos) && isSpace(text[pos])) ++pos;
}

// Reads sign, base prefix and digits as scanf does before handing them to
// strtol/strtoul. The magnitude saturates at the largest unsigned long.
struct IntegerText {
    bool negative = false;
    unsigned long magnitude = 0;
    // Once set, magnitude holds only the leading digits that still fitted, so toSigned and
    // toUnsigned look at this flag first.
    bool overflow = false;
};

// Base 0 means "detect from the prefix", width 0 means "no limit". out is written only on success,
// so a failed read leaves the caller's value as it was.
bool readIntegerText(std::string_view text, std::size_t& pos, int base, int width, IntegerText& out) {
    skipSpace(text, pos);
    if (base == 10 && width == 0) {
        // The common case, in one tight loop.
        std::size_t p = pos;
        IntegerText value;
        if (hasChar(text, p) && (text[p] == '+' || text[p] == '-')) {
            value.negative = text[p] == '-';
            ++p;
        }
        const std::size_t digitsStart = p;
        constexpr unsigned long kSafe = ULONG_MAX / 10 - 10;
        // No NUL test is needed here, since a NUL is not a digit and ends the loop by itself.
        while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
            const unsigned long digit = static_cast<unsigned long>(text[p] - '0');
            if (value.magnitude < kSafe) {
                value.magnitude = value.magnitude * 10 + digit;
            } else if (!value.overflow) {
                // Tests before multiplying, since the product would wrap unnoticed. With a 32-bit
                // long, 429496729 followed by 5 gives 4294967295 and fits; followed by 6 the bound
                // drops to 429496728 and overflow is set.
                if (value.magnitude > (ULONG_MAX - digit) / 10) {
                    value.overflow = true;
                } else {
                    value.magnitude = value.magnitude * 10 + digit;
                }
            }
            // Digits after an overflow are still consumed, so the position lands behind the whole
            // number and a following literal can match.
            ++p;
        }
        // A sign without a digit is no number.
        if (p == digitsStart) return false;
        pos = p;
        out = value;
        return true;
    }
    std::size_t p = pos;
    // The width counts the sign and a "0x" prefix but not the blanks skipped above: width 3 on
    // "-1234" reads -12 and stops before the 3.
    std::size_t limit = width > 0 ? p + static_cast<std::size_t>(width) : static_cast<std::size_t>(-1);
    auto more = [&](std::size_t at) { return at < limit && hasChar(text, at); };
    IntegerText value;
    if (more(p) && (text[p] == '+' || text[p] == '-')) {
        value.negative = text[p] == '-';
        ++p;
    }
    bool sawDigit = false;
    if (more(p) && text[p] == '0') {
        // "0x" opens hexadecimal digits for %x and %i; a lone 0 before other
        // digits makes %i octal.
        if ((base == 16 || base == 0) && more(p + 1) && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
            sawDigit = true;  // the 0 itself is a number when no digit follows
            p += 2;
            base = 16;
        } else if (base == 0) {
            // The 0 is not consumed here; the digit loop reads it as the first octal digit. So
            // "017" gives 15, and "08" gives 0 and stops before the 8.
            base = 8;
        }
    }
    if (base == 0) base = 10;
    // Below this bound another digit of any base up to 16 cannot overflow.
    constexpr unsigned long kSafe = ULONG_MAX / 16 - 16;
    const unsigned long b = static_cast<unsigned long>(base);
    while (more(p)) {
        const int d = digitValue(text[p]);
        if (d >= base) break;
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
        ++p;
    }
    // True as well for a bare "0x", which reads as 0 with both characters taken.
    if (!sawDigit) return false;
    pos = p;
    out = value;
    return true;
}

long toSigned(const IntegerText& v) {
    // strtol: saturate at LONG_MIN / LONG_MAX.
    if (v.negative) {
        // The negative side reaches one further than the positive: a magnitude of LONG_MAX + 1 is
        // LONG_MIN itself and is not yet an overflow.
        if (v.overflow || v.magnitude > static_cast<unsigned long>(LONG_MAX) + 1UL) return LONG_MIN;
        // Negated as unsigned, because negating a long would overflow for LONG_MIN.
        return static_cast<long>(0UL - v.magnitude);
    }
    if (v.overflow || v.magnitude > static_cast<unsigned long>(LONG_MAX)) return LONG_MAX;
    return static_cast<long>(v.magnitude);
}

// A minus sign is accepted and wraps, so "-1" gives ULONG_MAX. An overflow wins over the sign.
unsigned long toUnsigned(const IntegerText& v) {
    // strtoul: saturate at ULONG_MAX, then negate for a minus sign.
    if (v.overflow) return ULONG_MAX;
    return v.negative ? 0UL - v.magnitude : v.magnitude;
}

// Deliberately wider than any one number form: letters cover exponents, hexadecimal digits and the
// words, the rest signs and "nan(...)". Commas, semicolons and blanks are outside it, so a run
// cannot cross into the next field.
inline bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
}

// Fallback for numbers out of range, where from_chars leaves its value unset while strtod and
// strtof give infinity, zero or a tiny number. The copy supplies the terminating NUL they need,
// which a slice of the line lacks.
template <class Real>
Real parseSlow(const char* first, const char* last);
template <>
double parseSlow<double>(const char* first, const char* last) {
    std::string copy(first, last);
    return std::strtod(copy.c_str(), nullptr);
}
template <>
float parseSlow<float>(const char* first, const char* last) {
    std::string copy(first, last);
    return std::strtof(copy.c_str(), nullptr);
}

// strtod's longest valid prefix: decimal or hexadecimal number, "inf",
// "infinity", "nan" or "nan(...)", each with an optional sign.
template <class Real>
bool readReal(std::string_view text, std::size_t& pos, Real& out) {
    skipSpace(text, pos);
    std::size_t p = pos;
    bool negative = false;
    if (hasChar(text, p) && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    // Floats skip this path: a quotient rounded to double and then again to float could differ
    // from strtof in the last bit.
    if constexpr (std::is_same_v<Real, double>) {
        // Plain decimals ("-111560708.203125") of at most 15 digits: the
        // integer of the digits and the power of ten are exact doubles, so
        // one division rounds correctly, to the value strtod gives.
        static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        std::uint64_t digits = 0;
        const char* const textEnd = text.data() + text.size();
        const char* at = text.data() + p;
        // Both calls add to the same integer, so the point drops out: "12.345" gives digits 12345
        // and decimals 3, and 12345 / 1000 is 12.345. With more than 15 digits the result is
        // discarded below.
        int count = digitrun::Accumulate(at, textEnd, digits);
        int decimals = 0;
        if (at < textEnd && *at == '.') {
            ++at;
            decimals = digitrun::Accumulate(at, textEnd, digits);
            count += decimals;
        }
        const std::size_t q = static_cast<std::size_t>(at - text.data());
        // A number character right behind the digits, such as the e of "1.5e3", means the number
        // may go on, so the general path has to decide.
        const bool ended = q >= text.size() || !isNumberChar(text[q]);
        if (count > 0 && count <= 15 && ended) {
            // count <= 15 also bounds decimals, which keeps the index inside the 16 entries of
            // kPow10.
            const double value = static_cast<double>(digits) / kPow10[decimals];
            out = negative ? -value : value;
            pos = q;
            return true;
        }
    }
    // The number can only lie within this run, which ends at the field's
    // separator; from_chars takes the longest valid prefix of it.
    std::size_t runEnd = p;
    while (hasChar(text, runEnd) && isNumberChar(text[runEnd])) ++runEnd;
    const char* first = text.data() + p;
    const char* last = text.data() + runEnd;
    // The sign was taken above. from_chars accepts a minus of its own, so without this test "--5"
    // would read as 5.
    if (first == last || *first == '+' || *first == '-') return false;
    Real value{};
    const char* stop = nullptr;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    auto wordAt = [&](const char* at, const char* word) {
        for (; *word != '\0'; ++at, ++word) {
            if (at >= last || lower(*at) != *word) return false;
        }
        return true;
    };
    if (lower(*first) == 'n' || lower(*first) == 'i') {
        // "nan", "inf" and "infinity"; scanf gives up on a started but
        // unfinished "infinity".
        if (wordAt(first, "nan")) {
            value = std::numeric_limits<Real>::quiet_NaN();
            stop = first + 3;
        } else if (wordAt(first, "infinity")) {
            // Tested before "inf", which is also its beginning and would leave "inity" unread.
            value = std::numeric_limits<Real>::infinity();
            stop = first + 8;
        } else if (wordAt(first, "inf") && !(first + 3 < last && lower(first[3]) == 'i')) {
            value = std::numeric_limits<Real>::infinity();
            stop = first + 3;
        } else {
            return false;
        }
    } else if (last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        // Stricter than the integer reader, which takes a bare "0x" as 0. It also keeps from_chars
        // from accepting a sign or a word such as "inf" behind the prefix.
        if (last - first < 3 || !(digitValue(first[2]) < 16 || first[2] == '.')) return false;
        auto r = std::from_chars(first + 2, last, value, std::chars_format::hex);
        if (r.ptr == first + 2) {
            return false;  // "0x" without digits is no number for scanf
        } else {
            stop = r.ptr;
            // Starts at first, not behind the prefix: strtod needs the "0x" to read hexadecimal,
            // while from_chars must not see it.
            if (r.ec == std::errc::result_out_of_range) value = parseSlow<Real>(first, r.ptr);
        }
    } else {
        auto r = std::from_chars(first, last, value, std::chars_format::general);
        // Nothing was parsed, as for a lone "." or a letter.
        if (r.ptr == first) return false;
        stop = r.ptr;
        if (r.ec == std::errc::result_out_of_range) value = parseSlow<Real>(first, r.ptr);
        // scanf has already taken an exponent mark and its sign when no
        // digit follows them ("1e-" reads as 1 and takes all three).
        if (stop < last && (*stop == 'e' || *stop == 'E') &&
            std::find_if(first, stop, [](char c) { return c == 'e' || c == 'E'; }) == stop) {
            // Reached only when the number has no exponent yet: "1e5e" stops before its second e.
            ++stop;
            if (stop < last && (*stop == '+' || *stop == '-')) ++stop;
        }
    }
    out = negative ? -value : value;
    pos = static_cast<std::size_t>(stop - text.data());
    return true;
}

void storeInteger(const ScanTarget& t, bool isSignedConversion, const IntegerText& v) {
    // The value passes through strtol or strtoul first, then is cut to the
    // target's width, as the C library does.
    unsigned long bits = isSignedConversion ? static_cast<unsigned long>(toSigned(v)) : toUnsigned(v);
    // Each cast goes through the unsigned type of the target's width and so keeps the low bits:
    // 70000 stored in an Int16 becomes 4464, and 300 in a UInt8 becomes 44.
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
        // With asserts off, a Float, Double or Text target is left untouched.
        default: assert(!"integer conversion into a non-integer target"); break;
    }
}

}  // namespace

// Base 10 without a width takes the short loop of readIntegerText; base 0 detects the prefix as
// "%i" does. Numbers beyond a long come back as LONG_MIN or LONG_MAX, with true.
bool ReadSigned(std::string_view text, std::size_t& pos, int base, long& value, int width) {
    IntegerText v;
    if (!readIntegerText(text, pos, base, width, v)) return false;
    value = toSigned(v);
    return true;
}

bool ReadUnsigned(std::string_view text, std::size_t& pos, int base, unsigned long& value, int width) {
    IntegerText v;
    if (!readIntegerText(text, pos, base, width, v)) return false;
    value = toUnsigned(v);
    return true;
}

bool ReadDouble(std::string_view text, std::size_t& pos, double& value) { return readReal(text, pos, value); }
bool ReadFloat(std::string_view text, std::size_t& pos, float& value) { return readReal(text, pos, value); }

// Each pass of the loop handles one blank run, literal or conversion of the format. next counts
// the targets used and assigned the values stored; they differ after "%n". Values stored before a
// failure stay.
ScanResult ScanFormat(std::string_view text, const char* format, const ScanTarget* targets,
                      std::size_t targetCount) {
    std::size_t pos = 0;
    std::size_t next = 0;  // next target
    int assigned = 0;
    // The text has run out. Suppressed conversions do not count as stored, so "%*d,%d" on "5"
    // gives -1, while on "5;" the comma mismatches and gives 0.
    auto inputFailure = [&]() { return ScanResult{assigned > 0 ? assigned : -1, pos}; };
    auto matchFailure = [&]() { return ScanResult{assigned, pos}; };

    for (const char* f = format; *f != '\0';) {
        // A blank run in the format matches any amount of white space, including none, so it
        // cannot fail.
        if (isSpace(*f)) {
            while (isSpace(*f)) ++f;
            skipSpace(text, pos);
            continue;
        }
        if (*f != '%') {
            if (!hasChar(text, pos)) return inputFailure();
            // Literals do not skip blanks: "%d,%d" on "1 ,2" stores the 1 and stops at the blank.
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
        // A "%" that ends the format ends the scan with what was stored so far.
        if (conversion == '\0') break;
        ++f;

        // Stays null for a suppressed conversion, which consumes its text but uses up no target.
        const ScanTarget* target = nullptr;
        if (!suppress && conversion != '%') {
            assert(next < targetCount && "more conversions than targets");
            // With asserts off, this ends the scan instead of reading beyond the target array.
            if (next >= targetCount) return matchFailure();
            target = &targets[next];
        }

        // "continue" inside the cases goes on with the next item of the format loop.
        switch (conversion) {
            case '%':
                skipSpace(text, pos);
                if (!hasChar(text, pos)) return inputFailure();
                if (text[pos] != '%') return matchFailure();
                ++pos;
                continue;
            case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
                skipSpace(text, pos);
                // Blanks are skipped before this test, so a field of nothing but blanks at the end
                // of the text counts as run out, not as a mismatch.
                if (!hasChar(text, pos)) return inputFailure();
                // Only "%i" detects a prefix: on "0x1F" it gives 31, while "%d" gives 0 and stops
                // before the x.
                const int base = conversion == 'i' ? 0 : (conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10);
                IntegerText v;
                if (!readIntegerText(text, pos, base, width, v)) return matchFailure();
                if (target) {
                    storeInteger(*target, conversion == 'd' || conversion == 'i', v);
                    ++next;
                    ++assigned;
                }
                continue;
            }
            case 'f': case 'e': case 'g': case 'E': case 'G': case 'a': {
                skipSpace(text, pos);
                if (!hasChar(text, pos)) return inputFailure();
                bool ok;
                // A float is parsed as a float from the start rather than narrowed from a double,
                // which would round twice.
                if (target && target->kind == ScanTarget::Kind::Float) {
                    float value = 0;
                    ok = readReal(text, pos, value);
                    // Stored from a local only after success, so a field that does not read keeps
                    // the target's old value.
                    if (ok) *static_cast<float*>(target->ptr) = value;
                } else {
                    assert(!target || target->kind == ScanTarget::Kind::Double);
                    double value = 0;
                    ok = readReal(text, pos, value);
                    if (ok && target) *static_cast<double*>(target->ptr) = value;
                }
                if (!ok) return matchFailure();
                if (target) {
                    ++next;
                    ++assigned;
                }
                continue;
            }
            case 's': case 'c': case '[': {
                // Character set of "%[...]": "^" negates, a leading "]" is a member.
                bool negate = false;
                // The set is not copied; both pointers point into the format string.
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
                std::size_t start = pos;
                while (pos - start < maxTake && hasChar(text, pos)) {
                    const char c = text[pos];
                    bool member;
                    if (conversion == 's') {
                        member = !isSpace(c);
                    } else if (conversion == 'c') {
                        member = true;
                    } else {
                        // Members are compared one by one, so a "-" in the set stands for itself
                        // and spans no range.
                        bool inSet = std::memchr(setBegin, c, static_cast<std::size_t>(setEnd - setBegin)) != nullptr;
                        member = negate ? !inSet : inSet;
                    }
                    if (!member) break;
                    ++pos;
                }
                const std::size_t taken = pos - start;
                // An empty field ends the whole scan: "%[^,],%d" on ",7" stores nothing and
                // returns 0, and the 7 is not reached.
                if (taken == 0) return matchFailure();
                // A "%c" with a width needs all its characters: "%3c" on "ab" stores nothing.
                if (conversion == 'c' && taken < maxTake) return inputFailure();
                if (target) {
                    assert(target->kind == ScanTarget::Kind::Text);
                    char* out = static_cast<char*>(target->ptr);
                    // Guards the "capacity - 1" below, which would wrap for a buffer of size 0.
                    // Such a target still counts as assigned.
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
                    // Stores the characters taken so far and uses up a target, but does not raise
                    // assigned. There is no test for the end of the text, so it also works there.
                    storeInteger(*target, true, IntegerText{false, pos, false});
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

// On "a,b" the first step from 0 gives 2; the next finds no comma and gives 2 again with found
// false. A line ending in a comma gives size(), which later steps and substr accept.
std::size_t StepPastComma(std::string_view line, std::size_t pos, bool* found) {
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

// Steps beyond the last comma do nothing, so on a short line this lands on the last field, and the
// result alone does not show it: five steps over "a,b" give 2.
std::size_t StepPastCommas(std::string_view line, std::size_t pos, int count) {
    for (int i = 0; i < count; ++i) pos = StepPastComma(line, pos);
    return pos;
}

// A line that ends in its first ";" gives size(), an empty body.
std::size_t BodyStart(std::string_view line) {
    const std::size_t semicolon = line.find(';');
    return semicolon == std::string_view::npos ? 0 : semicolon + 1;
}

}  // namespace linescan
