// The ROI tracker's geometry: handles, hit codes, minimum size, working
// area, cursors. No window: conversions are skipped, client = document.
#include "widgets/roi_tracker.h"

#include <gtest/gtest.h>

#include "platform/ui/message_loop.h"

namespace {

// Returns the rectangle by value, so a loop can compare each handle inside one EXPECT_EQ.
CRect handleRect(CROIDrawObj& t, int n) {
    CRect r;
    t.GetHandleRect(n, &r);
    return r;
}

// A 40 x 30 rectangle with an outline and 4-pixel handles outside it.
void useOutsideHandles(CROIDrawObj& t) {
    // The style and handle size are set straight on the public fields, and every number in the
    // tests using this helper rests on them: outside handles of 4 grow the rectangle to a region
    // of (16, 16, 64, 54).
    t.SetTrueRect(CRect(20, 20, 60, 50));
    t.m_nStyle = CROIDrawObj::solidLine | CROIDrawObj::resizeOutside;
    t.m_nHandleSize = 4;
}

}  // namespace

// Corners come first, clockwise from the top left as 0 to 3, then the edges as 4 top, 5 right, 6
// bottom and 7 left. Edge handles are centred in the region: handle 4 starts at 16 + (48 - 4) / 2
// = 38, handle 5 at 16 + (38 - 4) / 2 = 33.
TEST(RoiTracker, HandleRectanglesAroundTheOutline) {
    CROIDrawObj t;
    useOutsideHandles(t);
    CRect region;
    t.GetRegionRect(&region);
    EXPECT_EQ(region, CRect(16, 16, 64, 54));
    EXPECT_EQ(t.GetHandleMask(), 0xFFu);
    const CRect expected[8] = {
        {16, 16, 20, 20}, {60, 16, 64, 20}, {60, 50, 64, 54}, {16, 50, 20, 54},
        {38, 16, 42, 20}, {60, 33, 64, 37}, {38, 50, 42, 54}, {16, 33, 20, 37},
    };
    for (int n = 0; n < 8; ++n) EXPECT_EQ(handleRect(t, n), expected[n]) << "handle " << n;
}

TEST(RoiTracker, HitTestFindsEveryHandleTheBodyAndNothingElse) {
    CROIDrawObj t;
    useOutsideHandles(t);
    struct Case {
        CPoint point;
        int hit;
    };
    // Right and bottom borders are exclusive, so 63 and 53 are the last coordinates that still hit
    // a handle of the region ending at 64 and 54. The outline lies one pixel outside the
    // rectangle, which is why y = 19 above a top of 20 still belongs to the body.
    const Case cases[] = {
        {{16, 16}, CROIDrawObj::hitTopLeft},    {{63, 16}, CROIDrawObj::hitTopRight},
        {{63, 53}, CROIDrawObj::hitBottomRight}, {{16, 53}, CROIDrawObj::hitBottomLeft},
        {{40, 17}, CROIDrawObj::hitTop},         {{62, 35}, CROIDrawObj::hitRight},
        {{40, 52}, CROIDrawObj::hitBottom},      {{17, 35}, CROIDrawObj::hitLeft},
        {{40, 35}, CROIDrawObj::hitMiddle},      {{21, 19}, CROIDrawObj::hitMiddle},  // on the outline
        {{30, 17}, CROIDrawObj::hitNothing},     // between two handles, outside the outline
        {{15, 30}, CROIDrawObj::hitNothing},     // left of the region
        {{64, 30}, CROIDrawObj::hitNothing},     // the region's right border is outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.HitTestHandles(c.point), c.hit) << c.point.x << "," << c.point.y;
        EXPECT_EQ(t.HitTest(nullptr, c.point), c.hit) << c.point.x << "," << c.point.y;
    }
    // Without a resize style the whole region is the body.
    t.m_nStyle = CROIDrawObj::solidLine;
    // The solid outline alone widens (20, 20, 60, 50) by one pixel, so 19 is the first coordinate
    // inside and 18 is out, although the handle size is still 4.
    EXPECT_EQ(t.HitTest(nullptr, CPoint(19, 19)), CROIDrawObj::hitMiddle);
    EXPECT_EQ(t.HitTest(nullptr, CPoint(18, 18)), CROIDrawObj::hitNothing);
}

