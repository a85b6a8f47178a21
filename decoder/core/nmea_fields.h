// Field access and field conversion shared by every NMEA sentence parser: the
// field list of one sentence, and the rules by which a field text becomes a
// record value. A field that is empty, absent or does not convert has no value:
// the record field keeps its pre-set no-value bytes. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "decoder/include/sarnel.h"

namespace sarnel {

// The fields of one sentence, split at every ","; field 0 is the address field
// ("$GPGGA"), the checksum is cut off the last field. Views point into the
// object's own work buffer, so a copy of the object is independent.
class NmeaFields {
public:
    static constexpr size_t kWorkBytes = 1024;  // at most 1023 characters are split

    NmeaFields() = default;
    NmeaFields(const NmeaFields& other);
    NmeaFields& operator=(const NmeaFields& other);

    // Splits the sentence and cuts the last field before its first "*"; gives
    // the number of fields (commas + 1).
    int split(std::string_view sentence);
    int count() const { return count_; }
    // Field i for 0 <= i < count, field count + i for -(count - 1) <= i <= -1,
    // otherwise an empty text.
    std::string_view get(int i) const;

private:
    char work_[kWorkBytes] = {};
    uint16_t start_[kWorkBytes] = {};
    uint16_t length_[kWorkBytes] = {};
    int count_ = 0;
};

inline std::string_view getField(const NmeaFields& fields, int i) { return fields.get(i); }

// Decimal integer at the start of the text (leading blanks and a sign allowed);
// false when the text holds none or it lies outside the signed 32-bit range.
bool parseIntFieldTo(std::string_view text, int32_t& value);
// The same as an optional (inline, so that the result stays in registers).
inline std::optional<int32_t> parseIntField(std::string_view text) {
    int32_t v;
    if (parseIntFieldTo(text, v)) return v;
    return std::nullopt;
}
// Decimal real at the start of the text (fraction and exponent allowed); empty
// when none or out of the range of double.
std::optional<double> parseRealField(std::string_view text);
// The same, converted straight to float (empty when out of the float range).
std::optional<float> parseFloatField(std::string_view text);
// Real field narrowed to float; empty when it has no value or does not fit.
std::optional<float> parseRealAsFloat(std::string_view text);
// Hexadecimal number at the start of the text (leading blanks, a sign and a
// "0x" prefix allowed); ok false and 0x80000000 when none or out of range.
int32_t hexFieldToInt(std::string_view text, bool& ok);

// hhmmss.sss: writes all four parts or none of them; gives whether it did.
// The fraction is scaled to milliseconds whatever its number of digits
// ("5" is 500 ms, "12" 120 ms, "1234" 123 ms).
bool parseTimeField(uint8_t& hour, uint8_t& minute, uint8_t& second, uint16_t& millisecond,
                    std::string_view text);
// ddmmyy: year = 2000 + the digits from the 5th character on; all or none.
bool parseDateField(uint16_t& year, uint8_t& month, uint8_t& day, std::string_view text);
// ddmm.mmmm (latitude, 2 degree digits) or dddmm.mmmm (longitude, 3); negative
// unless the hemisphere is exactly "N" or "E".
std::optional<double> parseLatitude(std::string_view number, std::string_view hemisphere);
std::optional<double> parseLongitude(std::string_view number, std::string_view hemisphere);

// Copies text into a fixed text field: at most size - 1 characters and a NUL.
void copyTextField(char* field, size_t size, std::string_view text);
template <size_t N>
inline void copyTextField(char (&field)[N], std::string_view text) {
    copyTextField(field, N, text);
}

}  // namespace sarnel
