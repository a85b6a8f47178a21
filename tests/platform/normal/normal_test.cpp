/*
 * Checks the matrix library from allocation to saved files: handle validation, flips, histograms,
 * lookup tables, rendering to display bitmaps, filters and the two file formats. Most tests build
 * a small matrix from a list of ints, run one operation and read the result back as ints, so word
 * and byte matrices can share the same expectations. Refusal tests preset their outputs with
 * marker values and check that the markers are still there. Matrices are mostly held by a guard
 * that frees them at scope end, while bitmaps and copied pixel buffers are released by hand.
 */
#include "platform/normal/normal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// A matrix of the given type whose rows hold `values` (row by row).
MatrixHandle MakeMatrix(RAW_TYPE type, int width, int height, const std::vector<int>& values) {
    MatrixHandle m = MatrixAlloc(type, width, height);
    if (m == nullptr) return nullptr;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The list needs at least width * height entries, with each value in the range of the
            // type: the casts below keep just the low bits, so 300 in a byte matrix would be
            // stored as 44.
            const int v = values[static_cast<std::size_t>(y * width + x)];
            if (type == kMatrixTypeWord) {
                static_cast<std::uint16_t*>(m[y])[x] = static_cast<std::uint16_t>(v);
            } else {
                static_cast<std::uint8_t*>(m[y])[x] = static_cast<std::uint8_t>(v);
            }
        }
    }
    return m;
}

// Flattens a matrix row by row, the reverse of MakeMatrix. The size starts at 0 x 0 and a refused
// size query leaves it so, which makes an invalid handle give an empty list.
std::vector<int> Values(MatrixHandle m) {
    SIZE size{0, 0};
    MatrixGetSize(m, &size);
    std::vector<int> values;
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            values.push_back(MatrixGetType(m) == kMatrixTypeWord ? static_cast<std::uint16_t*>(m[y])[x]
                                                                  : static_cast<std::uint8_t*>(m[y])[x]);
        }
    }
    return values;
}

// Frees the matrix when the scope ends, also when a failed ASSERT leaves the test early. A null
// handle is fine, since MatrixFree does nothing with it.
struct MatrixGuard {
    MatrixHandle m;
    ~MatrixGuard() { MatrixFree(m); }
};

TEST(NormalMatrix, AllocationGivesZeroedRowsOfTheAskedSize) {
    MatrixGuard m{MatrixAlloc(kMatrixTypeWord, 5, 3)};
    ASSERT_NE(m.m, nullptr);
    EXPECT_EQ(MatrixGetType(m.m), 2);
    SIZE size{0, 0};
    ASSERT_TRUE(MatrixGetSize(m.m, &size));
    EXPECT_EQ(size.cx, 5);
    EXPECT_EQ(size.cy, 3);
    // Rows carry no padding: 5 pixels of 2 bytes make 10, and 5 pixels of 1 byte make 5 below.
    EXPECT_EQ(MatrixDataLineSize(m.m), 10);
    EXPECT_EQ(MatrixGetPtr(m.m), m.m[0]);
    EXPECT_EQ(Values(m.m), std::vector<int>(15, 0));
    MatrixGuard b{MatrixAlloc(kMatrixTypeByte, 5, 3)};
    EXPECT_EQ(MatrixGetType(b.m), 8);
    EXPECT_EQ(MatrixDataLineSize(b.m), 5);
}

TEST(NormalMatrix, SizesOfZeroNegativeOrTooLargeAndUnknownTypesAreRefused) {
    struct Case { RAW_TYPE type; int width, height; };
    // Types 2 and 8 are the valid ones, so 0 and 3 fail by type alone. 70000 x 1 would need just
    // 140000 bytes, so it is refused for the length of its side and not for its memory.
    const Case cases[] = {
        {2, 0, 10}, {2, 10, 0}, {2, -1, 10}, {8, 10, -5}, {0, 10, 10}, {3, 10, 10}, {2, 70000, 1},
        {2, 65536, 65536},  // 8 GiB
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatrixAlloc(c.type, c.width, c.height), nullptr) << c.type << " " << c.width << "x" << c.height;
    }
}