// On an inverted rectangle a handle code names the side it now appears on. Inverted both ways,
// each code swaps with the opposite one, such as 0 with 2 and 5 with 7, while -1 (nothing) and 8
// (the body) stay as they are.
TEST(RoiTracker, NormalizeHitOnAnInvertedRectangle) {
    CRect inverted(60, 50, 20, 20);
    CROIDrawObj t(&inverted, CROIDrawObj::solidLine);
    const int expected[10][2] = {{-1, -1}, {0, 2}, {1, 3}, {2, 0}, {3, 1}, {4, 6}, {5, 7}, {6, 4}, {7, 5}, {8, 8}};
    for (const auto& e : expected) EXPECT_EQ(t.NormalizeHit(e[0]), e[1]) << e[0];
    CRect wide(60, 20, 20, 50);  // inverted across only
    t.SetTrueRect(CRect(0, 0, 0, 0));
    // Written to the field directly because SetTrueRect would normalise it and the inversion would
    // be lost. Only left and right swap here: 0 becomes 1 and 5 becomes 7, but the top handle 4
    // keeps its code.
    t.m_rect = wide;
    EXPECT_EQ(t.NormalizeHit(0), 1);
    EXPECT_EQ(t.NormalizeHit(4), 4);
    EXPECT_EQ(t.NormalizeHit(5), 7);
}

// NormalizeHit takes -1 to 8, since nothing and the body are valid hits, whereas GetHandleRect
// takes real handles only, 0 to 7.
TEST(RoiTracker, HandleIndexesOutsideTheirRangeThrow) {
    CROIDrawObj t;
    useOutsideHandles(t);
    EXPECT_THROW(t.NormalizeHit(9), CInvalidArgException);
    EXPECT_THROW(t.NormalizeHit(-2), CInvalidArgException);
    CRect r;
    EXPECT_THROW(t.GetHandleRect(8, &r), CInvalidArgException);
    int* px = nullptr;
    int* py = nullptr;
    EXPECT_THROW(t.GetModifyPointers(9, &px, &py, nullptr, nullptr), CInvalidArgException);
}

TEST(RoiTracker, HandleMaskFollowsTheRectangleSize) {
    struct Case {
        CRect rect;
        UINT mask;
    };
    // Bit n of the mask stands for handle n: 0x0F is the four corners, 0x50 top and bottom, 0xA0
    // right and left. Width decides the first pair and height the second, so 20 x 5 gives 0x0F +
    // 0x50 = 0x5F. At 8 the test is 8 - 3 = 5, just above 4.
    const Case cases[] = {
        {{0, 0, 20, 5}, 0x5F},   // corners plus top and bottom
        {{0, 0, 5, 20}, 0xAF},   // corners plus right and left
        {{0, 0, 7, 7}, 0x0F},    // 7 - 3 is not above 4
        {{0, 0, 8, 8}, 0xFF},
        {{20, 5, 0, 0}, 0x5F},   // inverted: the size counts
    };
    for (const Case& c : cases) {
        CROIDrawObj t(&c.rect, CROIDrawObj::solidLine);
        EXPECT_EQ(t.m_nHandleSize, 1);
        EXPECT_EQ(t.GetHandleMask(), c.mask) << c.rect.right << "x" << c.rect.bottom;
    }
}

// The handle passed to AdjustRect names the edge that gives way, and the opposite edge stays
// fixed. With left at 10 the right edge goes to 10 + 3 = 13, or to 10 - 3 = 7 when the rectangle
// may stay inverted. Dragging the left edge against a right of 13 gives 13 - 3 = 10.
TEST(RoiTracker, MinimumSizeIsThreeAndKeptOnTheNormalSide) {
    CRect flat(10, 10, 10, 20);
    CROIDrawObj t(&flat, CROIDrawObj::solidLine);
    EXPECT_EQ(t.m_sizeMin.cx, 3);
    EXPECT_EQ(t.m_sizeMin.cy, 3);
    t.m_bAllowInvert = FALSE;
    t.AdjustRect(CROIDrawObj::hitBottomRight, nullptr);
    EXPECT_EQ(CRect(t.m_rect), CRect(10, 10, 13, 20));
    // Inverted and allowed to be: the minimum on the inverted side.
    t.m_rect = CRect(10, 10, 8, 20);
    t.m_bAllowInvert = TRUE;
    t.AdjustRect(CROIDrawObj::hitBottomRight, nullptr);
    EXPECT_EQ(CRect(t.m_rect), CRect(10, 10, 7, 20));
    // The left edge moves against the right one.
    t.m_rect = CRect(12, 10, 13, 20);
    t.m_bAllowInvert = FALSE;
    t.AdjustRect(CROIDrawObj::hitLeft, nullptr);
    EXPECT_EQ(CRect(t.m_rect), CRect(10, 10, 13, 20));
}

