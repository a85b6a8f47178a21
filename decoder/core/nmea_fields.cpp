/*
 * Cuts a sentence into fields and turns field texts into numbers, times, dates and coordinates.
 * split must run first; it copies the sentence into the object and notes where each field starts
 * and how long it is, and get hands out views from those notes. The integer conversions share
 * leadingInteger and the real ones leadingReal, and the time, date and coordinate parsers are
 * built on these. Conversions read the start of a text and ignore what follows the number, so
 * "12abc" reads as 12.
 */
#include "decoder/core/nmea_fields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace sarnel {

NmeaFields::NmeaFields(const NmeaFields& other) { *this = other; }

// Offsets count from the start of work_, so they stay right in the copy. Those past count_ are not
// copied, because get refuses such indexes.
NmeaFields& NmeaFields::operator=(const NmeaFields& other) {
    if (this != &other) {
        std::memcpy(work_, other.work_, sizeof work_);
        std::memcpy(start_, other.start_, sizeof(start_[0]) * other.count_);
        std::memcpy(length_, other.length_, sizeof(length_[0]) * other.count_);
        count_ = other.count_;
    }
    return *this;
}

int NmeaFields::split(std::string_view sentence) {
    // With at most 1023 characters there are at most 1024 fields, which is just what start_ and
    // length_ can hold.
    const size_t n = std::min(sentence.size(), kWorkBytes - 1);
    std::memcpy(work_, sentence.data(), n);
    work_[n] = '\0';
    count_ = 0;
    size_t begin = 0;
    for (size_t i = 0; i <= n; ++i) {
        // The end of the text closes a field too, so "$GPGLL,,5*47" gives three fields of lengths
        // 6, 0 and 1 once the checksum is cut. An empty sentence gives one empty field, so the
        // last index below is at least 0.
        if (i == n || work_[i] == ',') {
            start_[count_] = static_cast<uint16_t>(begin);
            length_[count_] = static_cast<uint16_t>(i - begin);
            ++count_;
            begin = i + 1;
        }
    }
    // The checksum is not part of the last field.
    const int last = count_ - 1;
    const void* star = std::memchr(work_ + start_[last], '*', length_[last]);
    if (star != nullptr)
        length_[last] = static_cast<uint16_t>(static_cast<const char*>(star) - (work_ + start_[last]));
    return count_;
}

// With 14 fields, -1 gives field 13 and -13 gives field 1; -14 gives an empty text, so the address
// field is reached by index 0 alone. Before the first split every index gives an empty text.
std::string_view NmeaFields::get(int i) const {
    if (i < 0) {
        if (i < -(count_ - 1)) return {};
        i += count_;
    }
    if (i >= count_) return {};
    return std::string_view(work_ + start_[i], length_[i]);
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view skipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return text.substr(i);
}

// Digits (and a sign) the way the C library's integer reading takes them; the
// value saturates far outside the 32-bit range, which the callers refuse.
template <int Base>
std::optional<int64_t> leadingInteger(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && isBlank(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if constexpr (Base == 16) {
        // The prefix is skipped when a hexadecimal digit follows it. Otherwise the "0" itself is
        // the number, so "0xG" reads as 0 rather than as no value.
        if (end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
            std::isxdigit(static_cast<unsigned char>(p[2])))
            p += 2;
    }
    constexpr uint64_t kSaturate = uint64_t{1} << 40;
    uint64_t value = 0;
    const char* const first = p;
    for (; p != end; ++p) {
        unsigned d;
        const char c = *p;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if constexpr (Base == 16) {
            if (c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            else
                break;
        } else {
            break;
        }
        // Further digits are passed over once the value reaches 2^40. The last step before that
        // stays below 2^45, so a long digit string cannot wrap round into the 32-bit range and be
        // taken for a small number.
        if (value < kSaturate) value = value * Base + d;
    }
    // No digit was read: the text is empty, blank, a lone sign or starts with another character.
    if (p == first) return std::nullopt;
    const int64_t v = static_cast<int64_t>(value);
    return negative ? -v : v;
}

}  // namespace

// On failure value is left unwritten, so a caller must test the result before using it.
bool parseIntFieldTo(std::string_view text, int32_t& value) {
    const auto v = leadingInteger<10>(text);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(*v);
    return true;
}

// The signed range holds for hexadecimal too: "7FFFFFFF" is accepted and "FFFFFFFF" is refused.
// "-80000000" is valid and gives the same number as a failure, so callers must look at ok.
int32_t hexFieldToInt(std::string_view text, bool& ok) {
    const auto v = leadingInteger<16>(text);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) {
        ok = false;
        return std::numeric_limits<int32_t>::min();
    }
    ok = true;
    return static_cast<int32_t>(*v);
}