TEST(NormalMatrix, NullFreedAndForeignHandlesAreNoMatrix) {
    // A handle is an array of row pointers, so this local array has the right type but was never
    // handed out by MatrixAlloc.
    void* foreignRows[2] = {nullptr, nullptr};
    MatrixHandle freed = MatrixAlloc(kMatrixTypeWord, 2, 2);
    // Nothing may be allocated between this free and the checks on the old handle, because a new
    // matrix could be given the same address and make it valid again.
    MatrixFree(freed);
    for (MatrixHandle m : {static_cast<MatrixHandle>(nullptr), freed, static_cast<MatrixHandle>(foreignRows)}) {
        EXPECT_EQ(MatrixGetType(m), 0);
        // The 7 is a marker: a refused query must leave the caller's size as it was.
        SIZE size{7, 7};
        EXPECT_EQ(MatrixGetSize(m, &size), 0);
        EXPECT_EQ(size.cx, 7);
        EXPECT_EQ(MatrixDataLineSize(m), 0);
        EXPECT_EQ(MatrixGetPtr(m), nullptr);
        EXPECT_EQ(MatrixFlipErect(m, 1, 0, 0), nullptr);
        EXPECT_EQ(MatrixIntFilter_BlurNormal(m), 0);
        MatrixFree(m);  // does nothing
    }
}

// Width 3, height 2:  1 2 3 / 4 5 6
TEST(NormalMatrix, FlipsAndQuarterTurnsForEveryFlagTriple) {
    // f3 swaps rows and columns first, then f1 mirrors left-right and f2 top-bottom in the swapped
    // picture. For flags 1 0 1 the swap gives 1 4 / 2 5 / 3 6 and the mirror 4 1 / 5 2 / 6 3.
    // Mirroring before the swap would give 3 6 / 2 5 / 1 4, the result of flags 0 1 1.
    struct Case { int f1, f2, f3; int width, height; std::vector<int> rows; };
    const Case cases[] = {
        {0, 0, 0, 3, 2, {1, 2, 3, 4, 5, 6}},
        {1, 0, 0, 3, 2, {3, 2, 1, 6, 5, 4}},  // left-right
        {0, 1, 0, 3, 2, {4, 5, 6, 1, 2, 3}},  // top-bottom
        {1, 1, 0, 3, 2, {6, 5, 4, 3, 2, 1}},  // 180 degrees
        {0, 0, 1, 2, 3, {1, 4, 2, 5, 3, 6}},  // rows and columns swapped
        {1, 0, 1, 2, 3, {4, 1, 5, 2, 6, 3}},  // 90 degrees clockwise
        {0, 1, 1, 2, 3, {3, 6, 2, 5, 1, 4}},  // 270 degrees clockwise
        {1, 1, 1, 2, 3, {6, 3, 5, 2, 4, 1}},
    };
    for (RAW_TYPE type : {kMatrixTypeWord, kMatrixTypeByte}) {
        // Scaled so that the largest value still fits the type (60000 and 240) but lies in its
        // upper half, where signed handling of pixels would show.
        const int scale = type == kMatrixTypeWord ? 10000 : 40;
        std::vector<int> source = {1, 2, 3, 4, 5, 6};
        for (int& v : source) v *= scale;
        MatrixGuard m{MakeMatrix(type, 3, 2, source)};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << " flags " << c.f1 << c.f2 << c.f3);
            MatrixGuard turned{MatrixFlipErect(m.m, c.f1, c.f2, c.f3)};
            ASSERT_NE(turned.m, nullptr);
            EXPECT_EQ(MatrixGetType(turned.m), type);
            SIZE size{0, 0};
            MatrixGetSize(turned.m, &size);
            EXPECT_EQ(size.cx, c.width);
            EXPECT_EQ(size.cy, c.height);
            std::vector<int> expected = c.rows;
            for (int& v : expected) v *= scale;
            EXPECT_EQ(Values(turned.m), expected);
        }
        EXPECT_EQ(Values(m.m), source);  // the source stays
    }
}

