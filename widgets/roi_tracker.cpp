/*
 * Implements a rectangle that can be hit-tested, drawn and dragged, kept in document coordinates
 * and mapped to the window through CROIDrawWnd's virtual conversions. Track and TrackRubberBand
 * prepare a drag and hand it to TrackHandle, which captures the mouse and runs its own message
 * loop until release, cancel or loss of capture. The table kHandles ties handle numbers to
 * rectangle edges for hit testing, placing and dragging. During a drag DrawTrackerRect keeps the
 * last frame in m_rectLast and m_sizeLast so that a later call can remove it. The pattern brush
 * and the cursors are shared across the process.
 */
#include "widgets/roi_tracker.h"

#include <cstdlib>
#include <utility>

#include "platform/ui/message_loop.h"

// ---- CROIDrawWnd ----

IMPLEMENT_DYNAMIC(CROIDrawWnd, CScrollView)

BEGIN_MESSAGE_MAP(CROIDrawWnd, CScrollView)
END_MESSAGE_MAP()

CROIDrawWnd::CROIDrawWnd() = default;
CROIDrawWnd::~CROIDrawWnd() = default;
void CROIDrawWnd::DocToClient(CPoint&) {}
void CROIDrawWnd::DocToClient(CRect&) {}
void CROIDrawWnd::ClientToDoc(CRect&) {}
void CROIDrawWnd::ClientToDoc(CPoint&) {}
BOOL CROIDrawWnd::GetImageSize(CSize&) { return FALSE; }

// ---- CROIDrawObjList ----

CROIDrawObjList::CROIDrawObjList() : CTypedPtrList<CObList, CROIDrawObj*>(10) {}
CROIDrawObjList::~CROIDrawObjList() = default;

// ---- CROIDrawObj ----

IMPLEMENT_SERIAL(CROIDrawObj, CObject, 0)