namespace {
// std::from_chars takes neither leading blanks nor a plus sign, so both are removed first. It
// always uses "." as the decimal point, whatever the locale.
template <typename Real>
std::optional<Real> leadingReal(std::string_view text) {
    text = skipBlanks(text);
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-') return std::nullopt;  // "+-1" is no number
    }
    Real value{};
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value,
                                     std::chars_format::general);
    if (res.ec != std::errc()) return std::nullopt;
    return value;
}
}  // namespace

std::optional<double> parseRealField(std::string_view text) { return leadingReal<double>(text); }

// Rounds the decimal text once, straight to float. parseRealAsFloat rounds to double first and
// then to float, so the last bit can differ in rare cases.
std::optional<float> parseFloatField(std::string_view text) { return leadingReal<float>(text); }

std::optional<float> parseRealAsFloat(std::string_view text) {
    const auto v = parseRealField(text);
    if (!v) return std::nullopt;
    // A finite double beyond the float range must not reach the cast, whose result would be
    // undefined; "1e39" therefore gives no value.
    if (std::isfinite(*v) && std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*v);
}

// "123519.5" gives 12, 35, 19 and 500 ms. Eight characters are the least that hold six digits, the
// point and one digit of the fraction, so a time without a fraction is refused.
bool parseTimeField(uint8_t& hour, uint8_t& minute, uint8_t& second, uint16_t& millisecond,
                    std::string_view text) {
    if (text.size() < 8) return false;
    const auto h = parseIntField(text.substr(0, 2));
    const auto m = parseIntField(text.substr(2, 2));
    const auto s = parseIntField(text.substr(4, 2));
    // The fraction after the point, scaled to thousandths of a second.
    const std::string_view fraction = text.substr(7);
    const auto f = parseIntField(fraction);
    if (!h || !m || !s || !f) return false;
    int64_t ms = *f;
    size_t digits = 0;
    while (digits < fraction.size() && fraction[digits] >= '0' && fraction[digits] <= '9') ++digits;
    // "5" is multiplied by ten twice to 500; "1234" is divided once to 123. The count covers
    // leading zeros as well, so "05" becomes 50. The 64-bit type leaves room for the
    // multiplication.
    if (digits > 0 && ms >= 0 && fraction[0] >= '0' && fraction[0] <= '9') {
        for (size_t i = digits; i < 3; ++i) ms *= 10;
        for (size_t i = 3; i < digits; ++i) ms /= 10;
    }
    // The outputs are written after all four parts have converted, which keeps them untouched on
    // failure.
    hour = static_cast<uint8_t>(*h);
    minute = static_cast<uint8_t>(*m);
    second = static_cast<uint8_t>(*s);
    millisecond = static_cast<uint16_t>(ms);
    return true;
}

// "150624" gives day 15, month 6 and year 2024. The sum is made in 64 bits so that a long year
// text cannot overflow it.
bool parseDateField(uint16_t& year, uint8_t& month, uint8_t& day, std::string_view text) {
    if (text.size() < 5) return false;
    const auto d = parseIntField(text.substr(0, 2));
    const auto m = parseIntField(text.substr(2, 2));
    const auto y = parseIntField(text.substr(4));
    if (!d || !m || !y) return false;
    year = static_cast<uint16_t>(2000 + static_cast<int64_t>(*y));
    month = static_cast<uint8_t>(*m);
    day = static_cast<uint8_t>(*d);
    return true;
}

namespace {
// "4807.038" with two degree digits gives 48 + 7.038 / 60 = 48.1173. The length test asks for at
// least one character of minutes after the degrees.
std::optional<double> parseCoordinate(std::string_view number, size_t degreeDigits,
                                      bool positive) {
    if (number.size() < degreeDigits + 1) return std::nullopt;
    const auto degrees = parseIntField(number.substr(0, degreeDigits));
    const auto minutes = parseRealField(number.substr(degreeDigits));
    if (!degrees || !minutes) return std::nullopt;
    const double value = static_cast<double>(*degrees) + *minutes / 60.0;
    return positive ? value : -value;
}
}  // namespace

std::optional<double> parseLatitude(std::string_view number, std::string_view hemisphere) {
    return parseCoordinate(number, 2, hemisphere == "N");
}

std::optional<double> parseLongitude(std::string_view number, std::string_view hemisphere) {
    return parseCoordinate(number, 3, hemisphere == "E");
}

// The rest of the field is zeroed, so no bytes of an earlier, longer text remain. A size of 0 must
// return first, because size - 1 would wrap round to a huge length.
void copyTextField(char* field, size_t size, std::string_view text) {
    if (size == 0) return;
    const size_t n = std::min(text.size(), size - 1);
    if (n != 0) std::memcpy(field, text.data(), n);  // an empty view may have no data

    std::memset(field + n, 0, size - n);
}

}  // namespace sarnel
