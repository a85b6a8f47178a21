/*
 * Turns numbers and bounded char fields into text without parsing a format string. The integer
 * writers build digits backwards in a small local array and append the finished piece to the
 * TextOut. The fixed-point writer scales a double to an exact 128-bit integer, rounds it and then
 * splits the digit string at the decimal point; large and non-finite values go to snprintf
 * instead.
 */
#include "decoder/core/text_numbers.h"

#include <cstring>
#include <string_view>

#include <cmath>
#include <cstdio>

namespace sarnel {

namespace {

// Writes the decimal digits of v backwards from end; gives the first digit.
char* digitsBackwards(char* end, std::uint64_t v) {
    do {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return end;
}

constexpr unsigned __int128 kPow10[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
};

// Magnitudes from here on take the C run time's own path: the exact path below
// needs the scaled value to stay within 128 bits.
constexpr double kExactLimit = 1e15;

}  // namespace

// Splits |v| into an integer m and a power of two, multiplies by 10^decimals and shifts back with
// rounding. With two decimals 0.125 scales to 12.5, a tie that stays at the even 12 and prints
// 0.12, while 0.375 scales to 37.5 and becomes 0.38.
std::size_t formatFixed(char* buf, double v, int decimals) {
    if (decimals < 0) {
        decimals = 0;
    }
    if (decimals > 18) {
        decimals = 18;
    }
    double magnitude = std::fabs(v);
    // NaN compares false with the limit, so it needs the isfinite test to get here.
    if (!std::isfinite(v) || magnitude >= kExactLimit) {
        int n = std::snprintf(buf, kFixedTextBytes, "%.*f", decimals, v);
        return n < 0 ? 0 : (n < static_cast<int>(kFixedTextBytes) ? static_cast<std::size_t>(n) : kFixedTextBytes - 1);
    }

    // v = m * 2^e exactly; the printed number is m * 10^decimals * 2^e rounded
    // to the nearest integer, ties to even, as the run time rounds.
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    int biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int e;
    // Zero and subnormals have no implicit leading bit and share one exponent; for the others 1075
    // is the bias 1023 plus the 52 fraction bits.
    if (biased == 0) {
        e = -1074;
    } else {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPow10[decimals];
    unsigned __int128 q;
    if (e >= 0) {
        q = scaled << e;  // magnitude < 1e15: at most 2^50 * 10^18, well within 128 bits
    } else {
        int s = -e;
        // s can reach 1074, and shifting a 128-bit value by 128 or more is undefined. scaled is
        // below 2^113, so the result here is far under one half.
        if (s >= 127) {
            q = 0;  // the value is below 2^-10: rounds to 0
        } else {
            q = scaled >> s;
            unsigned __int128 rest = scaled - (q << s);
            unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
            if (rest > half || (rest == half && (q & 1) != 0)) {
                ++q;
            }
        }
    }

    // q < 1e15 * 1e18 + 1: split into at most two 18-digit halves.
    char tmp[48];
    char* end = tmp + sizeof tmp;
    char* first;
    const std::uint64_t kChunk = 1000000000000000000ULL;
    // digitsBackwards takes 64 bits, so a larger q goes out in two parts. The low part is padded
    // to 18 digits: 5 * 10^18 + 7 must keep the zeros between the 5 and the 7.
    if (q >= kChunk) {
        std::uint64_t low = static_cast<std::uint64_t>(q % kChunk);
        std::uint64_t high = static_cast<std::uint64_t>(q / kChunk);
        first = digitsBackwards(end, low);
        while (end - first < 18) {
            *--first = '0';
        }
        first = digitsBackwards(first, high);
    } else {
        first = digitsBackwards(end, static_cast<std::uint64_t>(q));
    }
    // Leaves at least one digit before the point: 0.05 with two decimals gives q = 5, padded to
    // 005 and printed as 0.05.
    while (end - first < decimals + 1) {
        *--first = '0';
    }

    char* out = buf;
    if (std::signbit(v)) {
        *out++ = '-';
    }
    std::size_t intDigits = static_cast<std::size_t>(end - first) - static_cast<std::size_t>(decimals);
    std::memcpy(out, first, intDigits);
    out += intDigits;
    if (decimals > 0) {
        *out++ = '.';
        std::memcpy(out, first + intDigits, static_cast<std::size_t>(decimals));
        out += decimals;
    }
    *out = '\0';
    return static_cast<std::size_t>(out - buf);
}

void appendUnsigned(TextOut& out, std::uint64_t v) {
    char tmp[24];
    char* end = tmp + sizeof tmp;
    char* first = digitsBackwards(end, v);
    out.append(std::string_view(first, static_cast<std::size_t>(end - first)));
}

void appendSigned(TextOut& out, std::int64_t v) {
    char tmp[24];
    char* end = tmp + sizeof tmp;
    // Negating in unsigned arithmetic keeps the smallest int64 defined: its magnitude 2^63 fits
    // here but not in the signed type.
    std::uint64_t magnitude = v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
    char* first = digitsBackwards(end, magnitude);
    if (v < 0) {
        *--first = '-';
    }
    out.append(std::string_view(first, static_cast<std::size_t>(end - first)));
}

void appendHex(TextOut& out, std::uint32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char tmp[8];
    char* end = tmp + sizeof tmp;
    char* first = end;
    do {
        *--first = kDigits[v & 15];
        v >>= 4;
    } while (v != 0);
    out.append(std::string_view(first, static_cast<std::size_t>(end - first)));
}

void appendHex2(TextOut& out, std::uint8_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char tmp[2] = {kDigits[v >> 4], kDigits[v & 15]};
    out.append(std::string_view(tmp, 2));
}

void appendFixed(TextOut& out, double v, int decimals) {
    char tmp[kFixedTextBytes];
    std::size_t n = formatFixed(tmp, v, decimals);
    out.append(std::string_view(tmp, n));
}

void appendTextField(TextOut& out, const char* field, std::size_t maxBytes) {
    // strnlen stops at maxBytes, so a field filled to its end without a NUL is still read within
    // bounds.
    out.append(std::string_view(field, ::strnlen(field, maxBytes)));
}

}  // namespace sarnel
