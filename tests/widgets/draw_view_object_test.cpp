/*
 * Checks a stack of images built from one picture: index 0 holds the raw copy in the picture's own
 * type, index 1 the first display image, and Push() adds further display images after them. One
 * display image is current; filters change it alone, while turns and flips change the raw image
 * along with it. Pixels are compared in two places: Values() reads the 16-bit matrices, Rendered()
 * the 8-bit picture made through the window and the linearity parameters. Most tests start with
 * SetImageData(), since an empty stack has nothing to show or change.
 */
#include "widgets/draw_view_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"
#include "tests/support/temp_folder.h"

namespace {

// A caller's matrix; freed by the test.
struct Picture {
    MatrixHandle m;
    // Values are read row by row, so pixel (x, y) is values[y * width + x]; in a picture 3 wide,
    // (1, 1) is values[4]. The list needs at least width x height entries, and a type other than
    // the word type is written as bytes.
    Picture(RAW_TYPE type, int width, int height, const std::vector<int>& values) : m(MatrixAlloc(type, width, height)) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int v = values[static_cast<std::size_t>(y * width + x)];
                if (type == kMatrixTypeWord) static_cast<std::uint16_t*>(m[y])[x] = static_cast<std::uint16_t>(v);
                else static_cast<std::uint8_t*>(m[y])[x] = static_cast<std::uint8_t>(v);
            }
        }
    }
    ~Picture() { MatrixFree(m); }
};

// DibCopy() hands over a buffer through the pointer, and the caller frees it with free(). The
// result has one byte per pixel without padding at the row ends: a 3 x 2 picture gives 6 bytes.
std::vector<int> Rendered(CDrawViewObject& stack) {
    unsigned char* bytes = nullptr;
    const int count = stack.DibCopy(bytes);
    std::vector<int> result(bytes, bytes + count);
    std::free(bytes);
    return result;
}

// Reads each pixel as 16 bits, so it fits word matrices only; on a byte matrix it would run past
// the end of the rows. The tests with byte pictures therefore compare types, rendered bytes or
// saved files.
std::vector<int> Values(MatrixHandle m) {
    SIZE size{0, 0};
    MatrixGetSize(m, &size);
    std::vector<int> values;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) values.push_back(static_cast<std::uint16_t*>(m[y])[x]);
    return values;
}

// 3 x 2, values 100 .. 600: 100 200 300 / 400 500 600.
const std::vector<int> kSmall = {100, 200, 300, 400, 500, 600};

TEST(DrawViewObject, AnEmptyStackRefusesEverything) {
    CDrawViewObject stack;
    CSize size;
    int low = 0, high = 0;
    float p1, p2, p3;
    int flag;
    unsigned char* out = nullptr;
    EXPECT_FALSE(stack.IsValidImage());
    EXPECT_EQ(stack.GetCurrent(1), nullptr);
    EXPECT_EQ(stack.GetImageAddr(), nullptr);
    EXPECT_EQ(stack.GetImageSize(size), 0);
    EXPECT_FALSE(stack.GetImageLinearityParams(p1, p2, p3, flag));
    EXPECT_EQ(stack.GetLut(), nullptr);
    EXPECT_EQ(stack.GetHistogram(), nullptr);
    EXPECT_FALSE(stack.GetLutInfo(low, high));
    EXPECT_EQ(stack.SetLutInfo(0, 10), 0);
    EXPECT_EQ(stack.SetImageLinearityParams(2, 1, 1, 0), 0);
    EXPECT_EQ(stack.AutoLinearityLut(), 0);
    EXPECT_EQ(stack.Filter(FILTER_BLUR_NORMAL, 0, 0, 0), 0);
    EXPECT_EQ(stack.Rotate(90), 0);
    EXPECT_EQ(stack.Flip(1, 0), 0);
    EXPECT_FALSE(stack.Push());
    EXPECT_FALSE(stack.Pop());
    EXPECT_EQ(stack.DibCopy(out), 0);
    EXPECT_EQ(stack.DoPaint(nullptr, CRect(0, 0, 3, 2), 0), 0);
    EXPECT_EQ(stack.SavaImageData("picture.raw"), 0);
}

