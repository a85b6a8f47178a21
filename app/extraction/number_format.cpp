#include "app/extraction/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace rowformat {

// 10^0 .. 10^19: every power of ten a 64-bit digit count needs.
constexpr std::uint64_t kPowersOfTen[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull,
                                          10000000000000000000ull};

namespace {

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: not given
    char length = 0;     // 0, 'H' (hh), 'h', 'l', 'L' (ll, q, j), 'D' (long double), 'z', 't'
    char conversion = 0;
};

void pad(std::string& out, std::size_t count, char c) {
    if (count > 0) out.append(count, c);
}

// Writes prefix (sign or 0x) + zeros + body into the width as printf does.
void emitNumber(std::string& out, const Spec& spec, std::string_view prefix, std::size_t zeros,
                std::string_view body, bool zeroPadAllowed) {
    std::size_t length = prefix.size() + zeros + body.size();
    std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    std::size_t fill = width > length ? width - length : 0;
    if (spec.left) {
        out.append(prefix);
        pad(out, zeros, '0');
        out.append(body);
        pad(out, fill, ' ');
    } else if (spec.zero && zeroPadAllowed) {
        out.append(prefix);
        pad(out, zeros + fill, '0');
        out.append(body);
    } else {
        pad(out, fill, ' ');
        out.append(prefix);
        pad(out, zeros, '0');
        out.append(body);
    }
}

void formatInteger(std::string& out, const Spec& spec, const Arg& arg) {
    const char c = spec.conversion;
    if (c == 'c') {
        char ch = static_cast<char>(arg.kind == ArgKind::Signed ? arg.i : static_cast<long long>(arg.u));
        Spec s = spec;
        emitNumber(out, s, {}, 0, std::string_view(&ch, 1), false);
        return;
    }
    const bool isSigned = (c == 'd' || c == 'i');
    unsigned long long raw = arg.kind == ArgKind::Signed ? static_cast<unsigned long long>(arg.i) : arg.u;
    bool negative = false;
    unsigned long long magnitude = 0;
    if (isSigned) {
        long long v;
        switch (spec.length) {
            case 'H': v = static_cast<signed char>(raw); break;
            case 'h': v = static_cast<short>(raw); break;
            case 'l': v = static_cast<long>(raw); break;
            case 'L': v = static_cast<long long>(raw); break;
            case 'z': v = static_cast<long>(raw); break;
            case 't': v = static_cast<long>(raw); break;
            default: v = static_cast<int>(raw); break;
        }
        negative = v < 0;
        magnitude = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    } else {
        switch (spec.length) {
            case 'H': magnitude = static_cast<unsigned char>(raw); break;
            case 'h': magnitude = static_cast<unsigned short>(raw); break;
            case 'l': case 'L': case 'z': case 't': magnitude = raw; break;
            default: magnitude = static_cast<unsigned int>(raw); break;
        }
    }
    const int base = (c == 'o') ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
    char digits[32];
    std::size_t n = 0;
    if (!(magnitude == 0 && spec.precision == 0)) {
        auto r = std::to_chars(digits, digits + sizeof digits, magnitude, base);
        n = static_cast<std::size_t>(r.ptr - digits);
        if (c == 'X') {
            for (std::size_t k = 0; k < n; ++k) {
                if (digits[k] >= 'a') digits[k] = static_cast<char>(digits[k] - 'a' + 'A');
            }
        }
    }
    std::size_t zeros = spec.precision > 0 && static_cast<std::size_t>(spec.precision) > n
                            ? static_cast<std::size_t>(spec.precision) - n
                            : 0;
    char prefix[2];
    std::size_t prefixLength = 0;
    if (isSigned) {
        if (negative) {
            prefix[prefixLength++] = '-';
        } else if (spec.plus) {
            prefix[prefixLength++] = '+';
        } else if (spec.space) {
            prefix[prefixLength++] = ' ';
        }
    } else if (spec.alternate) {
        if (c == 'o' && zeros == 0 && (n == 0 || digits[0] != '0')) zeros = 1;
        if ((c == 'x' || c == 'X') && magnitude != 0) {
            prefix[prefixLength++] = '0';
            prefix[prefixLength++] = c;
        }
    }
    emitNumber(out, spec, std::string_view(prefix, prefixLength), zeros, std::string_view(digits, n),
               spec.precision < 0);
}

