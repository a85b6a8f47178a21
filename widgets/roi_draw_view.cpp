/*
 * Shows an image at a zoom and scroll position, gives callers the ROI in image pixels and pans
 * with the right button. Image changes go to CDrawViewObject and, once accepted, repaint the
 * window if asked. m_fScale drives scroll sizes, painting and both coordinate directions, so
 * SetScale renews the scroll sizes along with it. Left-button and move messages pass to m_tool,
 * whose tracker calls back through the virtual conversions and GetImageSize. Painting fills the
 * strips beside the image, then the image, then the tool's objects.
 */
#include "widgets/roi_draw_view.h"

#include <cmath>

#include "platform/ui/message_loop.h"

IMPLEMENT_DYNCREATE(CROIDrawView, CROIDrawWnd)

BEGIN_MESSAGE_MAP(CROIDrawView, CROIDrawWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kBackground = 0xF0D2C1;  // RGB(193, 210, 240) around the image
// Scroll sizes, painted size and coordinate conversions share this cut toward zero, so their edges
// agree.
int truncated(double v) { return static_cast<int>(v); }
}  // namespace

CROIDrawView::CROIDrawView() = default;
CROIDrawView::~CROIDrawView() = default;

// The tracker reaches this through CROIDrawWnd to clamp drags. The qualified name matters: a plain
// GetImageSize would call itself.
BOOL CROIDrawView::GetImageSize(CSize& size) { return CDrawViewObject::GetImageSize(size) != 0; }

// ---- image operations ----

BOOL CROIDrawView::finishImageOperation(int result, BOOL bRedraw) {
    if (!result) return FALSE;
    // A view has no data exchange of its own: nothing to write back.
    if (bRedraw) Invalidate(FALSE);
    return TRUE;
}

BOOL CROIDrawView::SetImageLinearityParams(float p1, float p2, float p3, int flag, BOOL bRedraw) {
    return finishImageOperation(CDrawViewObject::SetImageLinearityParams(p1, p2, p3, flag), bRedraw);
}

BOOL CROIDrawView::Filter(FILTER_TYPE type, int first, int second, double value, BOOL bRedraw) {
    return finishImageOperation(CDrawViewObject::Filter(type, first, second, value), bRedraw);
}

BOOL CROIDrawView::Rotate(double angle, BOOL bRedraw) {
    return finishImageOperation(CDrawViewObject::Rotate(angle), bRedraw);
}

BOOL CROIDrawView::Flip(int mirrorX, int mirrorY, BOOL bRedraw) {
    return finishImageOperation(CDrawViewObject::Flip(mirrorX, mirrorY), bRedraw);
}

BOOL CROIDrawView::AutoLinearityLut(BOOL bRedraw) {
    return finishImageOperation(CDrawViewObject::AutoLinearityLut(), bRedraw);
}

BOOL CROIDrawView::SetImageData(void** image, BOOL bRedraw, BOOL bAutoScale) {
    if (!CDrawViewObject::SetImageData(image)) return FALSE;
    // The fit needs the new image's size, so it follows the hand-over.
    if (bAutoScale) AutoScale(bRedraw);
    else if (bRedraw) Invalidate(FALSE);
    CSize size;
    if (GetImageSize(size)) m_tool.SetTrackerWorkingArea(CRect(0, 0, size.cx, size.cy));
    // Without bAutoScale the zoom stays but the image size may have changed; this renews the
    // scroll sizes for that case.
    OnInitialUpdate();
    return TRUE;
}

// ---- zoom ----

void CROIDrawView::setScrollSizesForZoom() {
    CSize size;
    CSize total(0, 0);
    if (GetImageSize(size)) total = CSize(truncated(size.cx * static_cast<double>(m_fScale)),
                                          truncated(size.cy * static_cast<double>(m_fScale)));
    SetScrollSizes(MM_TEXT, total, sizeDefault, sizeDefault);
}

float CROIDrawView::SetScale(float f, BOOL bRedraw) {
    if (f == 0.0f || std::isnan(f)) return m_fScale;
    // 0.6789 becomes 0.678. Cutting rather than rounding keeps a fit inside the window: 3000
    // pixels into 2000 gives 0.666, about 1998 pixels, where 0.667 would give 2001.
    const float scale = static_cast<float>(std::trunc(static_cast<double>(f) * 1000.0) / 1000.0);
    if (scale == 0.0f) return m_fScale;  // below 0.001: the mapping would divide by zero
    m_fScale = scale;
    setScrollSizesForZoom();
    if (bRedraw) Invalidate(FALSE);
    return m_fScale;
}