TEST(DrawViewObject, SetImageDataBuildsRawAndFirstDisplayImage) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    EXPECT_EQ(stack.GetCount(), 2);
    EXPECT_TRUE(stack.IsValidImage());
    int low = 0, high = 0;
    ASSERT_TRUE(stack.GetLutInfo(low, high));
    EXPECT_EQ(low, 100);
    EXPECT_EQ(high, 600);
    EXPECT_STREQ(stack.GetCurrent(1)->m_szTitle, "原始图像");
    EXPECT_EQ(stack.GetCurrent(1), stack.GetAt(1));
    void** raw = stack.GetImageAddr();
    EXPECT_NE(raw, picture.m);  // a copy of the caller's matrix
    EXPECT_EQ(Values(raw), kSmall);
    EXPECT_EQ(Values(stack.GetCurrent(1)->m_hMatrix), kSmall);
    EXPECT_EQ(stack.GetHistogram()[100], 1u);
    EXPECT_EQ(stack.GetHistogram()[150], 0u);
    CSize size;
    ASSERT_TRUE(stack.GetImageSize(size));
    EXPECT_EQ(size, CSize(3, 2));
    // The window 100..600 spreads over 0..255: 100 -> 0, 600 -> 255, 300 -> 102.
    EXPECT_EQ(Rendered(stack), (std::vector<int>{0, 51, 102, 153, 204, 255}));
}

TEST(DrawViewObject, APictureThatIsNoMatrixLeavesTheStackAsItWas) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    // The extra image brings the count to 3, so a rebuild that started before the picture was
    // refused would show as another count.
    ASSERT_TRUE(stack.Push());
    MatrixHandle none = MatrixAlloc(0, 3, 2);  // type 0: no matrix
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(stack.SetImageData(none), 0);
    EXPECT_EQ(stack.GetCount(), 3);
    EXPECT_EQ(Values(stack.GetImageAddr()), kSmall);
}

TEST(DrawViewObject, BytePicturesKeepTheirTypeInTheRawImage) {
    Picture picture(kMatrixTypeByte, 2, 2, {0, 50, 100, 255});
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    // The raw image stays in bytes while the display image is made in words. The values span 0 to
    // 255, so the window maps each one to itself.
    EXPECT_EQ(MatrixGetType(stack.GetImageAddr()), 8);
    EXPECT_EQ(MatrixGetType(stack.GetCurrent(1)->m_hMatrix), 2);
    EXPECT_EQ(Rendered(stack), (std::vector<int>{0, 50, 100, 255}));
}

TEST(DrawViewObject, SetLutInfoKeepsTheWindowInsideTheRawRange) {
    Picture picture(kMatrixTypeWord, 2, 1, {100, 60000});
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    // Both ends are pulled in to the raw range: 0 becomes 100 and 70000 becomes 60000, and the
    // call still succeeds. The later window lies inside and is stored as given.
    EXPECT_NE(stack.SetLutInfo(0, 70000), 0);
    int low = 0, high = 0;
    stack.GetLutInfo(low, high);
    EXPECT_EQ(low, 100);
    EXPECT_EQ(high, 60000);
    EXPECT_NE(stack.SetLutInfo(1000, 2000), 0);
    stack.GetLutInfo(low, high);
    EXPECT_EQ(low, 1000);
    EXPECT_EQ(high, 2000);
}

TEST(DrawViewObject, AWindowWhoseLowEndLiesAboveItsHighEndIsRefused) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    ASSERT_NE(stack.SetLutInfo(200, 500), 0);
    // The rendered bytes are kept from before the refused calls, so that a change to the drawing
    // alone would be noticed too.
    const std::vector<int> before = Rendered(stack);
    EXPECT_EQ(stack.SetLutInfo(500, 200), 0);
    EXPECT_EQ(stack.SetLutInfo(700, 800), 0);  // above the raw range: crosses after clamping
    int low = 0, high = 0;
    stack.GetLutInfo(low, high);
    EXPECT_EQ(low, 200);
    EXPECT_EQ(high, 500);
    EXPECT_EQ(Rendered(stack), before);
}