// The common table conversions without flags or width: "%.Nf" of a double
// and "%d" / "%i" of an int. They go straight into the row; anything else
// takes the general path below.
constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal digits of `value`, written backwards ending at `end`; returns the
// first digit.
char* digitsBackwards(char* end, std::uint64_t value) {
    while (value >= 100) {
        const std::uint64_t pair = value % 100;
        value /= 100;
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * pair, 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * value, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// The most characters one direct conversion writes.
constexpr std::size_t kFastMaximum = 48;

bool plainSpec(const Spec& spec) {
    return !spec.left && !spec.plus && !spec.space && !spec.alternate && !spec.zero && spec.width == 0;
}

char* writeFixedFast(char* out, double value, int precision) {
    // AppendFormatted's local buffer keeps kFastMaximum bytes free, less
    // than WriteFixed may touch: write into a buffer of full size first.
    char text[kFixedRoom];
    char* end = WriteFixed(text, value, precision);
    if (end == nullptr) return nullptr;
    const std::size_t n = static_cast<std::size_t>(end - text);
    std::memcpy(out, text, n);
    return out + n;
}
// "%d" / "%i" of an int without flags, width or precision; nullptr when the
// conversion has any of them.
char* writeIntFast(char* out, const Spec& spec, const Arg& arg) {
    if (!plainSpec(spec) || spec.precision >= 0 || spec.length != 0) return nullptr;
    if (spec.conversion != 'd' && spec.conversion != 'i') return nullptr;
    const int v = arg.kind == ArgKind::Signed ? static_cast<int>(arg.i) : static_cast<int>(arg.u);
    const bool negative = v < 0;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(v)) : static_cast<std::uint64_t>(v);
    char digits[24];
    char* const end = digits + sizeof digits;
    char* first = digitsBackwards(end, magnitude);
    if (negative) *--first = '-';
    const std::size_t n = static_cast<std::size_t>(end - first);
    std::memcpy(out, first, n);
    return out + n;
}

// Reads flags, width, precision and length of a conversion from just past
// its "%"; returns the index of the conversion letter.
std::size_t parseSpec(std::string_view format, std::size_t i, Spec& spec) {
    const std::size_t size = format.size();
    for (; i < size; ++i) {
        char f = format[i];
        if (f == '-') spec.left = true;
        else if (f == '+') spec.plus = true;
        else if (f == ' ') spec.space = true;
        else if (f == '#') spec.alternate = true;
        else if (f == '0') spec.zero = true;
        else break;
    }
    while (i < size && format[i] >= '0' && format[i] <= '9') spec.width = spec.width * 10 + (format[i++] - '0');
    if (i < size && format[i] == '.') {
        ++i;
        spec.precision = 0;
        while (i < size && format[i] >= '0' && format[i] <= '9') {
            spec.precision = spec.precision * 10 + (format[i++] - '0');
        }
    }
    while (i < size) {
        char m = format[i];
        if (m == 'h') {
            spec.length = spec.length == 'h' ? 'H' : 'h';
        } else if (m == 'l') {
            spec.length = spec.length == 'l' ? 'L' : 'l';
        } else if (m == 'q' || m == 'j') {
            spec.length = 'L';
        } else if (m == 'L') {
            spec.length = 'D';
        } else if (m == 'z' || m == 't') {
            spec.length = m;
        } else {
            break;
        }
        ++i;
    }
    return i;
}

void formatWithSnprintf(std::string& out, const Spec& spec, const Arg& arg) {
    // Rare shapes (alternate form of floating values, hexadecimal floating
    // values, very long precisions) go to the C library itself.
    char format[48];
    std::size_t k = 0;
    format[k++] = '%';
    if (spec.left) format[k++] = '-';
    if (spec.plus) format[k++] = '+';
    if (spec.space) format[k++] = ' ';
    if (spec.alternate) format[k++] = '#';
    if (spec.zero) format[k++] = '0';
    k += static_cast<std::size_t>(std::snprintf(format + k, sizeof format - k, "%d", spec.width));
    if (spec.precision >= 0) {
        k += static_cast<std::size_t>(std::snprintf(format + k, sizeof format - k, ".%d", spec.precision));
    }
    if (arg.isLongDouble) format[k++] = 'L';
    format[k++] = spec.conversion;
    format[k] = '\0';
    int needed = arg.isLongDouble ? std::snprintf(nullptr, 0, format, arg.ld) : std::snprintf(nullptr, 0, format, arg.d);
    if (needed <= 0) return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(needed) + 1);
    if (arg.isLongDouble) {
        std::snprintf(out.data() + at, static_cast<std::size_t>(needed) + 1, format, arg.ld);
    } else {
        std::snprintf(out.data() + at, static_cast<std::size_t>(needed) + 1, format, arg.d);
    }
    out.resize(at + static_cast<std::size_t>(needed));
}

