// The number writer and the text reader against the C library on a generated
// table of values: every byte a table gets from the writer is the byte
// snprintf gives, and every value the reader takes from a text is the value
// strtod / strtof / sscanf take. Halfway cases of every precision, their
// neighbours, subnormals, signed zeros, infinities, not-a-numbers, integer
// limits, and every conversion the tables are written with.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/extraction/number_format.h"
#include "app/extraction/text_reader.h"

namespace {

// The reference text: what the C library itself gives for one value. The value goes through
// varargs as it is, so T has to be the type the conversion expects. 512 bytes hold the longest
// text asked for here: -DBL_MAX with 20 decimals takes 1 + 309 + 1 + 20 = 331 characters.
template <class T>
std::string Printf(const char* format, T value) {
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The values: special ones, halfway cases for each precision up to 17 and
// their neighbours, powers of two and ten around the writer's limits,
// subnormals, and random doubles over the whole exponent range.
std::vector<double> TableOfDoubles() {
    // Some literals do not survive as written. 9007199254740993 is 2^53 + 1, which no double
    // holds, so it becomes 2^53 like the entry before it, and 9223372036854775807.0 becomes 2^63.
    // DBL_MIN / 3 is subnormal.
    std::vector<double> v = {0.0,
                             -0.0,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             DBL_MIN,
                             -DBL_MIN,
                             DBL_TRUE_MIN,
                             -DBL_TRUE_MIN,
                             DBL_MIN / 3,
                             DBL_MAX,
                             -DBL_MAX,
                             FLT_MAX,
                             FLT_MIN,
                             static_cast<double>(FLT_TRUE_MIN),
                             9007199254740992.0,
                             9007199254740993.0,
                             9223372036854775807.0,
                             18446744073709551616.0,
                             1e9,
                             999999999.9995,
                             0.1,
                             0.3,
                             2.675,
                             1.005,
                             -1.0005,
                             345600.1005,
                             32.59535912622,
                             -85.29567789741,
                             1e-7,
                             5e-324,
                             1e300,
                             -1e-300};
    for (int e = -30; e <= 30; ++e) {
        v.push_back(std::pow(10.0, e));
        v.push_back(-std::pow(10.0, e) * 0.5);
    }
    // 2^-1074 is the smallest subnormal double. Steps of 7 give 300 powers and end at 2^1019,
    // since the next, 2^1026, would lie beyond the range.
    for (int e = -1074; e <= 1023; e += 7) v.push_back(std::ldexp(1.0, e));
    // value = a + b / 2^(n+1) with b odd: exactly n+1 decimals, the last a 5,
    // so it lies halfway between two texts of n decimals.
    std::mt19937_64 random(20261215);
    // For n = 2 the fraction is b / 8: b = 3 gives 0.375, halfway between 0.37 and 0.38. Whole
    // parts have at most 17 bits and fractions at most 18, so the sum is exact and the tie is not
    // lost to rounding.
    for (int n = 0; n <= 17; ++n) {
        for (int k = 0; k < 40; ++k) {
            const double whole = static_cast<double>(random() % (k < 20 ? 10 : 100000));
            // Setting the lowest bit makes the numerator odd, so the fraction cannot be reduced
            // and really needs n + 1 decimals. For n = 0 it can only be 1, which gives whole +
            // 0.5.
            const std::uint64_t odd = (random() % (std::uint64_t{1} << std::min(n + 1, 20))) | 1u;
            double h = whole + std::ldexp(static_cast<double>(odd), -(n + 1));
            if (k % 2 != 0) h = -h;
            v.push_back(h);
            // One representable step to either side it is no longer a tie, and the rounding must
            // go to the nearer text however small the step.
            v.push_back(std::nextafter(h, HUGE_VAL));
            v.push_back(std::nextafter(h, -HUGE_VAL));
        }
    }
    for (int k = 0; k < 3000; ++k) {
        std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        v.push_back(d);
        // Log-like values: a handful of digits around the point.
        const double scale = std::pow(10.0, static_cast<int>(random() % 12) - 4);
        // The first factor runs from -1000000 to 999999.999 in steps of 0.001 and the scale from
        // 1e-4 to 1e7, so the magnitudes stay near or below 1e13. The generator's seed is fixed,
        // so each run tests the same values; one more draw anywhere above would change the ones
        // after it.
        v.push_back((static_cast<double>(random() % 2000000000) - 1e9) / 1e3 * scale);
    }
    return v;
}

// Built on the first call and kept, so the tests that walk the table share one copy.
const std::vector<double>& Doubles() {
    static const std::vector<double> values = TableOfDoubles();
    return values;
}

std::string Show(double value) { return Printf("%a", value); }

// Goes two ways to the same text: AppendFixed, which has to agree for each value and precision,
// and WriteFixed into a plain buffer, which is compared only when it returns an end.
TEST(NumberDifferential, FixedWriterGivesPrintfsBytesAtEveryPrecision) {
    for (double value : Doubles()) {
        for (int precision = 0; precision <= 20; ++precision) {
            std::string ours;
            rowformat::AppendFixed(ours, value, precision);
            char format[8];
            std::snprintf(format, sizeof format, "%%.%df", precision);
            ASSERT_EQ(ours, Printf(format, value)) << Show(value) << " at precision " << precision;
            char direct[rowformat::kFixedRoom];
            // On a null return the value is passed over here. Otherwise the text runs from direct
            // up to the returned end, which is why the string is made from two pointers and not
            // from a terminated text.
            if (char* end = rowformat::WriteFixed(direct, value, precision)) {
                ASSERT_EQ(std::string(direct, end), Printf(format, value)) << Show(value) << " at " << precision;
            }
        }
    }
}

// Every conversion of a floating value the tables are written with.
TEST(NumberDifferential, RowWriterGivesPrintfsBytesForEveryFloatingConversion) {
    // Each entry holds its format twice, as data for snprintf and as a literal inside the call to
    // AppendRow. Both have to be the same text, or the test would compare two different
    // conversions.
    struct Conversion {
        const char* format;
        std::function<void(std::string&, double)> append;
    };
    // A width smaller than the number's text changes nothing, but infinity is short: "%-5.6f" of
    // it is "inf" and two blanks. So even a format that never pads a finite value tests the
    // padding.
    const Conversion conversions[] = {
        {"%f", [](std::string& s, double v) { AppendRow(s, "%f", v); }},
        {"%lf", [](std::string& s, double v) { AppendRow(s, "%lf", v); }},
        {"%.1f", [](std::string& s, double v) { AppendRow(s, "%.1f", v); }},
        {"%.2f", [](std::string& s, double v) { AppendRow(s, "%.2f", v); }},
        {"%.2lf", [](std::string& s, double v) { AppendRow(s, "%.2lf", v); }},
        {"%.3f", [](std::string& s, double v) { AppendRow(s, "%.3f", v); }},
        {"%.3lf", [](std::string& s, double v) { AppendRow(s, "%.3lf", v); }},
        {"%.4f", [](std::string& s, double v) { AppendRow(s, "%.4f", v); }},
        {"%.4lf", [](std::string& s, double v) { AppendRow(s, "%.4lf", v); }},
        {"%.5f", [](std::string& s, double v) { AppendRow(s, "%.5f", v); }},
        {"%.6f", [](std::string& s, double v) { AppendRow(s, "%.6f", v); }},
        {"%.6lf", [](std::string& s, double v) { AppendRow(s, "%.6lf", v); }},
        {"%.7f", [](std::string& s, double v) { AppendRow(s, "%.7f", v); }},
        {"%.9f", [](std::string& s, double v) { AppendRow(s, "%.9f", v); }},
        {"%.9lf", [](std::string& s, double v) { AppendRow(s, "%.9lf", v); }},
        {"%.10f", [](std::string& s, double v) { AppendRow(s, "%.10f", v); }},
        {"%.11f", [](std::string& s, double v) { AppendRow(s, "%.11f", v); }},
        {"%.11lf", [](std::string& s, double v) { AppendRow(s, "%.11lf", v); }},
        {"%5.3f", [](std::string& s, double v) { AppendRow(s, "%5.3f", v); }},
        {"%9.1f", [](std::string& s, double v) { AppendRow(s, "%9.1f", v); }},
        {"%10.3f", [](std::string& s, double v) { AppendRow(s, "%10.3f", v); }},
        {"%10.1lf", [](std::string& s, double v) { AppendRow(s, "%10.1lf", v); }},
        {"%10.5lf", [](std::string& s, double v) { AppendRow(s, "%10.5lf", v); }},
        {"%13.5lf", [](std::string& s, double v) { AppendRow(s, "%13.5lf", v); }},
        {"%13.10f", [](std::string& s, double v) { AppendRow(s, "%13.10f", v); }},
        {"%13.11f", [](std::string& s, double v) { AppendRow(s, "%13.11f", v); }},
        {"%25.17lf", [](std::string& s, double v) { AppendRow(s, "%25.17lf", v); }},
        {"%-5.6f", [](std::string& s, double v) { AppendRow(s, "%-5.6f", v); }},
        {"%-6.9f", [](std::string& s, double v) { AppendRow(s, "%-6.9f", v); }},
        {"%13.5e", [](std::string& s, double v) { AppendRow(s, "%13.5e", v); }},
        {"%17.9e", [](std::string& s, double v) { AppendRow(s, "%17.9e", v); }},
        {"%18.8e", [](std::string& s, double v) { AppendRow(s, "%18.8e", v); }},
        {"%18.9e", [](std::string& s, double v) { AppendRow(s, "%18.9e", v); }},
        {"%18.10e", [](std::string& s, double v) { AppendRow(s, "%18.10e", v); }},
        {"%25.16e", [](std::string& s, double v) { AppendRow(s, "%25.16e", v); }},
        {"%25.17e", [](std::string& s, double v) { AppendRow(s, "%25.17e", v); }},
        {"%G", [](std::string& s, double v) { AppendRow(s, "%G", v); }},
    };
    for (const Conversion& c : conversions) {
        for (double value : Doubles()) {
            std::string ours;
            c.append(ours, value);
            ASSERT_EQ(ours, Printf(c.format, value)) << c.format << " of " << Show(value);
        }
    }
}

// The int and unsigned arguments are cut from the wide value before either side sees them:
// 4294967296 becomes 0 and LLONG_MAX becomes -1. Both sides get the same arguments, so only the
// writing is compared.
TEST(NumberDifferential, RowWriterGivesPrintfsBytesForIntegersAtTheirLimits) {
    const long long values[] = {0,       1,        -1,        9,         10,         99,        100,      -100,
                                32767,   -32768,   65535,     65536,     INT_MAX,    INT_MIN,   INT_MAX - 1,
                                INT_MIN + 1, UINT_MAX, 4294967296LL, LLONG_MAX, LLONG_MIN, 1000000000, -999999999};
    for (long long wide : values) {
        const int v = static_cast<int>(wide);
        const unsigned u = static_cast<unsigned>(wide);
        std::string ours;
        AppendRow(ours, "%d|%i|%3i|%2i|%5i|%3d|%5d|%02d|%u|%x|%05x|%02x|%08x|%c|", v, v, v, v, v, v, v, v, u, u, u, u,
                  u, static_cast<char>('A' + (u % 26)));
        AppendRow(ours, "%lld|%ld|%lX", wide, static_cast<long>(wide), static_cast<unsigned long>(wide));
        char expected[512];
        int n = std::snprintf(expected, sizeof expected, "%d|%i|%3i|%2i|%5i|%3d|%5d|%02d|%u|%x|%05x|%02x|%08x|%c|", v, v,
                              v, v, v, v, v, v, u, u, u, u, u, static_cast<char>('A' + (u % 26)));
        // n is where the first text ended, so this one starts on its terminating zero and the two
        // join without a gap.
        std::snprintf(expected + n, sizeof expected - static_cast<std::size_t>(n), "%lld|%ld|%lX", wide,
                      static_cast<long>(wide), static_cast<unsigned long>(wide));
        ASSERT_EQ(ours, expected) << wide;
    }
    std::string text;
    // "%%" takes no argument, so three texts serve four conversions. "%.20s" stops after 20
    // characters, and the empty text leaves nothing after the last bar.
    AppendRow(text, "%s|%.20s|%%|%s", "BESTPOSA", "A text longer than twenty characters", "");
    EXPECT_EQ(text, "BESTPOSA|A text longer than t|%|");
}

// Equality by bits, because == would take 0.0 and -0.0 for the same. Not-a-numbers count as equal
// when their signs agree; their other bits are left out of the comparison.
template <class T>
bool SameBits(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads `text` with every number conversion of the reader over an exact copy
// (no terminating zero after it) and with sscanf, and compares the values
// and the characters taken.
void ExpectReadsLikeTheCLibrary(const std::string& text) {
    const std::unique_ptr<char[]> exact(new char[text.size() + 1]);
    std::memcpy(exact.get(), text.data(), text.size());
    const char* const begin = exact.get();
    const char* const end = begin + text.size();
    // The readers are told where to stop by end; sscanf and strtod need a terminating zero and so
    // get this text instead of the copy.
    const char* c = text.c_str();
    {
        double expected = 0, got = 0;
        int taken = -1;
        // %n stores how many characters were taken and does not count in the result, so 1 means
        // that the number itself was read. Leading blanks are included: " \t12" gives 4 under %d.
        const bool ok = std::sscanf(c, "%lf%n", &expected, &taken) == 1;
        const char* p = begin;
        ASSERT_EQ(textread::ReadDouble(p, end, got), ok) << "%lf of [" << text << "]";
        if (ok) {
            ASSERT_TRUE(SameBits(got, expected)) << "%lf of [" << text << "]";
            ASSERT_EQ(p - begin, taken) << "%lf of [" << text << "]";
        }
        // atof takes the same value as strtod.
        ASSERT_TRUE(SameBits(textread::DoubleOf(std::string_view(begin, text.size())), std::strtod(c, nullptr)))
            << "atof of [" << text << "]";
    }
    {
        // Floats get a comparison of their own: a value rounded to double first and then to float
        // can land one step away from the value rounded once.
        float expected = 0, got = 0;
        int taken = -1;
        const bool ok = std::sscanf(c, "%f%n", &expected, &taken) == 1;
        const char* p = begin;
        ASSERT_EQ(textread::ReadFloat(p, end, got), ok) << "%f of [" << text << "]";
        if (ok) {
            ASSERT_TRUE(SameBits(got, expected)) << "%f of [" << text << "]";
            ASSERT_EQ(p - begin, taken) << "%f of [" << text << "]";
        }
    }
    // Base 0 lets the prefix choose, as %i does: "0777" is 777 under %d and 511 under %i, and of
    // "08" %i takes just the 0.
    for (auto [format, base] : {std::pair{"%d%n", 10}, std::pair{"%i%n", 0}}) {
        int expected = 0, got = 0;
        int taken = -1;
        const bool ok = std::sscanf(c, format, &expected, &taken) == 1;
        const char* p = begin;
        ASSERT_EQ(textread::ReadInt(p, end, got, base), ok) << format << " of [" << text << "]";
        if (ok) {
            ASSERT_EQ(got, expected) << format << " of [" << text << "]";
            ASSERT_EQ(p - begin, taken) << format << " of [" << text << "]";
        }
    }
    {
        unsigned expected = 0, got = 0;
        int taken = -1;
        const bool ok = std::sscanf(c, "%x%n", &expected, &taken) == 1;
        const char* p = begin;
        ASSERT_EQ(textread::ReadHex(p, end, got), ok) << "%x of [" << text << "]";
        if (ok) {
            ASSERT_EQ(got, expected) << "%x of [" << text << "]";
            ASSERT_EQ(p - begin, taken) << "%x of [" << text << "]";
        }
    }
    {
        // No %n here, so the long readers are compared by result and value and not by the
        // characters they take.
        long expected = 0, got = 0;
        unsigned long expectedU = 0, gotU = 0;
        const bool ok = std::sscanf(c, "%ld", &expected) == 1;
        const bool okU = std::sscanf(c, "%lu", &expectedU) == 1;
        const char* p = begin;
        ASSERT_EQ(textread::ReadSigned(p, end, 10, got), ok) << "%ld of [" << text << "]";
        if (ok) {
            ASSERT_EQ(got, expected) << "%ld of [" << text << "]";
        }
        p = begin;
        ASSERT_EQ(textread::ReadUnsigned(p, end, 10, gotU), okU) << "%lu of [" << text << "]";
        if (okU) {
            ASSERT_EQ(gotU, expectedU) << "%lu of [" << text << "]";
        }
    }
}

// Writes each value in nine formats and gives each text to the whole set of readers, so "0.500"
// also goes through the integer ones, which have to stop at the point. "%18.9e" starts with
// blanks, three of them for 1.0, which have to be skipped.
TEST(NumberDifferential, ReaderTakesTheCLibrarysValueOfEveryWrittenText) {
    for (double value : Doubles()) {
        for (const char* format : {"%.17g", "%.3f", "%.6f", "%.11f", "%f", "%18.9e", "%25.17e", "%a", "%G"}) {
            const std::string text = Printf(format, value);
            ExpectReadsLikeTheCLibrary(text);
            ExpectReadsLikeTheCLibrary(text + ",");
            // An ASSERT in a called function leaves that function only; without this the loops
            // would go on after the first mismatch.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(NumberDifferential, ReaderTakesTheCLibrarysValueOfIntegerLimitsAndOddTexts) {
    // Limits stand beside the next number out of range. Some decimals sit around rounding edges:
    // half the smallest subnormal is about 2.47e-324, so "2.4e-324" becomes 0 and "2.5e-324"
    // becomes 4.9e-324. As a float "3.4028235e38" is the largest finite value and "3.4028236e38"
    // is infinity. For unfinished forms such as "1e" and "0x" the expectation is whatever the C
    // library makes of them.
    const char* texts[] = {
        "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296", "9223372036854775807",
        "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
        "18446744073709551616", "99999999999999999999999", "-99999999999999999999999", "7fffffff", "80000000",
        "ffffffff", "100000000", "0x7fffffff", "0xffffffffffffffff", "0x1ffffffffffffffff", "-0x1", "0", "-0", "+0",
        "00", "0x", "0X,", "-0x", "-0X_", "08", "0777", "-0777", "1e308", "1e309", "-1e309", "2e-308", "4.9e-324", "2.4e-324",
        "2.5e-324", "1e-400", "3.4028235e38", "3.4028236e38", "1.4e-45", "7e-46", "0.1e1", ".5", "5.", ".", "-.",
        "+-1", " \t12", "\n-7.5e+3x", "1e", "1e+", "1E-", "inf", "-INF", "infinity", "infinit", "nan", "NAN(1)",
        "-nan", "0x1p-1074", "0x1.fffffffffffffp1023", "0x1p1024", "0x.8p1", "0xp1", "1.7976931348623157e308",
        "1.7976931348623158e308", "1.7976931348623159e308", "9007199254740993", "0.30000000000000004",
        "123456789012345678901234567890.123456789", "0.000000000000000000000000000000000000000000001",
    };
    for (const char* text : texts) {
        ExpectReadsLikeTheCLibrary(text);
        ExpectReadsLikeTheCLibrary(std::string(text) + ",*");
        if (HasFatalFailure()) return;
    }
}

}  // namespace
