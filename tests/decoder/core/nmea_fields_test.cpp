// Field list and field conversions shared by the NMEA parsers.
#include "decoder/core/nmea_fields.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace sarnel {
namespace {

// Splits a sentence into fields and converts single fields to numbers, times, dates, coordinates
// and fixed-width text. The converters work on one piece of text each and share no state, so the
// tests can run in any order. Failure shows as an empty optional or a false flag, and the tests
// also check what the outputs hold afterwards.
TEST(NmeaFields, SplitsAtEveryCommaAndCutsTheChecksum) {
    NmeaFields f;
    EXPECT_EQ(f.split("$GPGGA,1,,3*7F"), 4);
    EXPECT_EQ(getField(f, 0), "$GPGGA");
    EXPECT_EQ(getField(f, 2), "");
    EXPECT_EQ(getField(f, 3), "3");
    // Negative indexes count back from the end: with 4 fields, -1 is field 3 and -3 is field 1.
    EXPECT_EQ(getField(f, -1), "3");
    EXPECT_EQ(getField(f, -3), "1");
    EXPECT_EQ(getField(f, -4), "");  // -(count) is outside
    EXPECT_EQ(getField(f, 4), "");
    NmeaFields copy = f;
    EXPECT_EQ(getField(copy, 1), "1");
}

TEST(NmeaFields, IntegerAndRealConversion) {
    EXPECT_EQ(parseIntField("12"), 12);
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit, but at least one digit must come first.
    EXPECT_EQ(parseIntField("  -7x"), -7);
    EXPECT_EQ(parseIntField("+3"), 3);
    EXPECT_FALSE(parseIntField("x1"));
    EXPECT_FALSE(parseIntField(""));
    // One above the largest 32-bit value fails, while the smallest, -2147483648, still fits.
    EXPECT_FALSE(parseIntField("2147483648"));
    EXPECT_EQ(parseIntField("-2147483648"), -2147483648LL);
    EXPECT_FALSE(parseIntField("99999999999999999999999"));
    EXPECT_DOUBLE_EQ(*parseRealField("545.4M"), 545.4);
    EXPECT_DOUBLE_EQ(*parseRealField(" 1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(*parseRealField("+2.5"), 2.5);
    EXPECT_FALSE(parseRealField("abc"));
    EXPECT_FALSE(parseRealField("1e999"));
    EXPECT_FALSE(parseRealAsFloat("1e300"));  // does not fit a float
    EXPECT_FLOAT_EQ(*parseRealAsFloat("0.9"), 0.9f);
}

TEST(NmeaFields, HexadecimalField) {
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"7", true, 7}, {"A", true, 10}, {" 0x1f", true, 31}, {"-1", true, -1},
        {"", false, INT32_MIN}, {"G", false, INT32_MIN}, {"100000000", false, INT32_MIN},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so the check fails if the function leaves
        // it unwritten.
        bool ok = !c.ok;
        // A failed conversion returns INT32_MIN. "100000000" is nine hex digits, one more than 32
        // bits hold.
        EXPECT_EQ(hexFieldToInt(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(NmeaFields, TimeFieldScalesTheFractionToMilliseconds) {
    const struct {
        const char* text;
        bool ok;
        uint16_t ms;
    } cases[] = {
        {"123519.00", true, 0},  {"123519.123", true, 123}, {"123519.12", true, 120},
        {"123519.5", true, 500},  // one digit: tenths, not milliseconds
        {"123519.1234", true, 123}, {"123519", false, 0xFFFF}, {"12a519.00", false, 0xFFFF},
        {"123519.", false, 0xFFFF},
    };
    for (const auto& c : cases) {
        uint8_t h = 0xFF, m = 0xFF, s = 0xFF;
        uint16_t ms = 0xFFFF;
        EXPECT_EQ(parseTimeField(h, m, s, ms, c.text), c.ok) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;
        if (c.ok) {
            EXPECT_EQ(h, 12);
            EXPECT_EQ(m, 35);
            EXPECT_EQ(s, 19);
        } else {
            // "12a519.00" begins with a good hour, yet the hour stays unset: nothing is stored
            // until the whole field has passed.
            EXPECT_EQ(h, 0xFF) << c.text;
        }
    }
}

TEST(NmeaFields, DateFieldAddsTwoThousand) {
    uint16_t y = 0xFFFF;
    uint8_t m = 0xFF, d = 0xFF;
    EXPECT_TRUE(parseDateField(y, m, d, "230394"));
    // Day, month, year, two digits each. 2000 is added whatever the year, so 94 becomes 2094 and
    // not 1994.
    EXPECT_EQ(y, 2094);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 23);
    uint16_t y2 = 0xFFFF;
    uint8_t m2 = 0xFF, d2 = 0xFF;
    EXPECT_FALSE(parseDateField(y2, m2, d2, "2303"));
    EXPECT_FALSE(parseDateField(y2, m2, d2, "23xx24"));
    EXPECT_EQ(y2, 0xFFFF);
    EXPECT_EQ(m2, 0xFF);
}

TEST(NmeaFields, CoordinatesAndHemispheres) {
    // Two digits of degrees, then minutes: 48 + 7.038 / 60 = 48.1173. Longitude has three degree
    // digits: 011 and 31.000 give 11 + 31 / 60 = 11.51667.
    EXPECT_NEAR(*parseLatitude("4807.038", "N"), 48.1173, 1e-9);
    EXPECT_NEAR(*parseLatitude("4807.038", "S"), -48.1173, 1e-9);
    // Only exactly "N" gives a positive latitude; an empty or longer hemisphere field counts as
    // south.
    EXPECT_NEAR(*parseLatitude("4807.038", ""), -48.1173, 1e-9);
    EXPECT_NEAR(*parseLatitude("4807.038", "NN"), -48.1173, 1e-9);
    EXPECT_NEAR(*parseLongitude("01131.000", "E"), 11.516666666, 1e-8);
    EXPECT_NEAR(*parseLongitude("01131.000", "W"), -11.516666666, 1e-8);
    // Degrees without minutes are no coordinate.
    EXPECT_FALSE(parseLatitude("48", "N"));
    EXPECT_FALSE(parseLongitude("011", "E"));
    EXPECT_FALSE(parseLatitude("48xx", "N"));
}

TEST(NmeaFields, TextFieldsAreCutToTheirWidth) {
    char field[5];
    // The fill proves that the terminator is written, not left over: five bytes hold four
    // characters and a NUL.
    std::memset(field, 'z', sizeof field);
    copyTextField(field, "abcdefgh");
    EXPECT_STREQ(field, "abcd");
    copyTextField(field, "ab");
    // Compares all five bytes, so the "cd" of the longer text must have been overwritten with
    // zeros.
    EXPECT_EQ(std::string(field, 5), std::string("ab\0\0\0", 5));
    // A view of no text (no data pointer at all) clears the field.
    copyTextField(field, std::string_view{});
    EXPECT_EQ(std::string(field, 5), std::string(5, '\0'));
}

}  // namespace
}  // namespace sarnel
