/*
 * Holds the bounded number readers and the chained Reader to the results of sscanf. One helper
 * compares value, success and stopping place for each conversion, and a second compares the
 * skipping functions with the converting ones, so skipping is tied to sscanf through the first.
 * Both are fed the fixed corner texts and then random ones. The remaining tests cover Reader
 * chains, where the position and the count of stored values carry over from step to step, and the
 * rule that nothing beyond the given end is used.
 */
#include "app/extraction/text_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Texts where the C library's conversions have corners: signs, lone points,
// exponents without digits, hexadecimal forms, infinities, not-a-numbers,
// out-of-range values, octal-looking integers, white space.
const std::vector<std::string> kTexts = {
    "0", "-0", "+5", " 5", "\t-7.25", "32.59535912622", "-85.29567789741", "00012.5", "5.", ".5", "-.5",
    ".", "-", "+", "-,", ".,", ".e1", "1e", "1e,", "1e+", "1e+,", "1E-5", "1.5e3x", "1.e5", ".5e",
    "1e999", "-1e999", "1e-999", "1e-320", "1e99999999999999999999", "123456789012345678901234567890",
    "0.000000000000000000000000123456789", "9007199254740993", "0.1", "16777217", "3.4e39", "1e-50",
    "inf", "INF,", "Infinity", "infinit,", "nan", "-nan", "NaN(abc)", "nanx",
    "0x1p3,", "0x,", "0x.,", "0x1.8p1", "0X.8", "00x1", "0x1g", "0xg", "-0x", "-0x10",
    "08", "017", "0", "99999999999", "-99999999999", "4294967296", "2147483648", "9223372036854775808",
    "-9223372036854775809", "18446744073709551616", "0xffffffffff", "a1", "fffffffff", "123456789abc", "+a",
    "+-1", "- 1", "", " ", "*4A", "03*49329266", "\"123\"", "SOL_COMPUTED",
};

// Plain equality would be wrong in two ways: a NaN never equals itself, and -0 equals +0. NaNs
// therefore match on sign alone, whatever their other bits, and other values must agree bit for
// bit, so reading "-0" as +0 fails.
template <class T>
bool sameValue(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The readers take the position by reference and advance it, so each block starts again from
// begin. "%n" stores how many characters sscanf used, leading white space included, without adding
// to its return value; that is why success is still 1. Value and position are compared only after
// a successful conversion. A failed ASSERT leaves just this helper, so callers that loop must
// check for failure themselves.
void expectLikeSscanf(const std::string& text) {
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    {
        double expected = -7, got = -7;
        int n = -1;
        const bool ok = std::sscanf(begin, "%lf%n", &expected, &n) == 1;
        const char* p = begin;
        ASSERT_EQ(textread::ReadDouble(p, end, got), ok) << "%lf of [" << text << "]";
        if (ok) {
            EXPECT_TRUE(sameValue(got, expected)) << "%lf of [" << text << "]: " << got << " vs " << expected;
            EXPECT_EQ(p - begin, n) << "%lf of [" << text << "]";
        }
    }
    {
        // Float gets its own block because its rounding and range differ from double: 16777217 is
        // 2^24 + 1, which a float can't hold, and 1e-50 becomes 0 in a float but not in a double.
        float expected = -7, got = -7;
        int n = -1;
        const bool ok = std::sscanf(begin, "%f%n", &expected, &n) == 1;
        const char* p = begin;
        ASSERT_EQ(textread::ReadFloat(p, end, got), ok) << "%f of [" << text << "]";
        if (ok) {
            EXPECT_TRUE(sameValue(got, expected)) << "%f of [" << text << "]";
            EXPECT_EQ(p - begin, n) << "%f of [" << text << "]";
        }
    }
    // Base 0 picks the base from the prefix as "%i" does: "017" is 17 in base 10 but 15 in base 0,
    // and "08" in base 0 stops before the 8 with the value 0.
    for (auto [format, base] : {std::pair{"%d%n", 10}, std::pair{"%i%n", 0}}) {
        int expected = -7, got = -7;
        int n = -1;
        const bool ok = std::sscanf(begin, format, &expected, &n) == 1;
        const char* p = begin;
        ASSERT_EQ(textread::ReadInt(p, end, got, base), ok) << format << " of [" << text << "]";
        if (ok) {
            EXPECT_EQ(got, expected) << format << " of [" << text << "]";
            EXPECT_EQ(p - begin, n) << format << " of [" << text << "]";
        }
    }
    {
        // "%x" also takes a sign and an optional 0x, and a negative value wraps: "-0x10" gives
        // 4294967280 in 32 bits.
        unsigned expected = 7, got = 7;
        int n = -1;
        const bool ok = std::sscanf(begin, "%x%n", &expected, &n) == 1;
        const char* p = begin;
        ASSERT_EQ(textread::ReadHex(p, end, got), ok) << "%x of [" << text << "]";
        if (ok) {
            EXPECT_EQ(got, expected) << "%x of [" << text << "]";
            EXPECT_EQ(p - begin, n) << "%x of [" << text << "]";
        }
    }
}

TEST(TextReader, ConversionsGiveTheCLibraryResults) {
    for (const std::string& text : kTexts) expectLikeSscanf(text);
}

TEST(TextReader, RandomDecimalNumbersGiveTheCLibraryResults) {
    // The fixed seed repeats the same texts on each run with the same library, so a failure can be
    // reproduced.
    std::mt19937_64 random(20261214);
    std::uniform_int_distribution<int> digits(1, 20), exponent(-30, 30), pick(0, 9);
    for (int i = 0; i < 20000; ++i) {
        std::string text = pick(random) < 3 ? "-" : "";
        // Leaves 0 to 7 digits before the point, so forms such as ".25" occur too; at least one
        // digit always follows the point, which keeps each text a valid number.
        const int before = digits(random) % 8;
        for (int d = 0; d < before; ++d) text += static_cast<char>('0' + pick(random));
        text += '.';
        const int after = digits(random);
        for (int d = 0; d < after; ++d) text += static_cast<char>('0' + pick(random));
        if (pick(random) < 2) text += "e" + std::to_string(exponent(random));
        text += ",";
        expectLikeSscanf(text);
        // Stops at the first bad text, since the helper's ASSERT can't end this loop.
        if (HasFailure()) return;
    }
}

// Passing over a number ends where converting it ends, and fails where the
// conversion fails, also when the text is cut inside the number; so does
// telling whether a "%f" value is above 0, which gives the answer of the
// converted value.
void expectSkipsLikeConversions(const std::string& text) {
    // Each prefix is tried, from empty to whole. The characters after the cut stay in memory, so a
    // function that ignored end would give a different result. For "1.5e3" the cuts include "1."
    // and "1.5e".
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const char* begin = text.data();
        const char* end = begin + cut;
        const char* read = begin;
        const char* skipped = begin;
        double value = 0;
        ASSERT_EQ(textread::SkipReal(skipped, end), textread::ReadDouble(read, end, value))
            << "%lf of [" << text.substr(0, cut) << "]";
        EXPECT_EQ(skipped, read) << "%lf of [" << text.substr(0, cut) << "]";
        read = skipped = begin;
        float single = 0;
        bool above = false;
        // The sign test must follow the value after rounding to float, not the digits: "1e-50" has
        // a nonzero digit but reads as 0, so above must be false. It is false for a NaN as well.
        ASSERT_EQ(textread::ReadFloatAboveZero(skipped, end, above), textread::ReadFloat(read, end, single))
            << "%f of [" << text.substr(0, cut) << "]";
        EXPECT_EQ(skipped, read) << "%f of [" << text.substr(0, cut) << "]";
        if (skipped == read) {
            EXPECT_EQ(above, single > 0) << "%f of [" << text.substr(0, cut) << "]";
        }
        read = skipped = begin;
        int integer = 0;
        ASSERT_EQ(textread::SkipDecimal(skipped, end), textread::ReadInt(read, end, integer, 10))
            << "%d of [" << text.substr(0, cut) << "]";
        EXPECT_EQ(skipped, read) << "%d of [" << text.substr(0, cut) << "]";
    }
}