TEST(NormalHistogram, RampCountsItsValuesAndFillsTheDisplayMatrix) {
    // 256 x 2, both rows 1000 + x.
    std::vector<int> ramp;
    for (int y = 0; y < 2; ++y) for (int x = 0; x < 256; ++x) ramp.push_back(1000 + x);
    MatrixGuard raw{MakeMatrix(kMatrixTypeWord, 256, 2, ramp)};
    // Filled with 99 so that the zero counts below prove that the function clears the table before
    // counting.
    std::vector<std::uint32_t> counts(65536, 99);
    // A null display handle asks the function to allocate the matrix; the caller then owns it,
    // hence the guard after the call.
    MatrixHandle display = nullptr;
    int low = -1, high = -1;
    ASSERT_TRUE(Matrix2Histogram(raw.m, counts.data(), 65536, &display, &low, &high));
    MatrixGuard shown{display};
    EXPECT_EQ(low, 1000);
    EXPECT_EQ(high, 1255);
    EXPECT_EQ(counts[999], 0u);
    EXPECT_EQ(counts[1000], 2u);
    EXPECT_EQ(counts[1255], 2u);
    EXPECT_EQ(counts[1256], 0u);
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[65535], 0u);
    EXPECT_EQ(MatrixGetType(display), 2);
    EXPECT_EQ(Values(display), ramp);
}

TEST(NormalHistogram, ByteRampWidensIntoTheGivenDisplayMatrix) {
    std::vector<int> ramp;
    for (int x = 0; x < 256; ++x) ramp.push_back(x);
    MatrixGuard raw{MakeMatrix(kMatrixTypeByte, 256, 1, ramp)};
    MatrixGuard display{MatrixAlloc(kMatrixTypeWord, 256, 1)};
    // A copy of the handle is passed, so that the check after the call can tell whether the
    // function kept the given matrix or put another in its place.
    MatrixHandle given = display.m;
    // The same 65536 bins serve byte input, which can reach just the first 256 of them.
    std::vector<std::uint32_t> counts(65536);
    int low = -1, high = -1;
    ASSERT_TRUE(Matrix2Histogram(raw.m, counts.data(), 65536, &given, &low, &high));
    EXPECT_EQ(given, display.m);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
    EXPECT_EQ(counts[0], 1u);
    EXPECT_EQ(counts[255], 1u);
    EXPECT_EQ(counts[256], 0u);
    // The bytes arrive in the word matrix with unchanged values; they are not stretched to the
    // 16-bit range.
    EXPECT_EQ(Values(display.m), ramp);
}

TEST(NormalHistogram, TooFewBinsOrADisplayMatrixOfAnotherSizeAreRefused) {
    MatrixGuard raw{MakeMatrix(kMatrixTypeWord, 2, 1, {5, 6})};
    MatrixGuard wrong{MatrixAlloc(kMatrixTypeWord, 3, 1)};
    std::vector<std::uint32_t> counts(65536, 7);
    int low = -1, high = -1;
    MatrixHandle display = nullptr;
    // Word data needs the full 65536 bins: 256 are refused although the values 5 and 6 would fit.
    EXPECT_EQ(Matrix2Histogram(raw.m, counts.data(), 256, &display, &low, &high), 0);
    MatrixHandle given = wrong.m;
    EXPECT_EQ(Matrix2Histogram(raw.m, counts.data(), 65536, &given, &low, &high), 0);
    EXPECT_EQ(given, wrong.m);
    // Both calls must fail before writing anything, so the limits and counts still hold their
    // presets.
    EXPECT_EQ(low, -1);
    EXPECT_EQ(counts[0], 7u);
}