float CROIDrawView::AutoScale(BOOL bRedraw) {
    float f = 1.0f;
    CSize size;
    if (GetImageSize(size) && size.cx > 0 && size.cy > 0) {
        CRect client;
        GetClientRect(&client);
        const float fx = static_cast<float>(static_cast<double>(client.Width()) / size.cx);
        const float fy = static_cast<float>(static_cast<double>(client.Height()) / size.cy);
        // The smaller factor fits both axes: 1000 x 1000 into 800 x 500 gives 0.8 and 0.5, so 0.5.
        f = fy < fx ? fy : fx;
    }
    return SetScale(f, bRedraw);
}

void CROIDrawView::OnInitialUpdate() {
    // A CScrollView must have its scroll sizes before it first paints, even with no image.
    setScrollSizesForZoom();
    CROIDrawWnd::OnInitialUpdate();
}

// ---- ROI ----

BOOL CROIDrawView::GetROIRect(LPRECT lpRect) {
    CSize size;
    if (!lpRect || !GetImageSize(size)) return FALSE;
    CRect roi;
    if (m_tool.GetTrackerRect(roi)) *lpRect = roi;
    else *lpRect = CRect(0, 0, size.cx, size.cy);
    return TRUE;
}

BOOL CROIDrawView::SetROIRect(CRect rc) {
    CSize size;
    if (!GetImageSize(size)) return FALSE;
    // Fails too when no ROI is listed, so this moves an ROI but does not create one.
    if (!m_tool.SetTrackerRect(rc)) return FALSE;
    Invalidate(FALSE);
    return TRUE;
}

BOOL CROIDrawView::EnableTracker(BOOL b) {
    CSize size;
    if (!GetImageSize(size)) return FALSE;
    m_tool.SetDrawShap(b ? roiShapeReady : roiShapeOff);
    if (!b) m_tool.RemoveTracker();
    return b;
}

// ---- coordinates: client pixels <-> image pixels ----
// Logical coordinates are client coordinates moved by the scroll position.

void CROIDrawView::ClientToDoc(CPoint& point) {
    const CPoint scroll = GetScrollPosition();
    // With scroll 50 and zoom 2, client x 100 and 101 both give image pixel 75.
    point.x = truncated((point.x + scroll.x) / static_cast<double>(m_fScale));
    point.y = truncated((point.y + scroll.y) / static_cast<double>(m_fScale));
}

void CROIDrawView::ClientToDoc(CRect& rect) {
    CPoint a = rect.TopLeft();
    CPoint b = rect.BottomRight();
    ClientToDoc(a);
    ClientToDoc(b);
    rect = CRect(a.x, a.y, b.x, b.y);
}

void CROIDrawView::DocToClient(CPoint& point) {
    const CPoint scroll = GetScrollPosition();
    // Cut before the scroll is taken off, so scrolling does not change the rounding: pixel 75 at
    // zoom 2 and scroll 50 is 100.
    point.x = truncated(point.x * static_cast<double>(m_fScale)) - scroll.x;
    point.y = truncated(point.y * static_cast<double>(m_fScale)) - scroll.y;
}

