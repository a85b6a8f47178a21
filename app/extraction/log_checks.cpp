#include "app/extraction/log_checks.h"

#include <array>
#include <cstring>

#include <libdeflate.h>

namespace {

// The classic one-byte table of the reflected polynomial 0xEDB88320.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

constexpr auto kCrcTable = makeCrcTable();

inline int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the text from `from` to `to` that ends early at a zero byte.
inline int textSpan(const char* line, int from, int to) {
    if (to <= from) return 0;
    const void* zero = std::memchr(line + from, 0, static_cast<std::size_t>(to - from));
    return zero == nullptr ? to - from : static_cast<int>(static_cast<const char*>(zero) - (line + from));
}

}  // namespace

std::uint32_t UpdateCrc32(std::uint32_t crc, const void* data, std::size_t length) {
    // libdeflate's CRC-32 is the same polynomial with the register inverted
    // on the way in and out; undoing both gives the receiver's register. It
    // uses the processor's carry-less multiply where there is one.
    return ~static_cast<std::uint32_t>(libdeflate_crc32(~crc, data, length));
}

std::uint32_t CalcCrc32(std::uint32_t length, const void* data) {
    if (data == nullptr) return 0;
    return UpdateCrc32(0, data, length);
}

std::uint32_t CalcCrc32(const void* data, std::uint32_t length) { return CalcCrc32(length, data); }

std::uint32_t CalcCrc32Bytewise(std::uint32_t length, const void* data) {
    if (data == nullptr) return 0;
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t crc = 0;
    for (std::uint32_t i = 0; i < length; ++i) crc = kCrcTable[(p[i] ^ crc) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint8_t NmeaChecksum(int length, const char* data) {
    std::uint8_t sum = 0;
    if (data == nullptr) return 0;
    for (int i = 0; i < length; ++i) sum ^= static_cast<std::uint8_t>(data[i]);
    return sum;
}

namespace {

// Whether the check digits after the first star (at `firstStar`; the text
// ends at `lineEnd`) equal `crc`.
bool checkDigitsMatch(const char* line, int firstStar, int lineEnd, std::uint32_t crc) {
    int pos = firstStar + 1;
    while (pos < lineEnd && (line[pos] == ' ' || (line[pos] >= '\t' && line[pos] <= '\r'))) ++pos;
    std::uint32_t value = 0;
    for (int digits = 0; digits < 8 && pos < lineEnd; ++digits, ++pos) {
        int v = hexValue(line[pos]);
        if (v < 0) break;
        value = (value << 4) | static_cast<std::uint32_t>(v);
    }
    return value == crc;
}

}  // namespace

bool CheckLogCrc(const char* line, int length, int starPosition) {
    if (line == nullptr || starPosition < 1 || starPosition >= kLogCrcWorkArea) return false;
    if (length < 0) return false;
    int end = starPosition < length ? starPosition : length;
    int checked = textSpan(line, 1, end);
    std::uint32_t crc = CalcCrc32(static_cast<std::uint32_t>(checked), line + 1);

    // The digits are read after the FIRST star of the line (up to a zero byte).
    int lineEnd = textSpan(line, 0, length);
    const void* star = std::memchr(line, '*', static_cast<std::size_t>(lineEnd));
    if (star == nullptr) return false;
    return checkDigitsMatch(line, static_cast<int>(static_cast<const char*>(star) - line), lineEnd, crc);
}

bool CheckLogCrcOfZeroFreeLine(const char* line, int length, int starPosition, int firstStar) {
    if (line == nullptr || starPosition < 1 || starPosition >= kLogCrcWorkArea) return false;
    if (length < 0 || firstStar < 0) return false;
    const int end = starPosition < length ? starPosition : length;
    const std::uint32_t crc = CalcCrc32(static_cast<std::uint32_t>(end > 1 ? end - 1 : 0), line + 1);
    return checkDigitsMatch(line, firstStar, length, crc);
}

bool CheckNmeaChecksum(const char* line, int length, int starPosition) {
    if (line == nullptr || starPosition > kNmeaLineLimit || length > kNmeaLineLimit || starPosition < 1) {
        return false;
    }
    int end = starPosition < length ? starPosition : length;
    int checked = textSpan(line, 1, end);
    std::uint8_t sum = NmeaChecksum(checked, line + 1);
    if (starPosition + 2 >= length) return false;  // fewer than two characters follow the star
    static constexpr char kUpper[] = "0123456789ABCDEF";
    static constexpr char kLower[] = "0123456789abcdef";
    char c1 = line[starPosition + 1];
    char c2 = line[starPosition + 2];
    return (c1 == kUpper[sum >> 4] && c2 == kUpper[sum & 15]) ||
           (c1 == kLower[sum >> 4] && c2 == kLower[sum & 15]);
}

bool CheckLogLineCrc(std::string_view line) {
    const std::size_t length = line.size();
    std::size_t from = length >= 12 ? length - 12 : 0;
    std::size_t star = line.find('*', from);
    // Eight digits must follow the star inside the line.
    if (star == std::string_view::npos || star + 8 >= length) return false;
    std::uint32_t value = 0;
    for (std::size_t k = star + 1; k <= star + 8; ++k) {
        int v = hexValue(line[k]);
        if (v < 0) return false;
        value = (value << 4) | static_cast<std::uint32_t>(v);
    }
    if (star <= 1) return value == 0;
    return CalcCrc32(static_cast<std::uint32_t>(star - 1), line.data() + 1) == value;
}

bool CheckLogLineCrc(const char* line) {
    if (line == nullptr) return false;
    return CheckLogLineCrc(std::string_view(line));
}

int FindLastStar(std::string_view line) {
    std::size_t star = line.rfind('*');
    return star == std::string_view::npos ? -1 : static_cast<int>(star);
}