TEST(NormalLookupTable, WindowEndsAndTheLinearRampBetween) {
    std::vector<float> table(65536, -1.0f);
    // Between the window ends the level is (v - 1000) / 1000 * 255, so 1500 gives 127.5. Below the
    // window it is 0 and above it 255.
    ASSERT_TRUE(MDibLinearityLookupTable(table.data(), 65536, 1000, 2000, 256, 1.0f, 1.0f, 1.0f, 0));
    EXPECT_FLOAT_EQ(table[0], 0.0f);
    EXPECT_FLOAT_EQ(table[999], 0.0f);
    EXPECT_FLOAT_EQ(table[1000], 0.0f);
    EXPECT_FLOAT_EQ(table[1500], 127.5f);
    EXPECT_FLOAT_EQ(table[2000], 255.0f);
    EXPECT_FLOAT_EQ(table[65535], 255.0f);

    // Inverting gives 255 minus the level, which swaps the ends and leaves the middle at 127.5.
    ASSERT_TRUE(MDibLinearityLookupTable(table.data(), 65536, 1000, 2000, 256, 1.0f, 1.0f, 1.0f, 1));
    EXPECT_FLOAT_EQ(table[0], 255.0f);
    EXPECT_FLOAT_EQ(table[1500], 127.5f);
    EXPECT_FLOAT_EQ(table[65535], 0.0f);

    // gamma 2, gain 1, ceiling 1: a quarter at the middle.
    ASSERT_TRUE(MDibLinearityLookupTable(table.data(), 65536, 1000, 2000, 256, 2.0f, 1.0f, 1.0f, 0));
    // 0.5 to the power 2 is 0.25, and 0.25 * 255 = 63.75.
    EXPECT_FLOAT_EQ(table[1500], 63.75f);
    EXPECT_FLOAT_EQ(table[2000], 255.0f);
}

TEST(NormalLookupTable, TheWindowsTopValueIsOnTheCurveAndOnlyValuesAboveItTakeTheTopLevel) {
    struct Case {
        float gamma, gain, ceiling;
        int invert;
        float belowTop, atTop, aboveTop;  // table[1999], table[2000], table[2001]
    };
    // The level is min(1, position * gain) * ceiling * 255. With ceiling 0.5, value 1999 gives
    // 0.999 * 0.5 * 255 = 127.3725, so the ceiling scales the curve; a plain clamp would already
    // read 127.5 there. With gain 2 the product is held at 1 first, which gives 127.5 and not
    // 254.745. Values above the window skip gain and ceiling, hence the jump to 255, or to 0 when
    // inverted.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 0, 254.745f, 255.0f, 255.0f},
        {1.0f, 0.5f, 1.0f, 0, 127.3725f, 127.5f, 255.0f},  // gain below 1
        {1.0f, 1.0f, 0.5f, 0, 127.3725f, 127.5f, 255.0f},  // ceiling below 1
        {1.0f, 2.0f, 0.5f, 0, 127.5f, 127.5f, 255.0f},     // the gain saturates at 1 before the ceiling
        {1.0f, 0.5f, 1.0f, 1, 127.6275f, 127.5f, 0.0f},    // inverted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gamma << " " << c.gain << " " << c.ceiling << " " << c.invert);
        std::vector<float> table(65536, -1.0f);
        ASSERT_TRUE(MDibLinearityLookupTable(table.data(), 65536, 1000, 2000, 256, c.gamma, c.gain, c.ceiling, c.invert));
        EXPECT_FLOAT_EQ(table[1999], c.belowTop);
        EXPECT_FLOAT_EQ(table[2000], c.atTop);
        EXPECT_FLOAT_EQ(table[2001], c.aboveTop);
        EXPECT_FLOAT_EQ(table[65535], c.aboveTop);
    }
}

// A window of one value (low == high) has no curve to lie on: it is a step
// at that value to the top level whatever the gain and ceiling, as values
// above a window take it (inverted: to 0).
TEST(NormalLookupTable, AWindowOfOneValueStepsToTheTopLevelWhateverTheCeiling) {
    struct Case {
        float gamma, gain, ceiling;
        int invert;
        float below, at, above;  // table[299], table[300], table[301]
    };
    // A ramp over this window would divide by high - low = 0. In the second case gain and ceiling
    // would put the top of a curve at 0.25 * 0.1 * 255 = 6.375, yet 255 is expected. The value 300
    // itself belongs to the upper side of the step, whereas the low end of a wider window reads 0.
    const Case cases[] = {
        {1.0f, 1.0f, 0.5f, 0, 0.0f, 255.0f, 255.0f},   // ceiling below 1
        {2.0f, 0.25f, 0.1f, 0, 0.0f, 255.0f, 255.0f},  // gain and ceiling below 1
        {1.0f, 1.0f, 0.5f, 1, 255.0f, 0.0f, 0.0f},     // inverted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gamma << " " << c.gain << " " << c.ceiling << " " << c.invert);
        std::vector<float> table(65536, -1.0f);
        ASSERT_TRUE(MDibLinearityLookupTable(table.data(), 65536, 300, 300, 256, c.gamma, c.gain, c.ceiling, c.invert));
        EXPECT_FLOAT_EQ(table[0], c.below);
        EXPECT_FLOAT_EQ(table[299], c.below);
        EXPECT_FLOAT_EQ(table[300], c.at);
        EXPECT_FLOAT_EQ(table[301], c.above);
    }
}

