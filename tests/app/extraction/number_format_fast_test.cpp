/*
 * Compares the row writer with the C library on a large set of numbers, reaching it in two ways.
 * The floating test packs one argument itself and calls AppendFormatted with a format picked at
 * run time; the integer test goes through AppendRow. The seed and the lists are fixed, so a
 * failing value comes back on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "app/extraction/number_format.h"

namespace {

std::string printed(const char* format, double v) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// "%.Nf" of random doubles of every magnitude the tables see (and far
// beyond), ties, negative zero and the values just below a rounding step.
TEST(NumberFormatFast, FixedConversionsPrintAsTheCLibrary) {
    std::mt19937_64 random(42);
    std::vector<double> values = {0.0,   -0.0,   0.5,    1.5,        2.5,     0.125,  2.675,  35.6,   -0.00001,
                                  1e-300, 5e-324, 1e15,  9.5e15,     1e17,    1.8e19, 1e300,  -85.29567789741,
                                  0.045, 0.055,  1e-5,  -1.0 / 3.0, 604800.0, 0.0005, 99.99995};
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();
        // Keeps the random sign and 52 fraction bits and sets the exponent field to 963 up to
        // 1092, so the magnitudes run from 2^-60 to just under 2^70 and no infinity or
        // not-a-number arises.
        bits = (bits & 0x800fffffffffffffull) | (static_cast<std::uint64_t>(1023 - 60 + random() % 130) << 52);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000) / 10000.0);
    }
    // A point without digits, as in "%.lf", means precision 0.
    const char* formats[] = {"%.lf", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f", "%.11f", "%f", "%.17f"};
    std::string row;
    for (double v : values) {
        for (const char* f : formats) {
            row.clear();
            const rowformat::Arg arg = rowformat::MakeArg(v);
            rowformat::AppendFormatted(row, f, &arg, 1);
            ASSERT_EQ(row, printed(f, v)) << f << " of " << v;
        }
    }
}

TEST(NumberFormatFast, IntegerConversionsPrintAsTheCLibrary) {
    const long long values[] = {0, 1, -1, 9, 10, 99, 100, -100, 2147483647, -2147483648LL, 4294967295LL, 123456789};
    for (long long v : values) {
        std::string row;
        // Arguments wider than the conversion are cut to int: 4294967295 prints as -1 both times.
        AppendRow(row, "%d,%i", v, static_cast<unsigned>(v));
        char expected[64];
        std::snprintf(expected, sizeof expected, "%d,%i", static_cast<int>(v), static_cast<int>(static_cast<unsigned>(v)));
        EXPECT_EQ(row, expected) << v;
    }
}

}  // namespace