TEST(TextReader, PassingOverANumberEndsWhereReadingItEnds) {
    for (const std::string& text : kTexts) expectSkipsLikeConversions(text);
    for (const std::string text : {"21066848.213,0.041", "-110708464.553,", "123456789012345678.5x", "-0x1p3",
                                    "0.0000000000000000001,", "0.00000000000000000001,", "-0.0,", "000.000",
                                    "0.000000000000000000000000000000000000000000000001",
                                    "1234567890123456789012345,", "7.e", "12345678e5", "-12345678.x"}) {
        expectSkipsLikeConversions(text);
    }
    std::mt19937_64 random(20261215);
    // Digits fill 40 of the 50 places, so about four in five characters are digits and many texts
    // hold a number long enough to be cut inside.
    const std::string alphabet = "0123456789012345678901234567890123456789.-+eExX ,*";
    std::uniform_int_distribution<std::size_t> length(1, 24), pick(0, alphabet.size() - 1);
    for (int i = 0; i < 5000 && !HasFailure(); ++i) {
        std::string text;
        for (std::size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];
        expectSkipsLikeConversions(text);
    }
}

TEST(TextReader, NothingIsReadAtOrPastTheEnd) {
    // The piece ends inside a number: the digits after it are not seen.
    const std::string text = "12345,678";
    const char* p = text.data();
    double v = 0;
    ASSERT_TRUE(textread::ReadDouble(p, text.data() + 3, v));
    EXPECT_EQ(v, 123);
    EXPECT_EQ(p, text.data() + 3);
    // An empty range must fail even though a digit stands at the position.
    p = text.data();
    EXPECT_FALSE(textread::ReadDouble(p, text.data(), v));
}

// After b fails on the "x", the later steps store nothing, so c keeps its 0. The count covers
// stored values only: the comma that matched after 1.5 is not in it.
TEST(TextReader, SequenceStopsAtTheFirstFailure) {
    const std::string text = "1.5,x,3";
    double a = 0, b = 0, c = 0;
    textread::Reader s(text.data(), text.data() + text.size());
    s.f64(a).ch(',').f64(b).ch(',').f64(c);
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(c, 0);
}