namespace {

using Edge = LONG RECT::*;

// One row per handle 0-7: the rectangle fields the handle moves, whether it
// sits halfway along an axis, its offset in handle sizes, and the handle
// that takes its place when the rectangle is inverted on each axis.
struct HandleRow {
    Edge xEdge;
    Edge yEdge;
    int centerX;
    int centerY;
    int offsetX;
    int offsetY;
    // A row naming its own number here does not move that axis: row 4 (top) has mirrorX 4, so
    // GetModifyPointers returns no x edge for it.
    int mirrorX;
    int mirrorY;
};
// The row number is also the hit code, the bit in GetHandleMask and the index into cursors, so the
// rows cannot be reordered alone.
constexpr HandleRow kHandles[8] = {
    {&RECT::left, &RECT::top, 0, 0, 0, 0, 1, 3},       // 0 top-left
    {&RECT::right, &RECT::top, 0, 0, -1, 0, 0, 2},     // 1 top-right
    {&RECT::right, &RECT::bottom, 0, 0, -1, -1, 3, 1}, // 2 bottom-right
    {&RECT::left, &RECT::bottom, 0, 0, 0, -1, 2, 0},   // 3 bottom-left
    {&RECT::left, &RECT::top, 1, 0, 0, 0, 4, 6},       // 4 top
    {&RECT::right, &RECT::top, 0, 1, -1, 0, 7, 5},     // 5 right
    {&RECT::left, &RECT::bottom, 1, 0, 0, -1, 6, 4},   // 6 bottom
    {&RECT::left, &RECT::top, 0, 1, 0, 0, 5, 7},       // 7 left
};

const HandleRow& handleRow(int n) {
    if (n < 0 || n > 7) AfxThrowInvalidArgException();
    return kHandles[n];
}

// The process-wide resources of every tracker.
struct TrackerResources {
    CBrush* hatchBrush = nullptr;
    // 0-7 by handle, 8 for the body, 9 for the hatched border.
    HCURSOR cursors[10] = {};
    int handleSize = 1;
    bool made = false;
};

TrackerResources& resources() {
    static TrackerResources r;
    return r;
}

void deleteHatchBrush() {
    delete resources().hatchBrush;
    // Draw tests the pointer, so a tracker painted during exit skips its hatching.
    resources().hatchBrush = nullptr;
}

// Our own ids of the two four-way cursors (the sizing ones are standard).
constexpr UINT kTrackCursorId = 30987;
constexpr UINT kMoveCursorId = 30988;

// The default handle size: this platform has no system profile that could
// set a border width for in-place items, so it is the profile's default, 1.
constexpr int kDefaultHandleSize = 1;

bool usable(CROIDrawWnd* wnd) { return wnd != nullptr && wnd->IsWindow(); }

CRect normalized(const RECT& r) {
    CRect n(r);
    if (n.left > n.right) std::swap(n.left, n.right);
    if (n.top > n.bottom) std::swap(n.top, n.bottom);
    return n;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

CROIDrawObj::CROIDrawObj() {
    Construct();
    m_rect = RECT{0, 0, 0, 0};
    m_rectWorking = RECT{0, 0, 0, 0};
    m_bDrawEnabled = TRUE;
    m_bTracking = FALSE;
    // Must be null before SetLineStyles, which deletes the pen it finds.
    m_hLinePen = nullptr;
    SetLineStyles(PS_DOT, 0, RGB(0, 0, 0));
    SetTrackerStyles(dottedLine, 0, RGB(0, 0, 0));
}

CROIDrawObj::CROIDrawObj(const RECT* lpSrcRect, UINT nStyle) : CROIDrawObj() {
    if (lpSrcRect) m_rect = *lpSrcRect;
    m_nStyle = nStyle;
}

CROIDrawObj::~CROIDrawObj() {
    if (m_hLinePen) ::DeleteObject(m_hLinePen);
}

void CROIDrawObj::Construct() {
    TrackerResources& r = resources();
    if (!r.made) {
        // A diagonal hatch: 8 x 8, one bit per pixel, rows as 16-bit words.
        static const WORD kHatch[8] = {0x1111, 0x2222, 0x4444, 0x8888, 0x1111, 0x2222, 0x4444, 0x8888};
        // May go out of scope here: a pattern brush keeps its own copy of the bits.
        CBitmap pattern;
        if (!pattern.CreateBitmap(8, 8, 1, 1, kHatch)) AfxThrowResourceException();
        auto* brush = new CBrush;
        if (!brush->CreatePatternBrush(&pattern)) {
            delete brush;
            AfxThrowResourceException();
        }
        r.hatchBrush = brush;
        std::atexit(deleteHatchBrush);
        r.cursors[0] = r.cursors[2] = LoadCursor(nullptr, IDC_SIZENWSE);
        r.cursors[1] = r.cursors[3] = LoadCursor(nullptr, IDC_SIZENESW);
        r.cursors[4] = r.cursors[6] = LoadCursor(nullptr, IDC_SIZENS);
        r.cursors[5] = r.cursors[7] = LoadCursor(nullptr, IDC_SIZEWE);
        r.cursors[8] = LoadCursor(nullptr, MAKEINTRESOURCE(kTrackCursorId));
        r.cursors[9] = LoadCursor(nullptr, MAKEINTRESOURCE(kMoveCursorId));
        r.handleSize = kDefaultHandleSize;
        // Set last: if the brush cannot be made, the exception leaves this false and the next
        // tracker tries again.
        r.made = true;
    }
    m_nStyle = 0;
    m_nHandleSize = r.handleSize;
    // Room for two handles and a gap of one: 3 x 3 with handle size 1. AdjustRect enforces it
    // during drags.
    m_sizeMin = SIZE{2 * m_nHandleSize + 1, 2 * m_nHandleSize + 1};
    m_rectLast = RECT{0, 0, 0, 0};
    m_sizeLast = SIZE{0, 0};
    m_bErase = FALSE;
    m_bFinalErase = FALSE;
}

void CROIDrawObj::SetLineStyles(int nPenStyle, int nWidth, COLORREF cr) {
    m_crLine = cr;
    if (m_hLinePen) {
        ::DeleteObject(m_hLinePen);
        // Cleared before CreatePen, so the throw below leaves no deleted handle for the destructor
        // to free again.
        m_hLinePen = nullptr;
    }
    m_hLinePen = ::CreatePen(nPenStyle, nWidth, cr);
    if (!m_hLinePen) AfxThrowResourceException();
}

void CROIDrawObj::SetTrackerStyles(int nStyle, int nExtra, COLORREF cr) {
    // Replaces the whole style: passing dottedLine alone drops the resize and hatch bits.
    m_nStyle = static_cast<UINT>(nStyle);
    m_nDragExtra = nExtra;
    m_crTracker = cr;
}

void CROIDrawObj::GetTrueRect(LPRECT lpTrueRect) const {
    if (lpTrueRect) *lpTrueRect = normalized(m_rect);
}

void CROIDrawObj::SetTrueRect(CRect rect) { m_rect = normalized(rect); }

// An axis of zero extent is not limited, so the initial empty area does not restrict the pointer.
void CROIDrawObj::SetWorkingArea(CRect rect) { m_rectWorking = normalized(rect); }

void CROIDrawObj::GetRegionRect(LPRECT lpRect) {
    if (!lpRect) return;
    CRect r = normalized(m_rect);
    int grow = 0;
    if (m_nStyle & (resizeOutside | hatchedBorder)) grow = GetHandleSize(nullptr) - 1;
    if (m_nStyle & (solidLine | dottedLine)) grow += 1;
    r.InflateRect(grow, grow);
    *lpRect = r;
}

int CROIDrawObj::NormalizeHit(int nHandle) const {
    if (nHandle < -1 || nHandle > 8) AfxThrowInvalidArgException();
    if (nHandle == hitNothing || nHandle == hitMiddle) return nHandle;
    // The axes are applied one after the other: on a rectangle inverted both ways handle 0 becomes
    // 1, and then 1 becomes 2.
    if (m_rect.right - m_rect.left < 0) nHandle = handleRow(nHandle).mirrorX;
    if (m_rect.bottom - m_rect.top < 0) nHandle = handleRow(nHandle).mirrorY;
    return nHandle;
}

BOOL CROIDrawObj::NormalizeWorkingArea(CPoint& pt, BOOL bModify) {
    // Right and bottom count as inside, unlike in PtInRect: they are exclusive edges, so a drag
    // must reach 640 to take in the last column of a 640 wide image.
    const RECT& a = m_rectWorking;
    BOOL outside = FALSE;
    if (a.right - a.left > 0) {
        if (pt.x < a.left) {
            outside = TRUE;
            if (bModify) pt.x = a.left;
        } else if (pt.x > a.right) {
            outside = TRUE;
            if (bModify) pt.x = a.right;
        }
    }
    if (a.bottom - a.top > 0) {
        if (pt.y < a.top) {
            outside = TRUE;
            if (bModify) pt.y = a.top;
        } else if (pt.y > a.bottom) {
            outside = TRUE;
            if (bModify) pt.y = a.bottom;
        }
    }
    return outside;
}

BOOL CROIDrawObj::NormalizeWorkingArea(CRect& rc, BOOL bModify) {
    const RECT& a = m_rectWorking;
    BOOL outside = FALSE;
    if (a.right - a.left > 0) {
        if (rc.left < a.left) {
            outside = TRUE;
            if (bModify) rc.left = a.left;
        }
        if (rc.right > a.right) {
            outside = TRUE;
            if (bModify) rc.right = a.right;
        }
    }
    if (a.bottom - a.top > 0) {
        if (rc.top < a.top) {
            outside = TRUE;
            if (bModify) rc.top = a.top;
        }
        if (rc.bottom > a.bottom) {
            outside = TRUE;
            if (bModify) rc.bottom = a.bottom;
        }
    }
    return outside;
}

UINT CROIDrawObj::GetHandleMask() {
    // The corners are present whatever the size. 0x50 adds top and bottom (bits 4 and 6), 0xA0
    // right and left (bits 5 and 7). With handle size 1 the side must be at least 8, since 8 - 3
    // is more than 4 and 7 - 3 is not.
    UINT mask = 0x0F;
    const int s = 3 * m_nHandleSize;
    if (std::abs(m_rect.right - m_rect.left) - s > 4) mask |= 0x50;
    if (std::abs(m_rect.bottom - m_rect.top) - s > 4) mask |= 0xA0;
    return mask;
}

int CROIDrawObj::GetHandleSize(LPCRECT lpRect) {
    const RECT& r = lpRect ? *lpRect : m_rect;
    int size = m_nHandleSize;
    if (!(m_nStyle & resizeOutside)) {
        // Shrinks the handles so that two fit along the shorter side: size 4 on a side of 6
        // becomes 3. On a side of 1, size 1 becomes 0, and then no handle can be hit.
        const int m = std::min(std::abs(r.right - r.left), std::abs(r.bottom - r.top));
        if (2 * size > m) size = m / 2;
    }
    return size;
}

void CROIDrawObj::GetHandleRect(int nHandle, CRect* pHandleRect) {
    CRect r = normalized(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) r.InflateRect(1, 1);
    // r is normalised already, so the handle number has to be mirrored to match.
    const int n = NormalizeHit(nHandle);
    const HandleRow& row = handleRow(n);
    const int size = GetHandleSize(nullptr);
    if (m_nStyle & resizeOutside) r.InflateRect(size - 1, size - 1);
    // For (10, 10, 50, 40) with dottedLine and size 1, handle 5 gets left 51 - 1 = 50 and top 9 +
    // (32 - 1) / 2 = 24.
    const int left = r.*row.xEdge + size * row.offsetX + row.centerX * (r.Width() - size) / 2;
    const int top = r.*row.yEdge + size * row.offsetY + row.centerY * (r.Height() - size) / 2;
    if (pHandleRect) *pHandleRect = CRect(left, top, left + size, top + size);
}

void CROIDrawObj::GetModifyPointers(int nHandle, int** ppx, int** ppy, int* px, int* py) {
    if (nHandle < 0 || nHandle > 8) AfxThrowInvalidArgException();
    // Moving the body means moving left and top; TrackHandle rebuilds right and bottom.
    if (nHandle == hitMiddle) nHandle = hitTopLeft;
    const HandleRow& row = kHandles[nHandle];
    if (ppx) *ppx = nullptr;
    if (ppy) *ppy = nullptr;
    // The pointers lead straight into m_rect, so writing through them moves the edge. An axis the
    // handle does not move yields a null pointer and the midpoint.
    if (row.mirrorX != nHandle) {
        if (ppx) *ppx = &(m_rect.*row.xEdge);
        if (px) *px = m_rect.*row.xEdge;
    } else if (px) {
        *px = m_rect.left + std::abs(m_rect.right - m_rect.left) / 2;
    }
    if (row.mirrorY != nHandle) {
        if (ppy) *ppy = &(m_rect.*row.yEdge);
        if (py) *py = m_rect.*row.yEdge;
    } else if (py) {
        *py = m_rect.top + std::abs(m_rect.bottom - m_rect.top) / 2;
    }
}

void CROIDrawObj::AdjustRect(int nHandle, LPRECT) {
    if (nHandle < -1 || nHandle > 8) AfxThrowInvalidArgException();
    if (nHandle == hitMiddle || nHandle == hitNothing) return;
    int* px = nullptr;
    int* py = nullptr;
    GetModifyPointers(nHandle, &px, &py, nullptr, nullptr);
    const int w = m_rect.right - m_rect.left;
    const int aw = m_bAllowInvert ? std::abs(w) : w;
    if (px && aw < m_sizeMin.cx) {
        // d is the side the moving edge lies on. With inversion, minimum 3 and a width of -2, d is
        // -1 and the right edge goes to left - 3. Without inversion the signed width is compared,
        // so -20 is too small as well; d is then 1 and the edge goes to left + 3.
        const int d = aw == 0 ? 1 : w / aw;
        if (px == &m_rect.left) m_rect.left = m_rect.right - m_sizeMin.cx * d;
        else m_rect.right = m_rect.left + m_sizeMin.cx * d;
    }
    const int h = m_rect.bottom - m_rect.top;
    const int ah = m_bAllowInvert ? std::abs(h) : h;
    if (py && ah < m_sizeMin.cy) {
        const int d = ah == 0 ? 1 : h / ah;
        if (py == &m_rect.top) m_rect.top = m_rect.bottom - m_sizeMin.cy * d;
        else m_rect.bottom = m_rect.top + m_sizeMin.cy * d;
    }
}

// TrackHandle calls this with the former rectangle when m_rect already holds the new one, and at
// release even if nothing changed.
void CROIDrawObj::OnChangedRect(const CRect&) {}

int CROIDrawObj::HitTestHandles(CPoint point) {
    CRect region;
    GetRegionRect(&region);
    if (!region.PtInRect(point)) return hitNothing;
    const UINT mask = GetHandleMask();
    // Low numbers first, so a corner wins where it overlaps a side handle.
    for (int i = 0; i < 8; ++i) {
        if (!(mask & (1u << i))) continue;
        CRect handle;
        GetHandleRect(i, &handle);
        if (handle.PtInRect(point)) return i;
    }
    if (m_nStyle & hatchedBorder) return hitMiddle;
    CRect r = normalized(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) r.InflateRect(1, 1);
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}

int CROIDrawObj::HitTest(CROIDrawWnd* wnd, CPoint point) {
    CRect region;
    GetRegionRect(&region);
    if (usable(wnd)) wnd->ClientToDoc(point);
    if (!region.PtInRect(point)) return hitNothing;
    // Without a resize style the whole region reports hitMiddle, though Track still looks for
    // handles.
    if (m_nStyle & (resizeInside | resizeOutside)) return HitTestHandles(point);
    return hitMiddle;
}

BOOL CROIDrawObj::SetCursor(CROIDrawWnd* wnd, UINT nHitTest, CPoint point) {
    if (nHitTest != HTCLIENT) return FALSE;
    // Treats (0, 0) as no position given and asks the system for the pointer.
    if (point.x == 0 && point.y == 0) {
        POINT at;
        GetCursorPos(&at);
        point = CPoint(at);
        if (usable(wnd)) wnd->ScreenToClient(&point);
    }
    if (usable(wnd)) wnd->ClientToDoc(point);
    int h = HitTestHandles(point);
    if (h < 0) return FALSE;
    h = NormalizeHit(h);
    if (h == hitMiddle && !CRect(m_rect).PtInRect(point) && (m_nStyle & hatchedBorder)) h = 9;
    ::SetCursor(resources().cursors[h]);
    return TRUE;
}

BOOL CROIDrawObj::Track(CROIDrawWnd* wnd, CPoint& point, BOOL bAllowInvert) {
    // point is in and out: client pixels come in, and after the drag the last position goes back
    // in client pixels.
    if (usable(wnd)) wnd->ClientToDoc(point);
    if (NormalizeWorkingArea(point, TRUE)) return FALSE;
    const int h = HitTestHandles(point);
    if (h < 0) return FALSE;
    m_bAllowInvert = bAllowInvert;
    const BOOL changed = TrackHandle(wnd, h, point);
    if (usable(wnd)) wnd->DocToClient(point);
    return changed;
}

BOOL CROIDrawObj::TrackRubberBand(CROIDrawWnd* wnd, CPoint& point, BOOL bAllowInvert) {
    m_bAllowInvert = bAllowInvert;
    if (usable(wnd)) wnd->ClientToDoc(point);
    if (NormalizeWorkingArea(point, TRUE)) return FALSE;
    // An empty rectangle whose bottom-right handle lies under the pointer. The former rectangle is
    // gone from here on; cancelling goes back to this empty one.
    m_rect = RECT{point.x, point.y, point.x, point.y};
    const BOOL changed = TrackHandle(wnd, hitBottomRight, point);
    if (usable(wnd)) wnd->DocToClient(point);
    return changed;
}

BOOL CROIDrawObj::TrackHandle(CROIDrawWnd* wnd, int nHandle, CPoint& point) {
    if (nHandle < -1 || nHandle > 8) AfxThrowInvalidArgException();
    if (::GetCapture() != nullptr || !usable(wnd)) return FALSE;
    m_bTracking = TRUE;

    const int w0 = m_rect.right - m_rect.left;
    const int h0 = m_rect.bottom - m_rect.top;
    wnd->SetCapture();
    // Pending paints go first, such as the one that removes an outline hidden by EnableDraw; done
    // later they would cut into the inverted drag frame.
    wnd->UpdateWindow();
    const RECT rectSave = m_rect;

    int* px = nullptr;
    int* py = nullptr;
    int x0 = 0;
    int y0 = 0;
    GetModifyPointers(nHandle, &px, &py, &x0, &y0);
    int handle = nHandle;  // the handle the pointer holds now
    // Distance from the held edge to the pointer, kept for the whole drag so that nothing jumps: a
    // press at x 30 with left at 10 gives 20, and at 35 left becomes 15.
    const int xDiff = point.x - x0;
    const int yDiff = point.y - y0;

    CDC* dc = wnd->GetDC();
    if (!dc) {
        ReleaseCapture();
        m_bTracking = FALSE;
        AfxThrowInvalidArgException();
    }
    // TRUE once the drag has shown a frame: decides whether there is one to remove and whether the
    // result counts.
    BOOL moved = FALSE;
    CSize image(0, 0);
    wnd->GetImageSize(image);  // without an image every rectangle clamps to (0, 0, 0, 0)

    for (;;) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) break;
        if (CWnd::GetCapture() != wnd) break;
        bool done = false;
        switch (msg.message) {
            case WM_MOUSEMOVE:
            case WM_LBUTTONUP: {
                // Lets the window's own handler run, for the cursor. It has to come before point
                // is set: CROIDrawTool passes m_ptLast as point, and its OnMouseMove writes client
                // pixels there.
                if (msg.message == WM_MOUSEMOVE) DispatchMessage(&msg);
                const RECT rectOld = m_rect;
                point = CPoint(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(msg.lParam))),
                               static_cast<short>(HIWORD(static_cast<std::uintptr_t>(msg.lParam))));
                if (usable(wnd)) wnd->ClientToDoc(point);
                NormalizeWorkingArea(point, TRUE);
                if (px) *px = point.x - xDiff;
                if (py) *py = point.y - yDiff;
                if (handle == hitMiddle) {
                    // Rebuilt from the size at the press, so a body cut at the image border by the
                    // clamp below regains its size when moved back.
                    m_rect.right = m_rect.left + w0;
                    m_rect.bottom = m_rect.top + h0;
                }
                AdjustRect(handle, &m_rect);
                // Normalise by exchanging values; the edge under the pointer
                // goes on following it in its new field, the other edge stays
                // where it was, so a band can be pulled from its starting
                // point in any direction. Then clamp into the image.
                bool swapped = false;
                if (m_rect.left > m_rect.right) {
                    std::swap(m_rect.left, m_rect.right);
                    // A band begun at x 100 and pulled to 80 has right 80 and swaps to left 80,
                    // right 100. Handle 2 becomes 3, so the next move to 70 sets left and keeps
                    // 100.
                    if (handle != hitMiddle) handle = kHandles[handle].mirrorX;
                    swapped = true;
                }
                if (m_rect.top > m_rect.bottom) {
                    std::swap(m_rect.top, m_rect.bottom);
                    if (handle != hitMiddle) handle = kHandles[handle].mirrorY;
                    swapped = true;
                }
                if (swapped) GetModifyPointers(handle, &px, &py, nullptr, nullptr);
                if (m_rect.left < 0) m_rect.left = 0;
                if (m_rect.top < 0) m_rect.top = 0;
                if (m_rect.left > image.cx) m_rect.left = image.cx;
                if (m_rect.top > image.cy) m_rect.top = image.cy;
                // Comes after left and top are final and before the upper limit, so the result
                // stays ordered and inside the image.
                if (m_rect.right < m_rect.left) m_rect.right = m_rect.left;
                if (m_rect.bottom < m_rect.top) m_rect.bottom = m_rect.top;
                if (m_rect.right > image.cx) m_rect.right = image.cx;
                if (m_rect.bottom > image.cy) m_rect.bottom = image.cy;

                m_bFinalErase = msg.message == WM_LBUTTONUP;
                const bool changed = !sameRect(m_rect, rectOld);
                if (changed || m_bFinalErase) {
                    if (moved) {
                        // During a move this call paints nothing and just records the old frame;
                        // the draw below then removes it while painting the new one. On release
                        // m_bFinalErase is set too, and the same call does remove the frame.
                        m_bErase = TRUE;
                        DrawTrackerRect(wnd, &rectOld, dc);
                    }
                    OnChangedRect(CRect(rectOld));
                    if (msg.message != WM_LBUTTONUP) moved = TRUE;
                }
                if (msg.message == WM_LBUTTONUP) {
                    done = true;
                    break;
                }
                if (changed) {
                    m_bErase = FALSE;
                    DrawTrackerRect(wnd, &m_rect, dc);
                }
                break;
            }
            case WM_KEYDOWN:
                if (msg.wParam != VK_ESCAPE) break;  // other keys are dropped
                [[fallthrough]];
            case WM_RBUTTONDOWN:
                if (moved) {
                    // Both flags together remove the frame without drawing a new one.
                    m_bErase = m_bFinalErase = TRUE;
                    DrawTrackerRect(wnd, &m_rect, dc);
                }
                m_rect = rectSave;
                done = true;
                break;
            default:
                DispatchMessage(&msg);
                break;
        }
        if (done) break;
    }

    wnd->ReleaseDC(dc);
    if (CWnd::GetCapture() == wnd) ReleaseCapture();
    // A click without a move can still have changed m_rect: AdjustRect widens an empty band to the
    // minimum size at release. This takes that back.
    if (!moved) m_rect = rectSave;
    m_bFinalErase = FALSE;
    m_bErase = FALSE;
    m_bTracking = FALSE;
    return !sameRect(m_rect, rectSave);
}

