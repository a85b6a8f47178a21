/*
 * Holds the row writer to printf's text over flags, widths, precisions and length letters. Where
 * printf can serve as the reference, a value is formatted both ways and the two strings are
 * compared; where the arguments do not fit printf, such as a std::string or a null text, the
 * expected bytes are spelled out. Further tests cover a whole table row, the writing to a stream,
 * and the bare fixed-point function next to printf with its precision passed as an argument.
 */
#include "app/extraction/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

template <class T>
std::string viaPrintf(const char* format, T value) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// One format and value: AppendRow must give printf's text. The format is a
// literal at each call site, so the check at compile time runs too.
#define EXPECT_LIKE_PRINTF(format, value)                                         \
    do {                                                                          \
        std::string ours;                                                         \
        AppendRow(ours, format, value);                                           \
        EXPECT_EQ(ours, viaPrintf(format, value)) << format << " of " << (value); \
    } while (0)

const double kDoubles[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.0005, 0.0015, 0.0025, 1.0005, 2.675, 1e-7, 123456.7895,
    604799.9996, 604800.0, -123.456789012345, 1e15, 1e16, 1e22, 1.7976931348623157e308, 4.9e-324, 2.2250738585072014e-308,
    9.999999, 0.9999995, 99.995, 40.123456789012345, 116.987654321098765,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
};

TEST(AppendRow, FixedNotationLikePrintf) {
    for (double v : kDoubles) {
        EXPECT_LIKE_PRINTF("%f", v);
        EXPECT_LIKE_PRINTF("%lf", v);
        EXPECT_LIKE_PRINTF("%.0f", v);
        EXPECT_LIKE_PRINTF("%.1f", v);
        EXPECT_LIKE_PRINTF("%.2f", v);
        EXPECT_LIKE_PRINTF("%.3lf", v);
        EXPECT_LIKE_PRINTF("%.4lf", v);
        EXPECT_LIKE_PRINTF("%.11f", v);
        EXPECT_LIKE_PRINTF("%12.3f", v);
        EXPECT_LIKE_PRINTF("%-12.3f|", v);
        EXPECT_LIKE_PRINTF("%013.4f", v);
        EXPECT_LIKE_PRINTF("%+.2f", v);
        EXPECT_LIKE_PRINTF("% .2f", v);
        EXPECT_LIKE_PRINTF("%F", v);
        // '#' keeps the point even without decimals after it: 1.0 gives "1.".
        EXPECT_LIKE_PRINTF("%#.0f", v);
    }
}

TEST(AppendRow, ExponentAndGeneralNotationLikePrintf) {
    for (double v : kDoubles) {
        EXPECT_LIKE_PRINTF("%e", v);
        EXPECT_LIKE_PRINTF("%.3e", v);
        EXPECT_LIKE_PRINTF("%E", v);
        EXPECT_LIKE_PRINTF("%15.2e", v);
        EXPECT_LIKE_PRINTF("%g", v);
        EXPECT_LIKE_PRINTF("%.10g", v);
        EXPECT_LIKE_PRINTF("%G", v);
        EXPECT_LIKE_PRINTF("%.0g", v);
    }
}

TEST(AppendRow, RandomDoublesAgreeWithPrintf) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> scale(-12, 12);
    for (int k = 0; k < 3000; ++k) {
        // The exponent is drawn evenly, so small magnitudes come as often as large ones. Below
        // 0.0005 "%.3f" leaves just 0.000 or -0.000, where the sign still has to be written.
        double v = std::pow(10.0, scale(random)) * ((random() & 1) ? -1 : 1);
        EXPECT_LIKE_PRINTF("%.3f", v);
        EXPECT_LIKE_PRINTF("%.11lf", v);
        EXPECT_LIKE_PRINTF("%.6e", v);
    }
}