TEST(DrawViewObject, AutoLinearityLutCutsThreePercentTailsAndKeepsTheMinimumWindow) {
    // 100 pixels: 0 once, 30000 three times, 32000 92 times, 35000 three
    // times, 65535 once. The 3 % threshold is 3 counts.
    std::vector<int> values = {0, 30000, 30000, 30000, 35000, 35000, 35000, 65535};
    // Resizing fills the 92 missing pixels with 32000. Counted from below, the sum is 1 at 0 and 4
    // at 30000, which would cut there, and from above 35000 likewise; since the raw range reaches
    // beyond the minimum window on both sides, the wider 26214 to 39321 is taken.
    values.resize(100, 32000);
    Picture picture(kMatrixTypeWord, 100, 1, values);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    EXPECT_NE(stack.AutoLinearityLut(), 0);
    int low = 0, high = 0;
    stack.GetLutInfo(low, high);
    EXPECT_EQ(low, 26214);
    EXPECT_EQ(high, 39321);
}

TEST(DrawViewObject, AutoLinearityLutTakesTheTailCutsInsideTheMinimumWindow) {
    // Raw range 1000..2000 lies below 26214: no minimum window applies.
    std::vector<int> values = {1000, 1100, 1100, 1100, 1900, 1900, 1900, 2000};
    // From below the sum is 1 at 1000 and 4 at 1100, the first above the threshold of 3; from
    // above it is 1 at 2000 and 4 at 1900.
    values.resize(100, 1500);
    Picture picture(kMatrixTypeWord, 100, 1, values);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    EXPECT_NE(stack.AutoLinearityLut(), 0);
    int low = 0, high = 0;
    stack.GetLutInfo(low, high);
    EXPECT_EQ(low, 1100);
    EXPECT_EQ(high, 1900);
}