TEST(NormalLookupTable, AWindowOfOneValueIsAStepAndACrossedWindowIsRefused) {
    std::vector<float> table(65536, -1.0f);
    ASSERT_TRUE(MDibLinearityLookupTable(table.data(), 65536, 300, 300, 256, 1.0f, 1.0f, 1.0f, 0));
    EXPECT_FLOAT_EQ(table[299], 0.0f);
    EXPECT_FLOAT_EQ(table[300], 255.0f);
    std::vector<float> untouched(65536, -1.0f);
    // Each of these four calls breaks one rule: low above high, gamma 0, an empty table, and 257
    // levels where 256 are accepted. A refused call must not write to the table, so one table
    // serves all four.
    EXPECT_EQ(MDibLinearityLookupTable(untouched.data(), 65536, 2000, 1000, 256, 1.0f, 1.0f, 1.0f, 0), 0);
    EXPECT_EQ(MDibLinearityLookupTable(untouched.data(), 65536, 0, 10, 256, 0.0f, 1.0f, 1.0f, 0), 0);
    EXPECT_EQ(MDibLinearityLookupTable(untouched.data(), 0, 0, 10, 256, 1.0f, 1.0f, 1.0f, 0), 0);
    EXPECT_EQ(MDibLinearityLookupTable(untouched.data(), 65536, 0, 10, 257, 1.0f, 1.0f, 1.0f, 0), 0);
    EXPECT_FLOAT_EQ(untouched[0], -1.0f);
    EXPECT_FLOAT_EQ(untouched[65535], -1.0f);
}

TEST(NormalDisplayBitmap, RendersThroughTheTableAndReusesTheBitmap) {
    MatrixGuard m{MakeMatrix(kMatrixTypeWord, 3, 2, {0, 1000, 1500, 2000, 65535, 1250})};
    std::vector<float> table(65536);
    ASSERT_TRUE(MDibLinearityLookupTable(table.data(), 65536, 1000, 2000, 256, 1.0f, 1.0f, 1.0f, 0));
    MDibHandle dib = nullptr;
    EXPECT_EQ(MDibits(dib), 0);
    ASSERT_TRUE(Matrix2MDibAdjustCurve(m.m, &dib, table.data(), 65536, FALSE));
    ASSERT_NE(dib, nullptr);
    EXPECT_NE(MDibits(dib), 0);
    unsigned char* pixels = nullptr;
    // MDibCopy returns the size in bytes, here 3 x 2 pixels of one byte with no row padding, and
    // hands over a buffer that the caller releases with free.
    ASSERT_EQ(MDibCopy(&dib, &pixels), 6);
    // 127.5 rounds up, 63.75 to 64.
    EXPECT_EQ(std::vector<int>(pixels, pixels + 6), (std::vector<int>{0, 0, 128, 255, 255, 64}));
    std::free(pixels);

    MDibHandle first = dib;
    // A second render at the same size goes into the existing bitmap, so the handle must not
    // change. Otherwise the first bitmap would be left without an owner.
    ASSERT_TRUE(Matrix2MDibAdjustCurve(m.m, &dib, table.data(), 65536, FALSE));
    EXPECT_EQ(dib, first);
    MDibDestroy(dib);
    // The variable still holds the old address; a destroyed handle has to be recognised as no
    // bitmap, just like null above.
    EXPECT_EQ(MDibits(dib), 0);
}

