/*
 * Checks an image that has a pixel matrix, display settings and a title, and the list that holds
 * pointers to such images. Ownership runs through the list tests: removing one entry or destroying
 * the list leaves the image to the caller, while RemoveAll() deletes what the list still holds.
 * That is why one test deletes its images by hand and others end with RemoveAll().
 */
#include "widgets/draw_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// An image that says when it is deleted.
class CountedImage : public CDrawImage {
public:
    // The counter belongs to the test and must outlive the image, whose destructor still writes to
    // it.
    explicit CountedImage(int* deletions) : CDrawImage(kMatrixTypeWord, SIZE{2, 2}), deletions_(deletions) {}
    ~CountedImage() override { ++*deletions_; }

private:
    int* deletions_;
};

TEST(DrawImage, ConstructionSetsTheDisplayDefaults) {
    CDrawImage image(kMatrixTypeWord, SIZE{4, 3});
    EXPECT_EQ(MatrixGetType(image.m_hMatrix), 2);
    EXPECT_EQ(image.m_nLow, 0);
    EXPECT_EQ(image.m_nHigh, 65535);
    EXPECT_EQ(image.m_fParam1, 1.0f);
    EXPECT_EQ(image.m_fParam2, 1.0f);
    EXPECT_EQ(image.m_fParam3, 1.0f);
    EXPECT_EQ(image.m_nFlag, 0);
    EXPECT_STREQ(image.m_szTitle, "");
}

// Both a zero width and the unknown type 5 leave nothing to copy, and Duplicate() answers null
// instead of an image without pixels.
TEST(DrawImage, AnImageOfSizeZeroHoldsNoMatrixAndCannotBeDuplicated) {
    CDrawImage empty(kMatrixTypeWord, SIZE{0, 5});
    EXPECT_EQ(empty.m_hMatrix, nullptr);
    EXPECT_EQ(empty.Duplicate(), nullptr);
    CDrawImage unknown(5, SIZE{3, 3});
    EXPECT_EQ(unknown.Duplicate(), nullptr);
}

TEST(DrawImage, DuplicateCopiesPixelsWindowAndParametersButNotTheTitle) {
    CDrawImage image(kMatrixTypeWord, SIZE{3, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) static_cast<std::uint16_t*>(image.m_hMatrix[y])[x] = static_cast<std::uint16_t>(y * 3 + x + 1);
    image.m_nLow = 10;
    image.m_nHigh = 20;
    image.m_fParam1 = 0.5f;
    image.m_fParam2 = 2.0f;
    image.m_fParam3 = 0.75f;
    image.m_nFlag = 1;
    image.SetTitle("原始图像");
    CDrawImage* copy = image.Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->m_hMatrix, image.m_hMatrix);
    SIZE size{0, 0};
    MatrixGetSize(copy->m_hMatrix, &size);
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(size.cy, 2);
    // Each row is 3 pixels of 2 bytes, hence 6.
    for (int y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(copy->m_hMatrix[y], image.m_hMatrix[y], 6), 0);
    EXPECT_EQ(copy->m_nLow, 10);
    EXPECT_EQ(copy->m_nHigh, 20);
    EXPECT_EQ(copy->m_fParam1, 0.5f);
    EXPECT_EQ(copy->m_fParam2, 2.0f);
    EXPECT_EQ(copy->m_fParam3, 0.75f);
    EXPECT_EQ(copy->m_nFlag, 1);
    EXPECT_STREQ(copy->m_szTitle, "");
    delete copy;
}

TEST(DrawImage, TitlesUpTo259CharactersAreKeptLongerOnesRefused) {
    CDrawImage image(kMatrixTypeByte, SIZE{1, 1});
    image.SetTitle("first");
    // With its terminator this title would need 261 bytes; it is refused whole, not cut, so the
    // earlier title stays.
    image.SetTitle(std::string(260, 'x').c_str());
    EXPECT_STREQ(image.m_szTitle, "first");
    const std::string longest(259, 'y');
    image.SetTitle(longest.c_str());
    EXPECT_EQ(std::string(image.m_szTitle), longest);
    image.SetTitle("");
    EXPECT_STREQ(image.m_szTitle, "");
    image.SetTitle("abc");
    // Null clears the title just as an empty string does.
    image.SetTitle(nullptr);
    EXPECT_STREQ(image.m_szTitle, "");
}