TEST(DrawViewObject, AutoLinearityLutCutsOnlyWhereTheRunningSumPassesTheThreshold) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> bins;  // value, count; the rest of the pixels hold `middle`
        int pixels, middle;
        int low, high;
    };
    // The 133-pixel row tells truncation from rounding: with a threshold of 4 the sum of 4 at 1200
    // would not be above it, and both ends would move on to 1500. In the last row the tail cuts
    // alone would give 30000 and 35000, so only the minimum window can explain the result.
    const Case cases[] = {
        // 100 pixels: threshold 3. The sum reaches 3 at 1100 and 1900 (not
        // above it) and passes it at 1200 and 1800.
        {"sum equal to the threshold", {{1000, 1}, {1100, 2}, {1200, 1}, {1800, 1}, {1900, 2}, {2000, 1}}, 100, 1500, 1200, 1800},
        // 133 pixels: 133 x 0.03 = 3.99 is cut to 3, not rounded to 4.
        {"threshold truncated", {{1000, 1}, {1100, 2}, {1200, 1}, {1800, 1}, {1900, 2}, {2000, 1}}, 133, 1500, 1200, 1800},
        // The raw range starts at 26214 and ends at 39321 exactly: neither is
        // beyond the minimum window, so the tail cuts stand.
        {"raw range on the minimum window", {{26214, 1}, {30000, 3}, {35000, 3}, {39321, 1}}, 100, 32000, 30000, 35000},
        // Just beyond it on both sides: the minimum window applies.
        {"raw range just beyond the minimum window", {{26213, 1}, {30000, 3}, {35000, 3}, {39322, 1}}, 100, 32000, 26214, 39321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> values;
        for (const auto& [value, count] : c.bins) values.insert(values.end(), static_cast<std::size_t>(count), value);
        values.resize(static_cast<std::size_t>(c.pixels), c.middle);
        Picture picture(kMatrixTypeWord, c.pixels, 1, values);
        CDrawViewObject stack;
        ASSERT_NE(stack.SetImageData(picture.m), 0);
        EXPECT_NE(stack.AutoLinearityLut(), 0);
        int low = 0, high = 0;
        stack.GetLutInfo(low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST(DrawViewObject, LinearityParamsAreStoredAndEqualOnesReturnAtOnce) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    // These are the values a new image starts with, so nothing has to change and the answer is 1.
    EXPECT_EQ(stack.SetImageLinearityParams(1, 1, 1, 0), 1);
    EXPECT_NE(stack.SetImageLinearityParams(1, 1, 1, 1), 0);  // inverted
    EXPECT_EQ(Rendered(stack), (std::vector<int>{255, 204, 153, 102, 51, 0}));
    // A gamma of 0 is refused by the table: the old values come back.
    EXPECT_EQ(stack.SetImageLinearityParams(0, 1, 1, 0), 0);
    float p1, p2, p3;
    int flag;
    // The refused call asked for flag 0, so reading 1 here shows that the flag was kept along with
    // the gamma.
    ASSERT_TRUE(stack.GetImageLinearityParams(p1, p2, p3, flag));
    EXPECT_EQ(p1, 1.0f);
    EXPECT_EQ(flag, 1);
}

TEST(DrawViewObject, FilterSelectorsOutsideTheTableGiveZero) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    EXPECT_EQ(stack.Filter(static_cast<FILTER_TYPE>(1), 0, 0, 0), 0);
    EXPECT_EQ(stack.Filter(static_cast<FILTER_TYPE>(12), 0, 0, 0), 0);
    EXPECT_EQ(Values(stack.GetCurrent(1)->m_hMatrix), kSmall);
}

TEST(DrawViewObject, FilterChangesOnlyTheCurrentImageAndReRenders) {
    std::vector<int> values(9, 0);
    // One bright pixel makes the weights visible: 1600 in the middle gives 400 there, 200 beside
    // it and 100 at the corners, that is 4, 2 and 1 sixteenths.
    values[4] = 1600;
    Picture picture(kMatrixTypeWord, 3, 3, values);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    // After this the current image is index 2, so index 1 can prove that the filter left the older
    // display image alone.
    ASSERT_TRUE(stack.Push());
    EXPECT_NE(stack.Filter(FILTER_BLUR_NORMAL, 0, 0, 0), 0);
    EXPECT_EQ(Values(stack.GetCurrent(1)->m_hMatrix), (std::vector<int>{100, 200, 100, 200, 400, 200, 100, 200, 100}));
    EXPECT_EQ(Values(stack.GetAt(1)->m_hMatrix), values);
    EXPECT_EQ(Values(stack.GetImageAddr()), values);
    // Window 0..1600: 400 -> 63.75 -> 64.
    EXPECT_EQ(Rendered(stack)[4], 64);
    EXPECT_NE(stack.Filter(FILTER_MOTION, 3, 0, 0), 0);
    EXPECT_EQ(stack.Filter(FILTER_MOTION, 0, 0, 0), 0);
    EXPECT_NE(stack.Filter(FILTER_BLUR_GAUSS, 3, 3, 0.0), 0);
    EXPECT_NE(stack.Filter(FILTER_LAPLACIAN, 1, 0, 1.0), 0);
}

TEST(DrawViewObject, RotateTakesTheAngleModuloAFullTurn) {
    struct Case { double degrees; int result; int width, height; std::vector<int> raw; };
    // A turn by 90 goes clockwise: the left column 100, 400 read upwards becomes the top row 400,
    // 100. 450 is taken as 90 and -90 as 270; an angle as close to 0 as 0.00000005 counts as no
    // turn and still answers 1, while 45 answers 0 and leaves the picture.
    const Case cases[] = {
        {90, 1, 2, 3, {400, 100, 500, 200, 600, 300}},
        {450, 1, 2, 3, {400, 100, 500, 200, 600, 300}},
        {180, 1, 3, 2, {600, 500, 400, 300, 200, 100}},
        {-90, 1, 2, 3, {300, 600, 200, 500, 100, 400}},
        {270, 1, 2, 3, {300, 600, 200, 500, 100, 400}},
        {360, 1, 3, 2, kSmall},
        {0.00000005, 1, 3, 2, kSmall},
        {45, 0, 3, 2, kSmall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Picture picture(kMatrixTypeWord, 3, 2, kSmall);
        CDrawViewObject stack;
        ASSERT_NE(stack.SetImageData(picture.m), 0);
        EXPECT_EQ(stack.Rotate(c.degrees), c.result);
        CSize size;
        stack.GetImageSize(size);
        EXPECT_EQ(size, CSize(c.width, c.height));
        EXPECT_EQ(Values(stack.GetImageAddr()), c.raw);
        EXPECT_EQ(Values(stack.GetCurrent(1)->m_hMatrix), c.raw);
    }
}

TEST(DrawViewObject, RotateTurnsRawAndCurrentImageOnlyAndKeepsTheWindow) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    ASSERT_TRUE(stack.Push());
    // The window is set to something other than the full raw range, so a turn that reset it to 100
    // to 600 would be caught.
    ASSERT_NE(stack.SetLutInfo(200, 500), 0);
    ASSERT_EQ(stack.Rotate(90), 1);
    SIZE size{0, 0};
    MatrixGetSize(stack.GetImageAddr(), &size);
    EXPECT_EQ(size.cx, 2);
    EXPECT_EQ(size.cy, 3);
    MatrixGetSize(stack.GetCurrent(1)->m_hMatrix, &size);
    EXPECT_EQ(size.cx, 2);
    MatrixGetSize(stack.GetAt(1)->m_hMatrix, &size);  // pushed before: unchanged
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(Values(stack.GetAt(1)->m_hMatrix), kSmall);
    int low = 0, high = 0;
    stack.GetLutInfo(low, high);
    EXPECT_EQ(low, 200);
    EXPECT_EQ(high, 500);
    EXPECT_EQ(Rendered(stack).size(), 6u);
}

TEST(DrawViewObject, FlipMirrorsAlongTheGivenAxes) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    EXPECT_EQ(stack.Flip(1, 0), 1);
    EXPECT_EQ(Values(stack.GetImageAddr()), (std::vector<int>{300, 200, 100, 600, 500, 400}));
    // Works on the result of the first flip: both axes together reverse the whole list 300, 200,
    // 100, 600, 500, 400, so against the first picture only the rows have changed places.
    EXPECT_EQ(stack.Flip(1, 1), 1);
    EXPECT_EQ(Values(stack.GetCurrent(1)->m_hMatrix), (std::vector<int>{400, 500, 600, 100, 200, 300}));
}