void CROIDrawObj::DrawTrackerRect(CROIDrawWnd* wnd, LPCRECT lpRect, CDC* pDC) {
    CRect r = normalized(*lpRect);
    if (usable(wnd)) wnd->DocToClient(r);
    CSize thickness(0, 0);
    // The last call of a drag keeps zero thickness, so DrawDragRect removes the old frame and adds
    // none. The zero stored in m_sizeLast also leaves the next drag with nothing to remove.
    if (!m_bFinalErase) {
        if (m_nStyle & hatchedBorder) {
            const int k = m_nDragExtra + std::max(1, GetHandleSize(&r) - 1);
            r.InflateRect(k, k);
            thickness = CSize(k, k);
        } else {
            thickness = CSize(m_nDragExtra + 1, m_nDragExtra + 1);
        }
    }
    if ((m_bFinalErase || !m_bErase) && pDC) {
        CBrush brush(m_crTracker);
        pDC->DrawDragRect(&r, thickness, &m_rectLast, m_sizeLast, &brush, &brush);
    }
    m_rectLast = r;
    m_sizeLast = thickness;
}

void CROIDrawObj::Draw(CROIDrawWnd* wnd, CDC* pDC) {
    if (!m_bDrawEnabled || !pDC) return;
    const int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    // DocToClient has already taken off the scroll position; an origin still shifted by the scroll
    // view would apply it twice.
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowOrg(0, 0);

    CRect r(m_rect);
    if (usable(wnd)) wnd->DocToClient(r);
    r = normalized(r);

    CPen* firstPen = nullptr;
    CBrush* firstBrush = nullptr;
    // Keeps the first object replaced, which is the DC's own; later selections give back ours.
    auto notePen = [&](CPen* old) { if (!firstPen) firstPen = old; };
    auto noteBrush = [&](CBrush* old) { if (!firstBrush) firstBrush = old; };

    if (m_nStyle & (solidLine | dottedLine)) {
        // The pen comes from SetLineStyles, so dottedLine can give a solid outline, as it does for
        // CROIDrawTool.
        CPen* pen = (m_nStyle & dottedLine) ? CPen::FromHandle(m_hLinePen)
                                            : static_cast<CPen*>(CGdiObject::FromHandle(::GetStockObject(BLACK_PEN)));
        notePen(pDC->SelectObject(pen));
        noteBrush(static_cast<CBrush*>(pDC->SelectStockObject(NULL_BRUSH)));
        const int rop = pDC->SetROP2(R2_COPYPEN);
        // Puts the line just outside the rectangle: columns 10 to 49 get their outline at 9 and 50
        // and stay uncovered.
        r.InflateRect(1, 1);
        pDC->Rectangle(r.left, r.top, r.right, r.bottom);
        pDC->SetROP2(rop);
    }
    CBrush* hatch = resources().hatchBrush;
    if ((m_nStyle & (hatchInside | hatchedBorder)) && hatch) hatch->UnrealizeObject();
    if ((m_nStyle & hatchInside) && hatch) {
        notePen(static_cast<CPen*>(pDC->SelectStockObject(NULL_PEN)));
        noteBrush(pDC->SelectObject(hatch));
        pDC->SetBkMode(TRANSPARENT);
        const int rop = pDC->SetROP2(R2_MASKNOTPEN);
        // With a null pen Rectangle falls one pixel short at right and bottom, so within an
        // outline this fills exactly the area it encloses.
        pDC->Rectangle(r.left + 1, r.top + 1, r.right, r.bottom);
        pDC->SetROP2(rop);
    }
    if ((m_nStyle & hatchedBorder) && hatch) {
        noteBrush(pDC->SelectObject(hatch));
        pDC->SetBkMode(OPAQUE);
        CRect t;
        GetRegionRect(&t);
        if (usable(wnd)) wnd->DocToClient(t);
        constexpr DWORD kInvertedPattern = 0x000F0001;
        // Top and bottom take the full width, left and right just the height between, so no pixel
        // is painted twice.
        pDC->PatBlt(t.left, t.top, t.Width(), r.top - t.top, kInvertedPattern);
        pDC->PatBlt(t.left, r.bottom, t.Width(), t.bottom - r.bottom, kInvertedPattern);
        pDC->PatBlt(t.left, r.top, r.left - t.left, r.Height(), kInvertedPattern);
        pDC->PatBlt(r.right, r.top, t.right - r.right, r.Height(), kInvertedPattern);
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1u << i))) continue;
            CRect handle;
            GetHandleRect(i, &handle);
            // Handles have a document size and grow with the zoom: size 1 at zoom 4 is a 4 x 4
            // square.
            if (usable(wnd)) wnd->DocToClient(handle);
            pDC->FillSolidRect(&handle, RGB(0, 0, 0));
        }
    }
    // Our pen must not stay selected, since SetLineStyles and the destructor delete it.
    if (firstPen) pDC->SelectObject(firstPen);
    if (firstBrush) pDC->SelectObject(firstBrush);
    pDC->RestoreDC(saved);
}

void CROIDrawObj::EnableDraw(CROIDrawWnd* wnd, BOOL bEnable) {
    if (bEnable == m_bDrawEnabled) return;
    m_bDrawEnabled = bEnable;
    Invalidate(wnd);
}

BOOL CROIDrawObj::Invalidate(CROIDrawWnd* wnd) {
    if (!usable(wnd)) return FALSE;
    CRect r;
    GetRegionRect(&r);
    wnd->DocToClient(r);
    // The region grows in document units but the outline in client pixels, and below zoom 1 they
    // differ. At 0.1 a right edge of 50 has its line in client column 5, while the region's 51
    // also cuts to 5, which is exclusive. The margin covers that.
    r.left -= 4;
    r.top -= 5;
    r.right += 5;
    r.bottom += 4;
    wnd->InvalidateRect(&r, FALSE);
    return TRUE;
}