// A sign uses up one place of the width but leading white space does not: "+12345.00" splits into
// "+1", "23" and "45". A field also ends early at a character that doesn't fit, so "12345.00"
// gives 5 seconds. The last field is an integer, not a fraction: ".5" gives 5, not 50.
TEST(TextReader, TwoDigitFieldsLikeScanfWidth) {
    struct Case {
        const char* text;
        int count;
        int h, m, s, c;
    };
    const Case cases[] = {
        {"123456.5,", 4, 12, 34, 56, 5},   {"123456,", 3, 12, 34, 56, 0},     {"+12345.00", 4, 1, 23, 45, 0},
        {"12345.00", 4, 12, 34, 5, 0},     {"123456.789,", 4, 12, 34, 56, 78}, {" 123456.78", 4, 12, 34, 56, 78},
        {"1234567.8", 3, 12, 34, 56, 0},
    };
    for (const Case& c : cases) {
        int h = 0, m = 0, s = 0, hs = 0;
        textread::Reader seq(c.text, c.text + std::strlen(c.text));
        seq.dw(h, 2).dw(m, 2).dw(s, 2).ch('.').dw(hs, 2);
        int eh = 0, em = 0, es = 0, ec = 0;
        EXPECT_EQ(std::sscanf(c.text, "%02d%02d%02d.%02d", &eh, &em, &es, &ec), c.count) << c.text;
        EXPECT_EQ(seq.count(), c.count) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
        EXPECT_EQ(m, c.m) << c.text;
        EXPECT_EQ(s, c.s) << c.text;
        EXPECT_EQ(hs, c.c) << c.text;
    }
}

TEST(TextReader, ChainReadsLikeTheFormattedRead) {
    // Each text is read with "%d,%lf,%x,%f" by sscanf and by the reader.
    for (const char* text : {"12,3.5,1f,2.25", " -7, +1e3,FF,-0.5", "1,2", "x,1", "3,,4", "2147483648,1,0x1a,1",
                             "+5,nan,-1,inf", "", "0012,.5,,", "99999999999999999999,1,1,1", "-99999999999999999999,1,1,1"}) {
        int a = -1, a2 = -1;
        double b = -1, b2 = -1;
        unsigned c = 7, c2 = 7;
        float d = -1, d2 = -1;
        const int n = std::sscanf(text, "%d,%lf,%x,%f", &a, &b, &c, &d);
        textread::Reader r{std::string_view(text)};
        r.d(a2).ch(',').f64(b2).ch(',').x(c2).ch(',').f32(d2);
        // sscanf returns a negative EOF when the text ends before the first conversion, as for the
        // empty text; the reader reports 0 there.
        EXPECT_EQ(r.count(), n < 0 ? 0 : n) << text;
        if (n >= 1) {
            EXPECT_EQ(a2, a) << text;
        }
        // b == b is false only for a NaN, which would fail the comparison even when both sides
        // read one.
        if (n >= 2 && b == b) {
            EXPECT_EQ(b2, b) << text;
        }
        if (n >= 3) {
            EXPECT_EQ(c2, c) << text;
        }
        if (n >= 4) {
            EXPECT_EQ(d2, d) << text;
        }
    }
}

TEST(TextReader, FieldsCommasAndAutoBase) {
    textread::Reader c{std::string_view("ab,,c,d")};
    EXPECT_TRUE(c.skipField().ch(',').ok());
    // Works on a copy, so the failed step leaves c usable at the second comma. From there
    // skipCommas(2) passes that comma, then "c" and its comma, and ends at "d".
    textread::Reader empty = c;
    EXPECT_FALSE(empty.skipField().ok());  // an empty field is no match for %[^,]
    EXPECT_TRUE(c.skipCommas(2).ok());
    EXPECT_EQ(*c.pos(), 'd');
    EXPECT_FALSE(c.skipCommas(1).ok());
    EXPECT_EQ(*c.pos(), 'd');  // unchanged
    int v = 0;
    EXPECT_TRUE(textread::Reader(std::string_view("0017")).i(v).ok());
    EXPECT_EQ(v, 15);
    EXPECT_TRUE(textread::Reader(std::string_view("0x1F")).i(v).ok());
    EXPECT_EQ(v, 31);
    textread::Reader stop{std::string_view("000000008")};
    EXPECT_TRUE(stop.i(v).ok());  // octal reading stops at the 8
    EXPECT_EQ(v, 0);
    EXPECT_EQ(*stop.pos(), '8');
}

// The end pointer alone limits the read: the 3 lies directly behind it in memory, yet the value is
// 12 and the reader reports its end.
TEST(TextReader, NeverReadsPastItsLength) {
    const char text[] = {'1', '2', '3'};  // no terminating zero
    textread::Reader c(text, text + 2);
    int v = 0;
    EXPECT_TRUE(c.d(v).ok());
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(c.atEnd());
}

}  // namespace