TEST(DrawViewObject, PushPopAndTheCurrentImage) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    // Pop() keeps the raw image and the first display image, so it needs three images or more.
    EXPECT_FALSE(stack.Pop());  // two images
    ASSERT_TRUE(stack.Push());
    EXPECT_EQ(stack.GetCount(), 3);
    CDrawImage* pushed = stack.GetCurrent(1);
    EXPECT_EQ(pushed, stack.GetAt(2));
    EXPECT_STREQ(pushed->m_szTitle, "");
    ASSERT_NE(stack.Filter(FILTER_BLUR_MEAN, 0, 0, 0), 0);
    ASSERT_TRUE(stack.Push());
    EXPECT_EQ(stack.GetCount(), 4);
    EXPECT_EQ(Values(stack.GetCurrent(1)->m_hMatrix), Values(pushed->m_hMatrix));
    ASSERT_TRUE(stack.Pop());
    EXPECT_EQ(stack.GetCount(), 3);
    // The same pointer as before: popping goes back to the earlier image itself, not to a new
    // copy.
    EXPECT_EQ(stack.GetCurrent(1), pushed);
    ASSERT_TRUE(stack.Pop());
    EXPECT_EQ(stack.GetCount(), 2);
    EXPECT_STREQ(stack.GetCurrent(1)->m_szTitle, "原始图像");
    EXPECT_FALSE(stack.Pop());
}

TEST(DrawViewObject, PushFromAnImageThatIsNotTheLastDiscardsTheImagesAfterIt) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    ASSERT_TRUE(stack.Push());
    ASSERT_TRUE(stack.Push());
    ASSERT_EQ(stack.GetCount(), 4);
    // Going back to index 1 puts indices 2 and 3 after the current image; the push drops both and
    // adds one copy at index 2, which leaves 3 images.
    ASSERT_TRUE(stack.Active(1));
    ASSERT_TRUE(stack.Push());
    EXPECT_EQ(stack.GetCount(), 3);
    EXPECT_EQ(stack.GetCurrent(1), stack.GetAt(2));
}