void formatFloating(std::string& out, const Spec& spec, const Arg& arg) {
    const char c = spec.conversion;
    const bool upper = (c == 'F' || c == 'E' || c == 'G' || c == 'A');
    if (spec.alternate || c == 'a' || c == 'A' || spec.precision > 400) {
        formatWithSnprintf(out, spec, arg);
        return;
    }
    const bool negative = arg.isLongDouble ? std::signbit(arg.ld) : std::signbit(arg.d);
    const bool isNan = arg.isLongDouble ? std::isnan(arg.ld) : std::isnan(arg.d);
    const bool isInf = arg.isLongDouble ? std::isinf(arg.ld) : std::isinf(arg.d);
    char prefix[1];
    std::size_t prefixLength = 0;
    if (negative) {
        prefix[prefixLength++] = '-';
    } else if (spec.plus) {
        prefix[prefixLength++] = '+';
    } else if (spec.space) {
        prefix[prefixLength++] = ' ';
    }
    if (isNan || isInf) {
        const char* word = isNan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        emitNumber(out, spec, std::string_view(prefix, prefixLength), 0, word, false);
        return;
    }
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    std::chars_format style = std::chars_format::fixed;
    if (c == 'e' || c == 'E') style = std::chars_format::scientific;
    if (c == 'g' || c == 'G') style = std::chars_format::general;
    // The widest fixed text of a double is 309 integer digits; long doubles
    // reach 4933 digits.
    char local[768];
    std::vector<char> large;
    char* buffer = local;
    std::size_t capacity = sizeof local;
    if (arg.isLongDouble) {
        large.resize(5000 + static_cast<std::size_t>(precision));
        buffer = large.data();
        capacity = large.size();
    }
    std::to_chars_result r = arg.isLongDouble
                                 ? std::to_chars(buffer, buffer + capacity, std::fabs(arg.ld), style, precision)
                                 : std::to_chars(buffer, buffer + capacity, std::fabs(arg.d), style, precision);
    if (r.ec != std::errc()) {
        formatWithSnprintf(out, spec, arg);
        return;
    }
    std::size_t n = static_cast<std::size_t>(r.ptr - buffer);
    if (upper) {
        for (std::size_t k = 0; k < n; ++k) {
            if (buffer[k] == 'e') buffer[k] = 'E';
        }
    }
    emitNumber(out, spec, std::string_view(prefix, prefixLength), 0, std::string_view(buffer, n), true);
}

void formatText(std::string& out, const Spec& spec, const Arg& arg) {
    const char* text = arg.text;
    std::size_t length;
    if (text == nullptr) {
        text = "(null)";
        length = 6;
        if (spec.precision >= 0 && spec.precision < 6) length = 0;  // glibc prints nothing then
    } else if (arg.textLength == SIZE_MAX) {
        length = spec.precision >= 0 ? strnlen(text, static_cast<std::size_t>(spec.precision)) : std::strlen(text);
    } else {
        length = arg.textLength;
        if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < length) {
            length = static_cast<std::size_t>(spec.precision);
        }
    }
    emitNumber(out, spec, {}, 0, std::string_view(text, length), false);
}

// One conversion of any kind, as printf writes it.
void formatConversion(std::string& out, const Spec& spec, const Arg& arg) {
    switch (spec.conversion) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c':
            formatInteger(out, spec, arg);
            break;
        case 's':
            formatText(out, spec, arg);
            break;
        default:
            formatFloating(out, spec, arg);
            break;
    }
}

}  // namespace

