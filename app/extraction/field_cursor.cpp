/*
 * Reads numbers and steps over fields of a comma-separated line through one moving pointer that
 * never passes the end. Each number read first tries a short path for plain decimals, built on
 * digit accumulation, and falls back to a general path with blanks, signs, prefixes and
 * std::from_chars. The short path works on a copy of the pointer and the general path remembers
 * its start, so a failed read leaves the cursor unmoved. Callers chain the reads and must consume
 * the commas themselves.
 */
#include "app/extraction/field_cursor.h"

#include <charconv>
#include <climits>

#include "app/extraction/digit_run.h"

namespace {

// 10^22 is the last power of ten a double holds exactly, because 5^22 is still below 2^53.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// For a float the last exact power is 10^10: 5^10 = 9765625 fits in 24 bits, 5^11 does not.
constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// A plain decimal at `p` ("-2887.832", "21066848.213"): an optional minus,
// digits with an optional point, at most 19 digits, no exponent. Gives the
// mantissa and the count of decimals; false (nothing read) otherwise.
bool plainDecimal(const char*& p, const char* end, bool& negative, std::uint64_t& mantissa, int& decimals) {
    const char* q = p;
    negative = q < end && *q == '-';
    if (negative) ++q;
    mantissa = 0;
    int digits = digitrun::Accumulate(q, end, mantissa);
    decimals = 0;
    if (q < end && *q == '.') {
        ++q;
        // Decimals go on into the same mantissa: "-2887.832" gives 2887832 with 3 decimals and the
        // sign kept apart.
        decimals = digitrun::Accumulate(q, end, mantissa);
        digits += decimals;
    }
    // 19 digits always fit in 64 bits; with more the mantissa may have wrapped, so it is thrown
    // away.
    if (digits == 0 || digits > 19) return false;
    // An exponent or the "x" after a lone "0" takes the general reader.
    if (q < end && ((*q | 0x20) == 'e' || (*q | 0x20) == 'x')) return false;
    p = q;
    return true;
}

}  // namespace

void FieldCursor::skipBlanks() {
    while (p_ < end_ && (*p_ == ' ' || (*p_ >= '\t' && *p_ <= '\r'))) ++p_;
}

bool FieldCursor::literal(char c) {
    if (p_ < end_ && *p_ == c) {
        ++p_;
        return true;
    }
    return false;
}

bool FieldCursor::skipField() {
    const char* start = p_;
    while (p_ < end_ && *p_ != ',') ++p_;
    // An empty field fails, as between two commas in a row. The comma that ends the field is left
    // for the caller.
    return p_ > start;
}

bool FieldCursor::skipCommas(int count) {
    // Works on a copy so that running out of commas leaves the cursor alone. In "a,b,c" a count of
    // 2 ends at "c".
    const char* p = p_;
    for (int k = 0; k < count; ++k) {
        while (p < end_ && *p != ',') ++p;
        if (p >= end_) return false;
        ++p;
    }
    p_ = p;
    return true;
}

bool FieldCursor::readInteger(long long& value, int base) {
    // A plain decimal ("-110708464", "48") of at most 18 digits, where "%d"
    // and "%i" read the same: no blanks, sign "+", octal or hexadecimal.
    if (base == 10 || (base == 0 && p_ < end_ && *p_ != '0' && *p_ != '-')) {
        const char* q = p_;
        const bool negative = q < end_ && *q == '-';
        if (negative) ++q;
        std::uint64_t magnitude = 0;
        const int digits = digitrun::Accumulate(q, end_, magnitude);
        // 18 digits fit in a signed 64-bit value. Anything else falls through with p_ still at the
        // start of the field.
        if (digits > 0 && digits <= 18) {
            p_ = q;
            value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
            return true;
        }
    }
    const char* start = p_;
    skipBlanks();
    bool negative = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
        negative = *p_ == '-';
        ++p_;
    }
    if (base == 0) {
        if (p_ + 1 < end_ && p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'X')) {
            base = 16;
            p_ += 2;
        } else if (p_ < end_ && p_[0] == '0') {
            // The leading "0" is not skipped, so a lone "0" still has a digit to read.
            base = 8;
        } else {
            base = 10;
        }
    } else if (base == 16 && p_ + 2 < end_ && p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'X')) {
        p_ += 2;
    }
    unsigned long long magnitude = 0;
    // An unsigned from_chars accepts no sign, so a second sign, as in "--5", fails here.
    auto r = std::from_chars(p_, end_, magnitude, base);
    if (r.ptr == p_) {
        p_ = start;
        return false;
    }
    // On overflow from_chars moves past the digits but leaves the value untouched, which would
    // otherwise read as 0.
    if (r.ec == std::errc::result_out_of_range) magnitude = ULLONG_MAX;
    p_ = r.ptr;
    // Negating in unsigned arithmetic avoids signed overflow.
    value = negative ? static_cast<long long>(0ull - magnitude) : static_cast<long long>(magnitude);
    return true;
}