TEST(NormalDisplayBitmap, ValuesPastAShortTableReadItsLastEntry) {
    MatrixGuard m{MakeMatrix(kMatrixTypeWord, 2, 1, {1, 60000})};
    const float table[2] = {10.0f, 20.0f};
    MDibHandle dib = nullptr;
    // The index is held at the last entry, 1: value 1 reads it directly and 60000 is cut down to
    // it, so both pixels become 20.
    ASSERT_TRUE(Matrix2MDibAdjustCurve(m.m, &dib, table, 2, FALSE));
    unsigned char* pixels = nullptr;
    ASSERT_EQ(MDibCopy(&dib, &pixels), 2);
    EXPECT_EQ(pixels[0], 20);
    EXPECT_EQ(pixels[1], 20);
    std::free(pixels);
    MDibDestroy(dib);
    MatrixGuard bytes{MatrixAlloc(kMatrixTypeByte, 2, 1)};
    MDibHandle none = nullptr;
    EXPECT_EQ(Matrix2MDibAdjustCurve(bytes.m, &none, table, 2, FALSE), 0);  // only 16-bit matrices render
    EXPECT_EQ(none, nullptr);
}

// Each filter on a 9 x 9 picture of one value with one other value in the
// middle; the 5 x 5 block around the middle is compared, everything outside
// it must keep the background.
struct FilterCase {
    const char* name;
    // One signature for the whole table: the lambdas fix the extra arguments some filters take.
    // The filter changes the matrix in place and returns non-zero on success.
    int (*apply)(MatrixHandle);
    int background;
    int impulse;
    // Indexed [row][column] with the changed pixel at [2][2]. The kernels up to 5 x 5 used here
    // reach two pixels from it, so the block holds the complete response.
    int expected[5][5];
    // Equals the background unless the filter adds an offset: emboss turns a background of 0 into
    // 32768.
    int outside;
};