void AppendFormatted(std::string& out, std::string_view format, const Arg* args, std::size_t count) {
    // Literal text and the direct conversions gather in a local buffer that
    // goes into `out` in few appends; the general conversions append to
    // `out` themselves after it has been emptied.
    char local[512];
    std::size_t used = 0;
    auto flushLocal = [&] {
        out.append(local, used);
        used = 0;
    };
    std::size_t next = 0;
    std::size_t i = 0;
    const std::size_t size = format.size();
    while (i < size) {
        std::size_t stop = i;
        while (stop < size && format[stop] != '%') ++stop;
        if (stop > i) {
            const std::size_t n = stop - i;
            if (used + n > sizeof local) flushLocal();
            if (n > sizeof local) {
                out.append(format.data() + i, n);
            } else {
                std::memcpy(local + used, format.data() + i, n);
                used += n;
            }
        }
        if (stop >= size) break;
        i = stop + 1;
        if (i < size && format[i] == '%') {
            if (used + 1 > sizeof local) flushLocal();
            local[used++] = '%';
            ++i;
            continue;
        }
        Spec spec;
        i = parseSpec(format, i, spec);
        if (i >= size || next >= count) break;  // cannot happen: the format was checked
        spec.conversion = format[i++];
        const Arg& arg = args[next++];
        if (used + kFastMaximum > sizeof local) flushLocal();
        char* const at = local + used;
        char* written = nullptr;
        switch (spec.conversion) {
            case 'd': case 'i':
                written = writeIntFast(at, spec, arg);
                break;
            case 'f':
                if (plainSpec(spec) && !arg.isLongDouble) {
                    written = writeFixedFast(at, arg.d, spec.precision < 0 ? 6 : spec.precision);
                }
                break;
            case 's':
                // A text of known length without width or precision is
                // copied as it stands.
                if (plainSpec(spec) && spec.precision < 0 && arg.text != nullptr && arg.textLength != SIZE_MAX &&
                    arg.textLength <= sizeof local - used) {
                    std::memcpy(at, arg.text, arg.textLength);
                    written = at + arg.textLength;
                }
                break;
            default:
                break;
        }
        if (written != nullptr) {
            used = static_cast<std::size_t>(written - local);
            continue;
        }
        flushLocal();
        formatConversion(out, spec, arg);
    }
    flushLocal();
}

void AppendInt(std::string& out, long long value) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, r.ptr);
}

void AppendFixed(std::string& out, double value, int precision) {
    char quick[64];  // sign, 20 integer digits, point and 17 decimals at most
    if (const char* end = writeFixedFast(quick, value, precision < 0 ? 6 : precision)) {
        out.append(quick, static_cast<std::size_t>(end - quick));
        return;
    }
    Arg a;
    a.kind = ArgKind::Floating;
    a.d = value;
    Spec spec;
    spec.precision = precision < 0 ? 6 : precision;
    spec.conversion = 'f';
    formatFloating(out, spec, a);
}

namespace {

// The count of decimal digits of q (0 for 0).
inline int decimalDigits(std::uint64_t q) {
    // 1233 / 4096 is just above log10(2): t is the digit count or one less.
    const int t = (std::bit_width(q) * 1233) >> 12;
    return t + (q >= kPowersOfTen[t] ? 1 : 0);
}

// Exactly `count` digits of v (leading zeros included) ending at `end`.
inline void fixedDigitsBackwards(char* end, std::uint64_t v, std::size_t count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * (v % 100), 2);
        v /= 100;
    }
    if (count != 0) *--end = static_cast<char>('0' + v);
}

// The digits of "%.Pf" as one integer: the double is m * 2^e, so
// value * 10^P is an exact product shifted by e, rounded half to even on the
// bits shifted out, which is what the C library prints. One instance per
// precision, so that the powers of ten and the divisions by them are
// constants. Up to three decimals the product of the 53-bit mantissa and
// 10^P stays below 2^63 and the rounding is done in 64 bits; more decimals
// take 128. False when the value is infinite or not a number, or its digits
// need more than 64 bits.
template <int P>
inline bool scaledDigitsFor(double value, std::uint64_t& q, bool& negative) {
    constexpr std::uint64_t kUnit = kPowersOfTen[P];
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    negative = (bits >> 63) != 0;
    int exponent = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponent == 0x7ff) return false;  // infinite or not a number
    if (exponent == 0) {
        exponent = 1;
    } else {
        mantissa |= std::uint64_t{1} << 52;
    }
    const int shift = exponent - 1075;  // value = mantissa * 2^shift
    if constexpr (P <= 3) {
        const std::uint64_t scaled = mantissa * kUnit;
        if (shift >= 0) {
            if (shift > 10) return false;
            if (shift > 0 && (scaled >> (64 - shift)) != 0) return false;  // 65 bits or more
            q = scaled << shift;
        } else if (-shift >= 64) {
            q = 0;  // below half a unit of the last digit
        } else {
            const int s = -shift;
            q = scaled >> s;
            const std::uint64_t rest = scaled & ((std::uint64_t{1} << s) - 1);
            const std::uint64_t half = std::uint64_t{1} << (s - 1);
            if (rest > half || (rest == half && (q & 1) != 0)) ++q;
        }
        return true;
    } else {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kUnit;
        if (shift >= 0) {
            if (shift > 10) return false;
            const unsigned __int128 whole = scaled << shift;
            if ((whole >> 64) != 0) return false;
            q = static_cast<std::uint64_t>(whole);
        } else if (-shift >= 128) {
            q = 0;  // far below half a unit of the last digit
        } else {
            const int s = -shift;
            const unsigned __int128 quotient = scaled >> s;
            if ((quotient >> 64) != 0) return false;
            q = static_cast<std::uint64_t>(quotient);
            const unsigned __int128 rest = scaled - (quotient << s);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
            if (rest > half || (rest == half && (q & 1) != 0)) {
                if (q == UINT64_MAX) return false;  // the rounded digits need 65 bits
                ++q;
            }
        }
        return true;
    }
}