bool FieldCursor::readInt(int& value) {
    long long v = 0;
    if (!readInteger(v, 10)) return false;
    // Keeps the low 32 bits: 4294967297 becomes 1.
    value = static_cast<int>(v);
    return true;
}

bool FieldCursor::readAutoInt(int& value) {
    long long v = 0;
    if (!readInteger(v, 0)) return false;
    value = static_cast<int>(v);
    return true;
}

bool FieldCursor::readHex(std::uint32_t& value) {
    long long v = 0;
    if (!readInteger(v, 16)) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool FieldCursor::readFloat(float& value) {
    // Plain decimals whose mantissa and power of ten are exact floats: one
    // single-precision division rounds correctly, as from_chars does.
    {
        const char* q = p_;
        bool negative;
        std::uint64_t mantissa;
        int decimals;
        // "-2887.832" passes, since 2887832 is below 2^24 = 16777216, and is divided by 1000.
        // "21066848.213" has a mantissa too large for a float and goes to from_chars.
        if (plainDecimal(q, end_, negative, mantissa, decimals) && mantissa <= (std::uint64_t{1} << 24) &&
            decimals <= 10) {
            float v = static_cast<float>(mantissa);
            if (decimals > 0) v /= kPow10f[decimals];
            value = negative ? -v : v;
            p_ = q;
            return true;
        }
    }
    const char* start = p_;
    skipBlanks();
    // from_chars takes a leading minus but no plus, so the plus is stepped over here.
    if (p_ < end_ && *p_ == '+') ++p_;
    float v = 0;
    auto r = std::from_chars(p_, end_, v);
    // After a skipped plus, from_chars would accept "+-5" as -5; this test rejects it. The check
    // p_ > start keeps p_[-1] inside the text.
    if (r.ptr == p_ || (p_ > start && p_[-1] == '+' && p_ < end_ && *p_ == '-')) {
        p_ = start;
        return false;
    }
    p_ = r.ptr;
    value = v;
    return true;
}

bool FieldCursor::readDouble(double& value) {
    // Plain decimals whose mantissa and power of ten are exact doubles: one
    // division rounds correctly, as from_chars does.
    {
        const char* q = p_;
        bool negative;
        std::uint64_t mantissa;
        int decimals;
        // With the 2^53 limit "21066848.213" stays on the short path: 21066848213 / 1000.
        if (plainDecimal(q, end_, negative, mantissa, decimals) && mantissa <= (std::uint64_t{1} << 53) &&
            decimals <= 22) {
            double v = static_cast<double>(mantissa);
            if (decimals > 0) v /= kPow10[decimals];
            value = negative ? -v : v;
            p_ = q;
            return true;
        }
    }
    const char* start = p_;
    skipBlanks();
    if (p_ < end_ && *p_ == '+') ++p_;
    double v = 0;
    auto r = std::from_chars(p_, end_, v);
    if (r.ptr == p_ || (p_ > start && p_[-1] == '+' && p_ < end_ && *p_ == '-')) {
        p_ = start;
        return false;
    }
    p_ = r.ptr;
    value = v;
    return true;
}