TEST(AppendRow, IntegersLikePrintf) {
    const long long values[] = {0, 1, -1, 7, -7, 255, 4096, 65535, 70000, -70000, 2147483647, -2147483647 - 1};
    for (long long v : values) {
        int i = static_cast<int>(v);
        EXPECT_LIKE_PRINTF("%d", i);
        EXPECT_LIKE_PRINTF("%i", i);
        EXPECT_LIKE_PRINTF("%5d|", i);
        EXPECT_LIKE_PRINTF("%-5d|", i);
        EXPECT_LIKE_PRINTF("%05d", i);
        EXPECT_LIKE_PRINTF("%+d", i);
        EXPECT_LIKE_PRINTF("% d", i);
        EXPECT_LIKE_PRINTF("%.3d", i);
        EXPECT_LIKE_PRINTF("%u", static_cast<unsigned>(i));
        EXPECT_LIKE_PRINTF("%x", static_cast<unsigned>(i));
        EXPECT_LIKE_PRINTF("%X", static_cast<unsigned>(i));
        EXPECT_LIKE_PRINTF("%08x", static_cast<unsigned>(i));
        EXPECT_LIKE_PRINTF("%#x", static_cast<unsigned>(i));
        EXPECT_LIKE_PRINTF("%o", static_cast<unsigned>(i));
        EXPECT_LIKE_PRINTF("%ld", static_cast<long>(v));
        // Reaches past 32 bits: 2147483647 * 1000000 is about 2.1e15 and still fits.
        EXPECT_LIKE_PRINTF("%lld", v * 1000000);
        EXPECT_LIKE_PRINTF("%llu", static_cast<unsigned long long>(v));
        // h and hh cut the value before it is printed: 70000 gives 4464 here, and 255 gives -1
        // with hh.
        EXPECT_LIKE_PRINTF("%hd", i);
        EXPECT_LIKE_PRINTF("%hu", static_cast<unsigned>(i));
        EXPECT_LIKE_PRINTF("%hhd", i);
        // Zero with precision 0 prints no digit at all.
        EXPECT_LIKE_PRINTF("%.0d", i);
    }
}

TEST(AppendRow, ValuesAreReadAsTheConversionSays) {
    std::string out;
    // The conversion and not the argument's type decides: -1 under %u is 2^32 - 1, 70000 under %hd
    // is 70000 - 65536 = 4464, and 4294967295u under %d is -1.
    AppendRow(out, "%u %hd %x %d", -1, 70000, -1, 4294967295u);
    EXPECT_EQ(out, "4294967295 4464 ffffffff -1");
}

TEST(AppendRow, TextsAndCharacters) {
    std::string out;
    const char* nothing = nullptr;
    std::string name = "TaskName";
    // A std::string and a string_view go in as they are. A precision cuts the text and a width
    // pads it, on the left unless '-' is given.
    AppendRow(out, "[%s|%.20s|%.3s|%8s|%-8s|%c|%3c|%%|%s|%s]", "abc", "12345678901234567890123", "abcdef", "ab", "ab",
              'x', 'y', name, std::string_view("view"));
    EXPECT_EQ(out, "[abc|12345678901234567890|abc|      ab|ab      |x|  y|%|TaskName|view]");
    out.clear();
    AppendRow(out, "%s", nothing);
    EXPECT_EQ(out, "(null)");  // what the C library prints for a null text
}

TEST(AppendRow, WholeTableRowLikeFprintf) {
    const char* format = "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%i\n";
    std::string ours;
    // The format is written out again as a literal and must match the one above. 0x33 prints as 51
    // under %i.
    AppendRow(ours, "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%i\n", 2200, 123456.5, 50,
              40.0123456789012, 116.123456789012, 54.321, 0.0123, 0.0234, 0.0345, 12, 11, 10, 9, 1.5, 0.0, 3, 0x33);
    char theirs[512];
    std::snprintf(theirs, sizeof theirs, format, 2200, 123456.5, 50, 40.0123456789012, 116.123456789012, 54.321,
                  0.0123, 0.0234, 0.0345, 12, 11, 10, 9, 1.5, 0.0, 3, 0x33);
    EXPECT_EQ(ours, theirs);
}

TEST(WriteRow, WritesToAnOpenStreamAndNothingToANullOne) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    WriteRow(f, "%d,%.3f\n", 7, 1.25);
    // A row for a null stream is dropped, so a caller need not ask whether its table is open.
    WriteRow(nullptr, "%d\n", 1);
    // Going back to the start is also what C requires between writing and reading one stream.
    std::rewind(f);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "7,1.250\n");
    std::fclose(f);
}

TEST(AppendFixed, MatchesPercentDotNf) {
    for (double v : kDoubles) {
        for (int precision : {0, 3, 6, 11}) {
            std::string ours;
            rowformat::AppendFixed(ours, v, precision);
            char theirs[512];
            std::snprintf(theirs, sizeof theirs, "%.*f", precision, v);
            EXPECT_EQ(ours, theirs);
        }
    }
}

}  // namespace
