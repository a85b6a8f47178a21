/*
 * Converts fields at a cursor into integers, reals and words by the rules of the C formatted scan.
 * Each directive works on a local position and moves the shared cursor past the field, raising the
 * value count where it stores one, once the conversion has succeeded. The integer directives share
 * one digit reader that yields an unsigned magnitude, and apply sign and clamping themselves. Both
 * real directives use one template that tries from_chars first and turns to strtof or strtod for
 * the forms it cannot settle.
 */
#include "decoder/logs/text_scan.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace sarnel {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads digits of the base at p (at most `limit` characters) into an unsigned
// magnitude; sets overflow when it exceeds 64 bits. Gives the characters read.
size_t readMagnitude(const char* p, size_t limit, int base, uint64_t& value, bool& overflow) {
    value = 0;
    overflow = false;
    size_t n = 0;
    while (n < limit) {
        const int d = base == 16 ? hexDigit(p[n]) : (p[n] >= '0' && p[n] <= '9' ? p[n] - '0' : -1);
        if (d < 0) break;
        // Tested before multiplying, so the sum itself cannot wrap. In base 10 with value
        // 1844674407370955161, a digit 5 still fits and gives the 64-bit maximum, while a digit 6
        // sets overflow. Digits are still counted afterwards, so the cursor passes the whole
        // number; value is then meaningless and callers must look at overflow first.
        if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
            overflow = true;
        } else {
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        }
        ++n;
    }
    return n;
}

// The real at [p, end) the way strtod reads it, for the rare forms the fast path
// leaves alone (hexadecimal reals, values out of range). Works on a bounded copy.
template <typename T>
size_t slowReal(const char* p, const char* end, T& out) {
    // strtod needs a terminator, which the text up to end need not have. At most 127 characters
    // take part in the conversion.
    char copy[128];
    const size_t n = std::min(static_cast<size_t>(end - p), sizeof copy - 1);
    std::memcpy(copy, p, n);
    copy[n] = '\0';
    char* stop = nullptr;
    // strtof rounds once, straight to float; going through double could round twice and differ in
    // the last bit.
    if constexpr (sizeof(T) == sizeof(float)) {
        out = std::strtof(copy, &stop);
    } else {
        out = std::strtod(copy, &stop);
    }
    return static_cast<size_t>(stop - copy);
}

template <typename T>
bool readReal(const char*& p, const char* end, T& out) {
    const char* start = p;
    const char* q = p;
    bool plus = false;
    // from_chars accepts no leading plus, so it is stepped over here.
    if (q < end && *q == '+') {
        plus = true;
        ++q;
    }
    const char* body = q;
    if (q < end && *q == '-') ++body;
    const bool hexForm = body + 1 < end && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
    // Two forms must not reach from_chars: "0x1p3", of which it would read just the 0, and "+-5",
    // which it would take as -5 once the plus is gone although strtod rejects it.
    if (!hexForm && !(plus && q < end && *q == '-')) {
        T v{};
        const auto r = std::from_chars(q, end, v, std::chars_format::general);
        if (r.ec == std::errc()) {
            out = v;
            p = r.ptr;
            return true;
        }
        // An out-of-range result falls through to the slow path, which gives the infinity, zero or
        // tiny value of the C library.
        if (r.ec == std::errc::invalid_argument) return false;
    }
    T v{};
    const size_t used = slowReal(start, end, v);
    if (used == 0) return false;
    out = v;
    p = start + used;
    return true;
}

}  // namespace

bool TextScan::i64(int64_t& out, int width) {
    if (!ok_) return false;
    skipSpace();
    // The width covers the sign but not the white space skipped before it: "-12345" with width 3
    // gives -12.
    size_t limit = width > 0 ? static_cast<size_t>(width) : left();
    if (limit > left()) limit = left();
    const char* q = p_;
    bool negative = false;
    if (limit > 0 && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
        --limit;
    }
    uint64_t mag = 0;
    bool overflow = false;
    const size_t n = readMagnitude(q, limit, 10, mag, overflow);
    if (n == 0) return fail();
    const uint64_t maxPos = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        // The negative side reaches one further than the positive one. Negating as unsigned makes
        // a magnitude of 2^63 come out as the minimum without signed overflow.
        out = (overflow || mag > maxPos + 1) ? std::numeric_limits<int64_t>::min()
                                            : static_cast<int64_t>(0 - mag);
    } else {
        out = (overflow || mag > maxPos) ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(mag);
    }
    p_ = q + n;
    ++count_;
    return true;
}

bool TextScan::u64(uint64_t& out, int width) {
    if (!ok_) return false;
    skipSpace();
    size_t limit = width > 0 ? static_cast<size_t>(width) : left();
    if (limit > left()) limit = left();
    const char* q = p_;
    bool negative = false;
    if (limit > 0 && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
        --limit;
    }
    uint64_t mag = 0;
    bool overflow = false;
    const size_t n = readMagnitude(q, limit, 10, mag, overflow);
    if (n == 0) return fail();
    if (overflow) {
        out = std::numeric_limits<uint64_t>::max();
    } else {
        // A minus wraps modulo 2^64, so "-1" gives the largest value, the same one that overflow
        // gives with either sign.
        out = negative ? 0 - mag : mag;
    }
    p_ = q + n;
    ++count_;
    return true;
}

bool TextScan::hex(uint64_t& out, int width) {
    if (!ok_) return false;
    skipSpace();
    size_t limit = width > 0 ? static_cast<size_t>(width) : left();
    if (limit > left()) limit = left();
    const char* q = p_;
    bool negative = false;
    if (limit > 0 && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
        --limit;
    }
    // The prefix is skipped only if a hex digit follows within the width; otherwise "0x" reads as
    // the value 0 and the cursor stops at the x. With width 8, "0x1234567" gives 0x123456.
    if (limit >= 3 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && hexDigit(q[2]) >= 0) {
        q += 2;
        limit -= 2;
    }
    uint64_t mag = 0;
    bool overflow = false;
    const size_t n = readMagnitude(q, limit, 16, mag, overflow);
    if (n == 0) return fail();
    if (overflow) {
        out = std::numeric_limits<uint64_t>::max();
    } else {
        out = negative ? 0 - mag : mag;
    }
    p_ = q + n;
    ++count_;
    return true;
}

bool TextScan::f64(double& out) {
    if (!ok_) return false;
    skipSpace();
    if (!readReal(p_, end_, out)) return fail();
    ++count_;
    return true;
}

bool TextScan::f32(float& out) {
    if (!ok_) return false;
    skipSpace();
    if (!readReal(p_, end_, out)) return fail();
    ++count_;
    return true;
}

bool TextScan::set(char* buf, size_t capacity, std::string_view stops) {
    if (!ok_) return false;
    const char* q = p_;
    while (q < end_ && stops.find(*q) == std::string_view::npos) ++q;
    const size_t n = static_cast<size_t>(q - p_);
    if (n == 0) return fail();
    if (capacity > 0) {
        // With capacity 4, "GLONASS" is stored as "GLO", yet the cursor moves behind the whole
        // word. White space is not skipped first, so leading blanks become part of the field.
        const size_t kept = n < capacity - 1 ? n : capacity - 1;
        std::memcpy(buf, p_, kept);
        buf[kept] = '\0';
    }
    p_ = q;
    ++count_;
    return true;
}

bool TextScan::skipSet(std::string_view stops) {
    if (!ok_) return false;
    const char* q = p_;
    while (q < end_ && stops.find(*q) == std::string_view::npos) ++q;
    if (q == p_) return fail();
    p_ = q;
    return true;
}

}  // namespace sarnel