// The numbers are weights times the impulse. BlurNormal has 4/16 in the middle, so 1600 gives 400,
// and BlurMore 36/256, so 25600 gives 3600. Sharpen weighs the centre 5 and its four neighbours
// -1: 5 * 11000 - 4 * 10000 = 15000, and next to it 5 * 10000 - 3 * 10000 - 11000 = 9000.
// Laplacian gives 32768 - 4 * 1000 = 28768. Find edges fits two absolute gradients added, 2 + 0 at
// the sides and 1 + 1 at the corners; a root of squares would give about 1414 at the corners.
const FilterCase kFilterCases[] = {
    {"BlurNormal", [](MatrixHandle m) { return MatrixIntFilter_BlurNormal(m); }, 0, 1600,
     {{0, 0, 0, 0, 0}, {0, 100, 200, 100, 0}, {0, 200, 400, 200, 0}, {0, 100, 200, 100, 0}, {0, 0, 0, 0, 0}}, 0},
    {"BlurMore", [](MatrixHandle m) { return MatrixIntFilter_BlurMore(m); }, 0, 25600,
     {{100, 400, 600, 400, 100},
      {400, 1600, 2400, 1600, 400},
      {600, 2400, 3600, 2400, 600},
      {400, 1600, 2400, 1600, 400},
      {100, 400, 600, 400, 100}},
     0},
    {"BlurMeanFilter", [](MatrixHandle m) { return MatrixIntFilter_BlurMeanFilter(m); }, 0, 900,
     {{0, 0, 0, 0, 0}, {0, 100, 100, 100, 0}, {0, 100, 100, 100, 0}, {0, 100, 100, 100, 0}, {0, 0, 0, 0, 0}}, 0},
    {"BlurGauss 3x3", [](MatrixHandle m) { return MatrixIntFilter_BlurGauss(m, 3, 3, 0.0); }, 0, 1600,
     {{0, 0, 0, 0, 0}, {0, 100, 200, 100, 0}, {0, 200, 400, 200, 0}, {0, 100, 200, 100, 0}, {0, 0, 0, 0, 0}}, 0},
    {"SharpSharpen", [](MatrixHandle m) { return MatrixIntFilter_SharpSharpen(m); }, 10000, 11000,
     {{10000, 10000, 10000, 10000, 10000},
      {10000, 10000, 9000, 10000, 10000},
      {10000, 9000, 15000, 9000, 10000},
      {10000, 10000, 9000, 10000, 10000},
      {10000, 10000, 10000, 10000, 10000}},
     10000},
    {"Laplacian aperture 1, offset 32768", [](MatrixHandle m) { return MatrixIntFilter_Laplacian(m, 1, 32768, 1.0); },
     0, 1000,
     {{32768, 32768, 32768, 32768, 32768},
      {32768, 32768, 33768, 32768, 32768},
      {32768, 33768, 28768, 33768, 32768},
      {32768, 32768, 33768, 32768, 32768},
      {32768, 32768, 32768, 32768, 32768}},
     32768},
    {"StylizeMotion 5", [](MatrixHandle m) { return MatrixIntFilter_StylizeMotion(m, 5); }, 0, 1000,
     {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {200, 200, 200, 200, 200}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 0},
    {"StylizeShake", [](MatrixHandle m) { return MatrixIntFilter_StylizeShake(m); }, 0, 900,
     {{0, 0, 0, 0, 0}, {0, 300, 0, 0, 0}, {0, 0, 300, 0, 0}, {0, 0, 0, 300, 0}, {0, 0, 0, 0, 0}}, 0},
    {"StylizeEmboss", [](MatrixHandle m) { return MatrixIntFilter_StylizeEmboss(m); }, 0, 1000,
     {{32768, 32768, 32768, 32768, 32768},
      {32768, 33768, 33768, 32768, 32768},
      {32768, 33768, 32768, 31768, 32768},
      {32768, 32768, 31768, 31768, 32768},
      {32768, 32768, 32768, 32768, 32768}},
     32768},
    {"StylizeFindEdges", [](MatrixHandle m) { return MatrixIntFilter_StylizeFindEdges(m); }, 0, 1000,
     {{0, 0, 0, 0, 0}, {0, 2000, 2000, 2000, 0}, {0, 2000, 0, 2000, 0}, {0, 2000, 2000, 2000, 0}, {0, 0, 0, 0, 0}}, 0},
};

TEST(NormalFilters, EachFilterOnAnImpulseGivesItsKnownResponse) {
    constexpr int kSide = 9;
    for (const FilterCase& c : kFilterCases) {
        SCOPED_TRACE(c.name);
        std::vector<int> picture(kSide * kSide, c.background);
        picture[static_cast<std::size_t>(4 * kSide + 4)] = c.impulse;
        // Built anew for each case, since the filter overwrites its input.
        MatrixGuard m{MakeMatrix(kMatrixTypeWord, kSide, kSide, picture)};
        ASSERT_NE(c.apply(m.m), 0);
        const std::vector<int> result = Values(m.m);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const bool inner = x >= 2 && x <= 6 && y >= 2 && y <= 6;
                // The block starts at picture position (2, 2), so the middle pixel (4, 4) compares
                // with expected[2][2].
                const int expected = inner ? c.expected[y - 2][x - 2] : c.outside;
                EXPECT_EQ(result[static_cast<std::size_t>(y * kSide + x)], expected) << "at " << x << "," << y;
            }
        }
    }
}

TEST(NormalFilters, ByteMatricesSaturateAtTheirRange) {
    std::vector<int> picture(25, 0);
    picture[12] = 200;
    MatrixGuard m{MakeMatrix(kMatrixTypeByte, 5, 5, picture)};
    ASSERT_TRUE(MatrixIntFilter_StylizeFindEdges(m.m));
    const std::vector<int> result = Values(m.m);
    // Index 6 is pixel (1, 1), diagonally next to the middle one at index 12. A wrapped byte would
    // read 400 - 256 = 144 here.
    EXPECT_EQ(result[6], 255);   // 2 x 200 held at 255
    EXPECT_EQ(result[12], 0);
    // The emboss offset follows the type: 128 for bytes, where word matrices get 32768.
    MatrixGuard flat{MakeMatrix(kMatrixTypeByte, 3, 3, std::vector<int>(9, 50))};
    ASSERT_TRUE(MatrixIntFilter_StylizeEmboss(flat.m));
    EXPECT_EQ(Values(flat.m), std::vector<int>(9, 128));  // a flat picture embosses to mid-grey
}