TEST(DrawImage, GetTitleCopiesOnlyWhenTheBufferHoldsTheWholeTitle) {
    CDrawImage image(kMatrixTypeByte, SIZE{1, 1});
    image.SetTitle("abc");
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The size counts the terminator: 0 writes nothing at all, 3 is one short for abc and gives an
    // empty string, 4 holds it.
    image.GetTitle(buffer, 0);
    EXPECT_EQ(buffer[0], '#');
    image.GetTitle(buffer, 3);  // no room for the terminator
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[1], '#');
    image.GetTitle(buffer, 4);
    EXPECT_STREQ(buffer, "abc");
    image.GetTitle(nullptr, 4);
}

TEST(DrawImageList, IndexesOutsideTheListGiveNullAndChangeNothing) {
    CDrawImageList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.RemoveHead(), nullptr);
    auto* a = new CDrawImage(kMatrixTypeByte, SIZE{1, 1});
    auto* b = new CDrawImage(kMatrixTypeByte, SIZE{1, 1});
    list.AddTail(a);
    list.AddTail(b);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(1), b);
    EXPECT_EQ(list.RemoveAt(-1), nullptr);
    EXPECT_EQ(list.RemoveAt(2), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.FindIndex(2), nullptr);
    EXPECT_FALSE(list.Remove(nullptr));
    list.RemoveAll();
}

TEST(DrawImageList, WalksFindsAndRemovesByPosition) {
    CDrawImageList list;
    auto* a = new CDrawImage(kMatrixTypeByte, SIZE{1, 1});
    auto* b = new CDrawImage(kMatrixTypeByte, SIZE{1, 1});
    auto* c = new CDrawImage(kMatrixTypeByte, SIZE{1, 1});
    list.AddTail(b);
    list.AddHead(a);
    list.AddTail(c);
    POSITION at = list.GetHeadPosition();
    // GetNext() gives the image at the position and moves the position on; past the last image it
    // becomes null, which ends a walk.
    EXPECT_EQ(list.GetNext(at), a);
    EXPECT_EQ(list.GetNext(at), b);
    EXPECT_EQ(list.GetNext(at), c);
    EXPECT_EQ(at, nullptr);
    at = list.GetTailPosition();
    EXPECT_EQ(list.GetPrev(at), c);
    EXPECT_EQ(list.Find(b), list.FindIndex(1));
    EXPECT_EQ(list.Find(a, list.FindIndex(0)), nullptr);  // searched after the head only
    // A removed image goes back to the test, which is why all three are deleted by hand at the
    // end.
    EXPECT_EQ(list.RemoveAt(list.Find(b)), b);
    EXPECT_EQ(list.GetAt(1), c);
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Remove(a));
    EXPECT_EQ(list.RemoveTail(), c);
    EXPECT_TRUE(list.IsEmpty());
    delete a;
    delete b;
    delete c;
}

TEST(DrawImageList, ANodeHoldingNullStaysInPlace) {
    CDrawImageList list;
    POSITION empty = list.AddTail(nullptr);
    EXPECT_EQ(list.RemoveAt(empty), nullptr);
    // The literal 0 is an int, so this calls the index overload, where the line above went by
    // position.
    EXPECT_EQ(list.RemoveAt(0), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    list.RemoveAll();  // deletes nothing for the NULL node
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(DrawImageList, NullPositionsThrowTheInvalidArgumentException) {
    CDrawImageList list;
    // A typed variable is needed: GetNext() and GetPrev() change the position passed in, and
    // GetAt() and RemoveAt() also take an index.
    POSITION none = nullptr;
    EXPECT_THROW(list.GetNext(none), CInvalidArgException);
    EXPECT_THROW(list.GetPrev(none), CInvalidArgException);
    EXPECT_THROW(list.GetAt(none), CInvalidArgException);
    EXPECT_THROW(list.RemoveAt(none), CInvalidArgException);
}

TEST(DrawImageList, DestroyingTheListLeavesTheImagesRemoveAllDeletesThem) {
    int deletions = 0;
    auto* kept = new CountedImage(&deletions);
    {
        CDrawImageList list;
        list.AddTail(kept);
    }
    EXPECT_EQ(deletions, 0);
    CDrawImageList list;
    // The same image goes into a second list, which works only because the end of the first list
    // did not delete it; the count of 2 then covers this image and the new one.
    list.AddTail(kept);
    list.AddTail(new CountedImage(&deletions));
    list.RemoveAll();
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