TEST(DrawViewObject, DeleteAndDeleteFromNeverRemoveTheFirstDisplayImage) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    ASSERT_TRUE(stack.Push());
    // Index 1 is the first display image, which is kept, and index 3 lies past the end of a list
    // of three.
    EXPECT_FALSE(stack.Delete(1));
    EXPECT_FALSE(stack.Delete(3));
    EXPECT_FALSE(stack.DeleteFrom(1));
    ASSERT_TRUE(stack.Push());
    ASSERT_TRUE(stack.Push());  // raw + 4 display images, current 4
    CDrawImage* third = stack.GetAt(3);
    EXPECT_TRUE(stack.Delete(4));  // the current one: the last becomes current
    EXPECT_EQ(stack.GetCount(), 4);
    EXPECT_EQ(stack.GetCurrent(1), third);
    // Takes away index 2 and what follows it, here 2 and 3, and the current image falls back to
    // index 1.
    EXPECT_TRUE(stack.DeleteFrom(2));
    EXPECT_EQ(stack.GetCount(), 2);
    EXPECT_EQ(stack.GetCurrent(1), stack.GetAt(1));
    EXPECT_TRUE(stack.DeleteFrom(5));  // nothing in that range
    EXPECT_FALSE(stack.Delete(2));     // two images
}

TEST(DrawViewObject, ActiveChoosesTheCurrentImageAndRefusesTheRawAndTheCurrentOne) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    ASSERT_TRUE(stack.Push());
    // Set only after the push, so that the last image can hold other parameters than index 1 does.
    ASSERT_NE(stack.SetImageLinearityParams(2.0f, 1.0f, 1.0f, 1), 0);
    EXPECT_FALSE(stack.Active(0));
    EXPECT_FALSE(stack.Active(2));  // already current
    EXPECT_FALSE(stack.Active(3));
    ASSERT_TRUE(stack.Active(1));
    EXPECT_EQ(stack.GetCurrent(1), stack.GetAt(1));
    // The parameters are read from the last image of the list.
    float p1 = 0, p2 = 0, p3 = 0;
    int flag = 0;
    ASSERT_TRUE(stack.GetImageLinearityParams(p1, p2, p3, flag));
    EXPECT_EQ(p1, 2.0f);
    EXPECT_EQ(flag, 1);

    EXPECT_FALSE(stack.Active(stack.GetHeadPosition()));
    EXPECT_FALSE(stack.Active(stack.FindIndex(1)));  // current
    EXPECT_TRUE(stack.Active(stack.FindIndex(2)));
    EXPECT_EQ(stack.GetCurrent(1), stack.GetAt(2));
    EXPECT_THROW(stack.Active(static_cast<POSITION>(nullptr)), CInvalidArgException);
    EXPECT_TRUE(stack.IsValidImage());  // the lock was let go
}

TEST(DrawViewObject, CopyTakesTheRawPictureWindowAndParameters) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject source;
    ASSERT_NE(source.SetImageData(picture.m), 0);
    ASSERT_TRUE(source.Push());
    ASSERT_NE(source.SetLutInfo(200, 500), 0);
    ASSERT_NE(source.SetImageLinearityParams(0.5f, 1.0f, 1.0f, 1), 0);
    CDrawViewObject copy;
    EXPECT_FALSE(copy.Copy(nullptr));
    EXPECT_FALSE(copy.Copy(&copy));
    CDrawViewObject empty;
    EXPECT_FALSE(copy.Copy(&empty));
    ASSERT_TRUE(copy.Copy(&source));
    // The source holds three images, but the copy is built anew from the raw picture: one raw and
    // one display image, with the source's window and parameters set on it.
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(Values(copy.GetImageAddr()), kSmall);
    int low = 0, high = 0;
    copy.GetLutInfo(low, high);
    EXPECT_EQ(low, 200);
    EXPECT_EQ(high, 500);
    float p1 = 0, p2 = 0, p3 = 0;
    int flag = 0;
    copy.GetImageLinearityParams(p1, p2, p3, flag);
    EXPECT_EQ(p1, 0.5f);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Rendered(copy), Rendered(source));
}