template <int P>
char* writeFixedFor(char* out, double value) {
    std::uint64_t q;
    bool negative;
    if (!scaledDigitsFor<P>(value, q, negative)) return nullptr;
    // The digits go straight to their places, right to left: reading back
    // freshly written digits with wider loads would stall the stores.
    constexpr std::uint64_t kUnit = kPowersOfTen[P];
    const std::uint64_t whole = q / kUnit;
    if (negative) *out++ = '-';  // printf keeps the sign of values that round to 0
    out += std::max(decimalDigits(whole), 1);
    digitsBackwards(out, whole);
    if constexpr (P == 0) {
        return out;
    } else {
        const std::uint64_t fraction = q - whole * kUnit;
        *out++ = '.';
        if constexpr (P > 8) {
            // Two groups: the last eight digits, then the others.
            fixedDigitsBackwards(out + P, fraction % 100000000, 8);
            fixedDigitsBackwards(out + P - 8, fraction / 100000000, P - 8);
        } else {
            fixedDigitsBackwards(out + P, fraction, P);
        }
        return out + P;
    }
}

template <int... P>
constexpr auto makeFixedWriters(std::integer_sequence<int, P...>) {
    using Writer = char* (*)(char*, double);
    return std::array<Writer, sizeof...(P)>{&writeFixedFor<P>...};
}

constexpr auto kFixedWriters = makeFixedWriters(std::make_integer_sequence<int, kFixedFastMaximumPrecision + 1>());

}  // namespace

char* WriteFixed(char* out, double value, int precision) {
    if (precision < 0 || precision > kFixedFastMaximumPrecision) return nullptr;
    return kFixedWriters[static_cast<std::size_t>(precision)](out, value);
}

void RowBuilder::putInt(int value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)) : static_cast<std::uint64_t>(value);
    // Written in place, right to left (the room check left kFixedRoom bytes).
    if (negative) *at_++ = '-';
    at_ += std::max(decimalDigits(magnitude), 1);
    digitsBackwards(at_, magnitude);
}

std::string& RowBuilder::spill() {
    if (spill_ == nullptr) {
        thread_local std::string rowSpill;
        rowSpill.clear();
        spill_ = &rowSpill;
    }
    spill_->append(buffer_, at_);
    at_ = buffer_;
    return *spill_;
}

void RowBuilder::putText(std::string_view text) {
    if (text.empty()) return;  // an empty view may hold no characters at all
    if (static_cast<std::size_t>(buffer_ + kCapacity - at_) < text.size() + kFixedRoom) {
        std::string& out = spill();
        if (text.size() + kFixedRoom > kCapacity) {
            out.append(text);
            return;
        }
    }
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
}

void RowBuilder::spillLiteral(const Step& step) {
    std::string& out = spill();
    const char* from = format_.data() + step.literalBegin;
    for (std::size_t k = 0; k < step.literalLength; ++k) {
        out.push_back(from[k]);
        if (from[k] == '%') ++k;  // "%%"
    }
}

void RowBuilder::general(const Step& step, const Arg& arg) {
    std::string& out = spill();
    Spec spec;
    const std::size_t at = parseSpec(format_, step.literalBegin + step.literalLength + 1u, spec);
    spec.conversion = format_[at];
    formatConversion(out, spec, arg);
}

void RowBuilder::appendTo(std::string& out) {
    out.append(buffer_, at_);
    at_ = buffer_;
}

void RowBuilder::writeTo(std::FILE* stream) {
    if (spill_ == nullptr) {
        std::fwrite(buffer_, 1, static_cast<std::size_t>(at_ - buffer_), stream);
        return;
    }
    spill_->append(buffer_, at_);
    at_ = buffer_;
    std::fwrite(spill_->data(), 1, spill_->size(), stream);
}

}  // namespace rowformat

std::string& RowScratchBuffer() {
    thread_local std::string buffer;
    return buffer;
}
