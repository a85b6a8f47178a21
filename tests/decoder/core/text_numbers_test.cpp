// The record texts' number writer must print exactly what the C run time's
// printf prints for the same conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "decoder/core/text_numbers.h"
#include "decoder/core/text_out.h"

namespace {

using sarnel::formatFixed;
using sarnel::kFixedTextBytes;

// Checks the number writer against snprintf, which serves as the reference. viaPrintf and
// viaWriter turn the same value and number of decimals into text in buffers of the same size, and
// the first two tests compare the results, first for chosen values and then for random ones. The
// last two tests go through TextOut, which the append functions write to, and check integers, hex
// and the cut at the end of the buffer.
std::string viaPrintf(double v, int decimals) {
    char text[kFixedTextBytes];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Also checks the returned length: formatFixed has to end the text with a NUL and return the count
// without it.
std::string viaWriter(double v, int decimals) {
    char text[kFixedTextBytes];
    std::size_t n = formatFixed(text, v, decimals);
    EXPECT_EQ(n, std::strlen(text));
    return text;
}

// 0.125 and 2.5 are exact in binary and so are true ties at 2 and 0 decimals, whereas 1.005 and
// 2.675 are stored slightly below the tie and round down. Negative values that round to zero keep
// their sign, as -0.001 does at two decimals. The largest double has 309 digits before the point,
// so with 18 decimals its text takes 328 characters plus the NUL.
TEST(TextNumbers, FixedPointMatchesPrintfOnTiesSignsAndExtremes) {
    const double values[] = {0.0, -0.0, 0.125, 0.5, 1.5, 2.5, -0.001, 0.045, 1.005, 2.675, 99.995, 50.125,
                             -33.5, 151.25, 48.1173, 1.0 / 3, 5e-324, 1e-320, 999999999999999.9, 1e15, -1e300,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        for (int decimals = 0; decimals <= 18; ++decimals) {
            ASSERT_EQ(viaWriter(v, decimals), viaPrintf(v, decimals)) << v << " with " << decimals;
        }
    }
}

TEST(TextNumbers, FixedPointMatchesPrintfOnRandomValues) {
    // The fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 200000; ++i) {
        double v;
        if (i % 3 == 0) {
            // Random bits can give any double, including NaN, infinities and subnormals.
            std::uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
        } else if (i % 3 == 1) {
            // A whole number divided by a power of two from 2^0 to 2^47 is exact in binary, so
            // real ties occur: 5/8 = 0.625 is one at two decimals.
            v = static_cast<double>(static_cast<std::int64_t>(rng() % 4000000000ULL) - 2000000000) /
                static_cast<double>(1ULL << (rng() % 48));
        } else {
            v = static_cast<double>(rng() % 100000000) / 1000.0 + 0.0005;  // many ties at three decimals
        }
        int decimals = static_cast<int>(rng() % 13);
        ASSERT_EQ(viaWriter(v, decimals), viaPrintf(v, decimals)) << v << " with " << decimals;
    }
}

TEST(TextNumbers, IntegersAndHexMatchPrintf) {
    char buffer[128];
    sarnel::TextOut out(buffer, sizeof buffer);
    sarnel::appendUnsigned(out, 0);
    out.appendChar(',');
    sarnel::appendUnsigned(out, 4294967295u);
    out.appendChar(',');
    // The smallest values have no positive counterpart in their own type, so a writer that simply
    // negates them would overflow.
    sarnel::appendSigned(out, std::numeric_limits<std::int32_t>::min());
    out.appendChar(',');
    sarnel::appendSigned(out, std::numeric_limits<std::int64_t>::min());
    out.appendChar(',');
    sarnel::appendHex(out, 0);
    out.appendChar(',');
    sarnel::appendHex(out, 0x1A);
    out.appendChar(',');
    // appendHex writes no prefix and no leading zeros, while appendHex2 pads to two digits: 0x0F
    // gives 0F.
    sarnel::appendHex2(out, 0x0F);
    EXPECT_STREQ(buffer, "0,4294967295,-2147483648,-9223372036854775808,0,1A,0F");
}

// The full text 123.456 needs 8 bytes. With 6 the first five characters and the NUL remain; the
// text is cut, not rounded again to 123.5.
TEST(TextNumbers, WriterCutsAtTheBufferSize) {
    char buffer[6];
    sarnel::TextOut out(buffer, sizeof buffer);
    sarnel::appendFixed(out, 123.456, 3);
    EXPECT_STREQ(buffer, "123.4");
}

}  // namespace