TEST(NormalFilters, ArgumentsOutsideTheirRangeAreRefusedAndThePictureStays) {
    std::vector<int> picture(25, 0);
    picture[12] = 500;
    MatrixGuard m{MakeMatrix(kMatrixTypeWord, 5, 5, picture)};
    // Kernel sizes must be odd so that the kernel has a middle pixel; the Laplacian aperture of 2
    // below fails in the same way.
    EXPECT_EQ(MatrixIntFilter_BlurGauss(m.m, 4, 3, 1.0), 0);
    // Size 0 together with sigma 0 leaves nothing to derive a kernel from, whereas size 3 with
    // sigma 0 is accepted in the table above.
    EXPECT_EQ(MatrixIntFilter_BlurGauss(m.m, 0, 0, 0.0), 0);
    EXPECT_EQ(MatrixIntFilter_BlurGauss(m.m, 3, 3, -1.0), 0);
    EXPECT_EQ(MatrixIntFilter_Laplacian(m.m, 2, 0, 1.0), 0);
    // 0 and 256 lie just outside the accepted motion lengths.
    EXPECT_EQ(MatrixIntFilter_StylizeMotion(m.m, 0), 0);
    EXPECT_EQ(MatrixIntFilter_StylizeMotion(m.m, 256), 0);
    EXPECT_EQ(Values(m.m), picture);
}

TEST(NormalFilters, AOnePixelMatrixIsFilteredToo) {
    MatrixGuard m{MakeMatrix(kMatrixTypeWord, 1, 1, {1234})};
    EXPECT_TRUE(MatrixIntFilter_BlurMore(m.m));
    // The kernel reaches past the picture on each side. Were those places counted as 0, the result
    // would be 1234 * 36 / 256, about 173, so the border has to be made up from the pixel itself.
    EXPECT_EQ(Values(m.m), std::vector<int>{1234});
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which then fails the comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NormalSavedFiles, RawIsTheRowsAndBinHasItsHeaderFirst) {
    testsupport::TempFolder folder;
    MatrixGuard m{MakeMatrix(kMatrixTypeWord, 2, 2, {0x0102, 0x0304, 0xA0B0, 0xFFFF})};
    const std::string raw = folder.path() + "/picture.raw";
    const std::string bin = folder.path() + "/picture.bin";
    ASSERT_TRUE(SaveRawToFile(raw.c_str(), m.m));
    ASSERT_TRUE(SaveBinToFile(bin.c_str(), m.m));
    // Words are stored low byte first, so 0x0102 becomes 02 01.
    const std::string rows("\x02\x01\x04\x03\xB0\xA0\xFF\xFF", 8);
    EXPECT_EQ(ReadFile(raw), rows);
    // After the four letters come the type and the bytes per pixel as 16-bit numbers, then width
    // and height as 32-bit numbers. The explicit length 16 is needed because the string would
    // otherwise end at its first zero byte.
    const std::string header("NBIN\x02\x00\x02\x00\x02\x00\x00\x00\x02\x00\x00\x00", 16);
    EXPECT_EQ(ReadFile(bin), header + rows);

    MatrixGuard b{MakeMatrix(kMatrixTypeByte, 3, 1, {1, 2, 3})};
    // Saving over the earlier 24-byte file must leave exactly 19 bytes, so the old content has to
    // be cut off. With 3 x 1 pixels this header also shows that width comes before height, which
    // the 2 x 2 matrix cannot.
    ASSERT_TRUE(SaveBinToFile(bin.c_str(), b.m));
    EXPECT_EQ(ReadFile(bin), std::string("NBIN\x08\x00\x01\x00\x03\x00\x00\x00\x01\x00\x00\x00\x01\x02\x03", 19));
}

TEST(NormalSavedFiles, AFolderThatDoesNotExistOrNoMatrixFails) {
    testsupport::TempFolder folder;
    MatrixGuard m{MatrixAlloc(kMatrixTypeByte, 2, 2)};
    // Saving does not create the folder; it reports 0, as it does for a null matrix or a null
    // path.
    EXPECT_EQ(SaveRawToFile((folder.path() + "/missing/picture.raw").c_str(), m.m), 0);
    EXPECT_EQ(SaveBinToFile((folder.path() + "/picture.bin").c_str(), nullptr), 0);
    EXPECT_EQ(SaveRawToFile(nullptr, m.m), 0);
}

}  // namespace