// Unlike a CRect hit test, x = 100 and y = 50 still count as inside. Each axis is clamped on its
// own, so (-1, 51) becomes (0, 50).
TEST(RoiTracker, WorkingAreaBordersCountAsInside) {
    CROIDrawObj t;
    t.SetWorkingArea(CRect(100, 50, 0, 0));  // stored normalised
    EXPECT_EQ(CRect(t.m_rectWorking), CRect(0, 0, 100, 50));
    struct Case {
        CPoint in;
        BOOL outside;
        CPoint out;
    };
    const Case cases[] = {
        {{100, 50}, FALSE, {100, 50}},
        {{0, 0}, FALSE, {0, 0}},
        {{101, 20}, TRUE, {100, 20}},
        {{-1, 51}, TRUE, {0, 50}},
    };
    for (const Case& c : cases) {
        // A copy, because the call moves the point in place.
        CPoint p = c.in;
        EXPECT_EQ(t.NormalizeWorkingArea(p, TRUE), c.outside);
        EXPECT_EQ(p, c.out);
    }
    // Until a working area is set there is no limit, and even a far point is reported as inside.
    CROIDrawObj unlimited;
    CPoint far(-500, 9000);
    EXPECT_FALSE(unlimited.NormalizeWorkingArea(far, TRUE));
}

// Both tracking calls return FALSE and leave the rectangle alone, but the caller's point is
// changed: (120, 70) comes back as (100, 50). A null window is enough because the call ends before
// any tracking starts.
TEST(RoiTracker, PressOutsideTheWorkingAreaReturnsAtOnceOnItsBorder) {
    CRect rect(10, 10, 30, 30);
    CROIDrawObj t(&rect, CROIDrawObj::dottedLine);
    t.SetWorkingArea(CRect(0, 0, 100, 50));
    CPoint p(120, 70);
    EXPECT_FALSE(t.Track(nullptr, p, FALSE));
    EXPECT_EQ(p, CPoint(100, 50));
    EXPECT_EQ(CRect(t.m_rect), CRect(10, 10, 30, 30));
    p = CPoint(-5, 20);
    EXPECT_FALSE(t.TrackRubberBand(nullptr, p, TRUE));
    EXPECT_EQ(p, CPoint(0, 20));
    EXPECT_EQ(CRect(t.m_rect), CRect(10, 10, 30, 30));
}

TEST(RoiTracker, CursorsForHandlesAndTheMoveCursorOfAHatchedBorder) {
    CROIDrawObj t;
    useOutsideHandles(t);
    // Hit code 2 is HTCAPTION. The point is on a handle, so only the hit code can make this call
    // return FALSE.
    EXPECT_FALSE(t.SetCursor(nullptr, 2, CPoint(16, 16)));  // not the client area
    ASSERT_TRUE(t.SetCursor(nullptr, HTCLIENT, CPoint(16, 16)));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZENWSE));
    ASSERT_TRUE(t.SetCursor(nullptr, HTCLIENT, CPoint(62, 35)));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    EXPECT_FALSE(t.SetCursor(nullptr, HTCLIENT, CPoint(200, 200)));

    t.m_nStyle = CROIDrawObj::hatchedBorder | CROIDrawObj::resizeOutside;
    // With a solid line this same point hits nothing, but the hatched border fills the gap between
    // the handles and can be grabbed to move the rectangle.
    ASSERT_TRUE(t.SetCursor(nullptr, HTCLIENT, CPoint(30, 17)));  // between handles, outside the rectangle
    // Kept now, because the next SetCursor call replaces the current cursor.
    const HCURSOR move = GetCursor();
    ASSERT_TRUE(t.SetCursor(nullptr, HTCLIENT, CPoint(40, 35)));  // inside: the track cursor
    EXPECT_NE(GetCursor(), move);
    EXPECT_EQ(CursorShapeId(move), 30988u);
}

// Both directions normalise: SetTrueRect before storing, GetTrueRect in what it returns. A direct
// write to m_rect can therefore leave it inverted while callers of GetTrueRect still see ordered
// edges.
TEST(RoiTracker, GetTrueRectAndSetTrueRectNormalise) {
    CROIDrawObj t;
    t.SetTrueRect(CRect(40, 30, 10, 5));
    EXPECT_EQ(CRect(t.m_rect), CRect(10, 5, 40, 30));
    t.m_rect = CRect(40, 5, 10, 30);
    CRect r;
    t.GetTrueRect(&r);
    EXPECT_EQ(r, CRect(10, 5, 40, 30));
}
