// Rows written through the compiled format steps (AppendRow, WriteRow) and
// the direct "%.Nf" writer must give exactly the bytes snprintf gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/extraction/number_format.h"

namespace {

// The C library's own formatting, the reference. Through a va_list, so the
// compiler does not guess at sizes it cannot know (its truncation warnings
// stopped the optimised builds).
std::string viaSnprintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

std::string readBack(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    return text;
}

double fromBits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Values where a fixed conversion can go wrong: signs of zero, ties of the
// last printed digit (exact binary halves), values just beside them, the
// ends of the 64-bit digit range, denormals, huge values, inf and NaN.
std::vector<double> edgeValues() {
    std::vector<double> v = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             1.5,
                             2.5,
                             0.125,
                             0.375,
                             -0.0625,
                             1.0005,
                             2.675,
                             0.0005,
                             0.00049999999999999999,
                             99.99995,
                             999999.9995,
                             345600.1,
                             31.16812345678,
                             -121.43876543210,
                             1844674407370955.0,
                             18446744073709551615.0,
                             18446744073709551616.0,
                             1e17,
                             1.8e19,
                             1e22,
                             1e300,
                             -1.7976931348623157e308,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             2.2250738585072014e-308,
                             1e-5,
                             5e-12,
                             -5e-12,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    // Ties at every precision the tables use: k + 0.5 units of the last
    // digit, where that is exact in binary (multiples of 2^-n).
    for (int n = 1; n <= 12; ++n) {
        for (int k = 0; k < 8; ++k) v.push_back(std::ldexp(2.0 * k + 1.0, -n));
    }
    return v;
}

TEST(RowFormatSteps, FixedColumnsOfEveryPrecisionLikeSnprintf) {
    std::vector<double> values = edgeValues();
    std::mt19937_64 random(7);
    for (int i = 0; i < 30000; ++i) {
        // Random bits over a wide range of exponents, and decimal-looking
        // values like the ones the logs carry.
        const std::uint64_t bits = (random() & 0x800fffffffffffffull) |
                                   (static_cast<std::uint64_t>(1023 - 70 + random() % 140) << 52);
        values.push_back(fromBits(bits));
        values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000) / 1000.0);
    }
    std::string ours;
    for (double v : values) {
        ours.clear();
        AppendRow(ours, "%.lf|%.1f|%.2f|%.3f|%.4f|%.5f|%.6f|%.7f|%.9lf|%.11f|%.11lf|%.17f|%f|%lf|%.4lf", v, v, v, v,
                  v, v, v, v, v, v, v, v, v, v, v);
        ASSERT_EQ(ours, viaSnprintf("%.lf|%.1f|%.2f|%.3f|%.4f|%.5f|%.6f|%.7f|%.9lf|%.11f|%.11lf|%.17f|%f|%lf|%.4lf",
                                    v, v, v, v, v, v, v, v, v, v, v, v, v, v, v))
            << v;
    }
}

TEST(RowFormatSteps, DirectFixedWriterLikeSnprintf) {
    std::vector<double> values = edgeValues();
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) values.push_back(fromBits(random()));
    for (double v : values) {
        for (int precision = 0; precision <= rowformat::kFixedFastMaximumPrecision; ++precision) {
            char text[rowformat::kFixedRoom];
            const char* end = rowformat::WriteFixed(text, v, precision);
            const std::string expected = viaSnprintf("%.*f", precision, v);
            if (end == nullptr) {
                // Refused: only values the 64-bit digits cannot hold.
                EXPECT_TRUE(!std::isfinite(v) || std::fabs(v) * std::pow(10.0, precision) >= 9.2e18) << v;
                continue;
            }
            ASSERT_EQ(std::string(static_cast<const char*>(text), end), expected) << precision << " of " << v;
        }
    }
}

TEST(RowFormatSteps, MixedConversionsWidthsAndSignsLikeSnprintf) {
    struct Case {
        int i;
        long l;
        unsigned u;
        double d;
        const char* s;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0, ""},
        {-1, -1, 4294967295u, -0.0, "x"},
        {2147483647, 0x7fffffffffffffffL, 0x80000000u, 1e300, "SOL_COMPUTED"},
        {-2147483647 - 1, -0x7fffffffffffffffL - 1, 1u, -2.5e-7, "NARROW_INT"},
        {42, 0xfffa0000L, 255u, std::numeric_limits<double>::quiet_NaN(), "WGS84"},
        {7, 12, 3u, -std::numeric_limits<double>::infinity(), "%d"},
    };
    for (const Case& c : cases) {
        std::string ours;
        AppendRow(ours, "%%%d,%i,%2i,%5i,%ld,%lX,%c|%18.9e,%10.3f,%.4f,%s,%%\r\n", c.i, c.i, c.i, c.i, c.l, c.l,
                  'A' + c.u % 26, c.d, c.d, c.d, c.s);
        EXPECT_EQ(ours, viaSnprintf("%%%d,%i,%2i,%5i,%ld,%lX,%c|%18.9e,%10.3f,%.4f,%s,%%\r\n", c.i, c.i, c.i, c.i, c.l,
                                    c.l, static_cast<int>('A' + c.u % 26), c.d, c.d, c.d, c.s));
        // "%d" of wider or unsigned values prints the int printf reads.
        ours.clear();
        AppendRow(ours, "%d %i %d", c.l, c.u, static_cast<short>(c.i));
        EXPECT_EQ(ours, viaSnprintf("%d %i %d", static_cast<int>(c.l), static_cast<int>(c.u),
                                    static_cast<int>(static_cast<short>(c.i))));
    }
}

TEST(RowFormatSteps, RowsLongerThanTheStackBufferStayWhole) {
    // Texts and rows of every size around the stack buffer, written after
    // some text already in the caller's string and to a stream.
    for (std::size_t size : {0u, 1u, 900u, 943u, 944u, 945u, 1023u, 1024u, 1025u, 5000u}) {
        const std::string long_text(size, 'q');
        std::string ours = "before;";
        AppendRow(ours, "%d,%s,%.3f,%s,%5.1f,%s\n", 1, long_text, 2.0, long_text.c_str(), 3.25, long_text);
        EXPECT_EQ(ours, "before;" + viaSnprintf("%d,%s,%.3f,%s,%5.1f,%s\n", 1, long_text.c_str(), 2.0,
                                                long_text.c_str(), 3.25, long_text.c_str()))
            << size;

        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        for (int row = 0; row < 3; ++row) {
            WriteRow(f, "%d,%s,%.11f,%s\n", row, long_text, 1.0 / 3.0, long_text.c_str());
        }
        std::string expected;
        for (int row = 0; row < 3; ++row) {
            expected += viaSnprintf("%d,%s,%.11f,%s\n", row, long_text.c_str(), 1.0 / 3.0, long_text.c_str());
        }
        EXPECT_EQ(readBack(f), expected) << size;
        std::fclose(f);
    }
}

TEST(RowFormatSteps, ManyColumnsAndNullTexts) {
    // More columns than the stack buffer holds in one go.
    std::string ours;
    const double v = -123456789.123456789;
    AppendRow(ours,
              "%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,"
              "%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,"
              "%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%.11f,%s\n",
              v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v,
              v, v, v, v, v, static_cast<const char*>(nullptr));
    std::string expected;
    for (int k = 0; k < 40; ++k) expected += viaSnprintf("%.11f,", v);
    expected += "(null)\n";
    EXPECT_EQ(ours, expected);
}

}  // namespace