void CROIDrawView::DocToClient(CRect& rect) {
    CPoint a = rect.TopLeft();
    CPoint b = rect.BottomRight();
    DocToClient(a);
    DocToClient(b);
    // The corners are sorted, so an inverted rectangle comes back normalised.
    rect = CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// ---- painting ----

void CROIDrawView::OnDraw(CDC* pDC) {
    if (!pDC) return;
    CRect rc;
    GetClientRect(&rc);
    CBrush brush(kBackground);
    CSize size;
    if (!GetImageSize(size)) {
        pDC->FillRect(&rc, &brush);
        return;
    }
    // The image covers (0, 0) to its scaled size; right and bottom are
    // exclusive, so the whole of it is painted.
    int xEnd = truncated(size.cx * static_cast<double>(m_fScale));
    int yEnd = truncated(size.cy * static_cast<double>(m_fScale));
    if (rc.right > xEnd) {
        // Coordinates here are logical, so the strip has to reach the image's bottom, not just the
        // window's: with an 800 x 600 client and a 400 x 1000 image it spans y 0 to 1000 and still
        // covers the side after scrolling down.
        CRect r(xEnd, rc.top, rc.right, std::max(static_cast<int>(rc.bottom), yEnd));
        pDC->FillRect(&r, &brush);
    }
    if (rc.bottom > yEnd) {
        CRect r(rc.left, yEnd, std::max(static_cast<int>(rc.right), xEnd), rc.bottom);
        pDC->FillRect(&r, &brush);
    }
    if (rc.right > xEnd && rc.bottom > yEnd) {
        CRect r(xEnd, yEnd, rc.right, rc.bottom);
        pDC->FillRect(&r, &brush);
    }
    brush.DeleteObject();
    // A thin image can scale to nothing: 500 x 1 at zoom 0.5 gives height 0. The unscaled size
    // then keeps the rectangle for DoPaint from being empty.
    if (xEnd < 1) xEnd = size.cx;
    if (yEnd < 1) yEnd = size.cy;
    DoPaint(pDC, CRect(0, 0, xEnd, yEnd), m_fScale != 1.0f ? 1 : 0);
    // Last, so that the outlines lie over the image.
    m_tool.OnDraw(pDC);
}

BOOL CROIDrawView::OnEraseBkgnd(CDC*) {
    CSize size;
    // OnDraw covers the whole client area itself, so erasing first would just flicker.
    if (GetImageSize(size)) return FALSE;
    return static_cast<BOOL>(Default());
}

// ---- messages ----

int CROIDrawView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CROIDrawWnd::OnCreate(lpCreateStruct) == -1) return -1;
    m_tool.SetViewWnd(this);
    return 0;
}

void CROIDrawView::OnLButtonDown(UINT nFlags, CPoint point) { m_tool.OnLButtonDown(nFlags, point); }
void CROIDrawView::OnLButtonUp(UINT nFlags, CPoint point) { m_tool.OnLButtonUp(nFlags, point); }
void CROIDrawView::OnMouseMove(UINT nFlags, CPoint point) { m_tool.OnMouseMove(nFlags, point); }
void CROIDrawView::OnLButtonDblClk(UINT nFlags, CPoint point) { m_tool.OnLButtonDblClk(nFlags, point); }

void CROIDrawView::OnRButtonDown(UINT, CPoint point) {
    CSize size;
    if (!GetImageSize(size)) return;
    const double s = GetScale();
    const int w = truncated(size.cx * s);
    const int h = truncated(size.cy * s);
    if (w < 1 || h < 1) return;
    CRect rc;
    GetClientRect(&rc);
    if (w <= rc.Width() && h <= rc.Height()) return;  // the whole image is visible
    if (::GetCapture() || !IsWindow()) return;

    SetCapture();
    UpdateWindow();
    const CPoint start = GetScrollPosition();
    CPoint pan = start;
    bool panning = true;
    while (panning && CWnd::GetCapture() == this) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) break;
        switch (msg.message) {
            case WM_MOUSEMOVE: {
                // With the mouse captured, positions left of the window are negative: the word
                // 0xFFF6 has to read as -10, not 65526.
                const int mx = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(msg.lParam)));
                const int my = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(msg.lParam)));
                // Measured from the press, not from the last move, so errors do not add up. With
                // scroll 100 and a press at 300, moving to 280 gives 120: the image follows the
                // pointer. An axis that fits the window stays put.
                if (w > rc.Width()) pan.x = start.x - (mx - point.x);
                if (h > rc.Height()) pan.y = start.y - (my - point.y);
                ScrollToPosition(pan);
                break;
            }
            case WM_LBUTTONDOWN:
            case WM_RBUTTONUP:
                panning = false;
                break;
            case WM_KEYDOWN:
                if (msg.wParam != VK_ESCAPE) panning = false;
                break;
            default:
                DispatchMessage(&msg);
                break;
        }
    }
    // The loop may have ended because another window took the capture; that one is left alone.
    if (CWnd::GetCapture() == this) ReleaseCapture();
}