TEST(DrawViewObject, CopyWhileTheSourceIsTurnedElsewhere) {
    std::vector<int> values(64 * 32);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i);
    Picture picture(kMatrixTypeWord, 64, 32, values);
    CDrawViewObject source;
    ASSERT_NE(source.SetImageData(picture.m), 0);
    std::atomic<bool> done{false};
    // The turns swap width and height while this thread copies, so each copy must see the source
    // before or after a whole turn, not in the middle of one.
    std::thread turner([&] {
        for (int i = 0; i < 200; ++i) source.Rotate(90);
        done = true;
    });
    CDrawViewObject copy;
    int copies = 0;
    // The second condition makes sure of one copy even when the other thread has finished before
    // the loop starts.
    while (!done || copies == 0) {
        ASSERT_TRUE(copy.Copy(&source));
        ++copies;
        CSize size;
        copy.GetImageSize(size);
        EXPECT_TRUE(size == CSize(64, 32) || size == CSize(32, 64));
    }
    turner.join();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DrawViewObject, SavaImageDataChoosesTheFileFormByTheExtension) {
    Picture picture(kMatrixTypeByte, 2, 1, {7, 9});
    CDrawViewObject stack;
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    ASSERT_NE(stack.Filter(FILTER_EMBOSS, 0, 0, 0), 0);  // display image changed, raw not
    testsupport::TempFolder folder;
    // The length is given because the bytes contain zeros, at which a plain string would end. The
    // two pixel bytes 7 and 9 come last, and they are all the raw form holds.
    const std::string bin = std::string("NBIN\x08\x00\x01\x00\x02\x00\x00\x00\x01\x00\x00\x00\x07\x09", 18);
    const std::string raw("\x07\x09", 2);
    struct Case { const char* name; const std::string& bytes; };
    // Only the last extension counts, in upper or lower case: c.Bin gets the long form, e.bin.raw
    // the plain pixels, as does a name with no extension.
    const Case cases[] = {
        {"a.BIN", bin}, {"b.bin", bin}, {"c.Bin", bin}, {"d.raw", raw}, {"noextension", raw}, {"e.bin.raw", raw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(stack.SavaImageData(folder.file(c.name).c_str()), 0);
        EXPECT_EQ(ReadFile(folder.file(c.name)), c.bytes);
    }
    EXPECT_EQ(stack.SavaImageData(folder.file("missing/f.raw").c_str()), 0);
}

TEST(DrawViewObject, DoPaintShowsTheWholeCurrentImageInItsRectangle) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    CDC dc;
    dc.Attach(platform::gdi::CreateBitmapDC(5, 4, RGB(255, 0, 0)));
    EXPECT_EQ(stack.DoPaint(&dc, CRect(0, 0, 3, 2), 0), 0);  // no image yet
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    EXPECT_EQ(stack.DoPaint(nullptr, CRect(0, 0, 3, 2), 0), 0);
    // A 3 x 2 image painted as (1, 1, 4, 3): every pixel of it, the last
    // column and row included.
    ASSERT_NE(stack.DoPaint(&dc, CRect(1, 1, 4, 3), 0), 0);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(3, 1), RGB(102, 102, 102));
    EXPECT_EQ(dc.GetPixel(3, 2), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(4, 2), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 3), RGB(255, 0, 0));
    DeleteDC(dc.Detach());
}

TEST(DrawViewObject, TitlesGoToTheLastImage) {
    Picture picture(kMatrixTypeWord, 3, 2, kSmall);
    CDrawViewObject stack;
    EXPECT_EQ(stack.SetImageTitle("nothing"), 0);
    ASSERT_NE(stack.SetImageData(picture.m), 0);
    ASSERT_TRUE(stack.Push());
    // The answer is 0 here as well as on the empty stack, so success can only be read from the
    // title itself.
    EXPECT_EQ(stack.SetImageTitle("sharpened"), 0);
    EXPECT_STREQ(stack.GetAt(2)->m_szTitle, "sharpened");
    EXPECT_STREQ(stack.GetAt(1)->m_szTitle, "原始图像");
}

}  // namespace
