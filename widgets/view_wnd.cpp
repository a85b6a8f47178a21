/*
 * Fits an image into a child window without distorting it and fills what is left over with grey
 * bars. GetViewRect works out the centred rectangle from the image size and the client area.
 * OnPaint then fills the bars around it and has DoPaint draw inside it. The setters pass their
 * data to CDrawViewObject first and request a repaint only if that succeeded.
 */
#include "widgets/view_wnd.h"

#include "platform/gdi/dc.h"

IMPLEMENT_DYNAMIC(CViewWnd, CWnd)

BEGIN_MESSAGE_MAP(CViewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {
constexpr DWORD kViewStyle = 0x5000010B;   // WS_CHILD | WS_VISIBLE | 0x10B
constexpr COLORREF kBarColor = RGB(64, 64, 64);
constexpr UINT kMoveByCaption = 0xF012;    // SC_MOVE with the caption hit
}  // namespace

CViewWnd::CViewWnd() = default;
CViewWnd::~CViewWnd() = default;

BOOL CViewWnd::BindWithControl(HWND control) {
    // The old window is released before the null test, so a null handle still detaches. The CWnd
    // overload returns earlier for a null pointer and leaves the binding alone.
    if (m_hWnd) UnsubclassWindow();
    if (!control) return FALSE;
    if (!SubclassWindow(control)) return FALSE;
    ModifyStyle(0, SS_NOTIFY);
    return TRUE;
}

BOOL CViewWnd::BindWithControl(CWnd* control) {
    if (!control) return FALSE;
    return BindWithControl(control->GetSafeHwnd());
}

BOOL CViewWnd::Create(CWnd* parent, CRect& rect, UINT id, UINT style) {
    if (!CWnd::Create(nullptr, nullptr, style | kViewStyle, rect, parent, id)) return FALSE;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

int CViewWnd::GetViewRect(CRect& rect) {
    CSize size;
    const int result = GetImageSize(size);
    if (!result) return 0;
    GetClientRect(&rect);
    const int w = rect.Width();
    const int h = rect.Height();
    // An empty image or window has no shape to keep: the client rectangle stands.
    if (size.cx <= 0 || size.cy <= 0 || w <= 0 || h <= 0) return result;
    const double r = static_cast<double>(size.cx) / size.cy;
    const double windowRatio = static_cast<double>(w) / h;
    if (windowRatio < r) {
        // A window narrower than the image's shape gets bars above and below. A 200x100 image in a
        // 100x100 window has r = 2, so d = (100 - 50) * 0.5 = 25 and the view runs from 25 to 75.
        const int d = static_cast<int>((h - w / r) * 0.5);
        rect.top += d;
        rect.bottom -= d;
    } else if (windowRatio > r) {
        const int d = static_cast<int>((w - r * h) * 0.5);
        rect.left += d;
        rect.right -= d;
    }
    return result;
}

BOOL CViewWnd::SetImageData(void** image, BOOL redraw) {
    if (!CDrawViewObject::SetImageData(image)) return FALSE;
    if (redraw) Invalidate(FALSE);
    return TRUE;
}

BOOL CViewWnd::SetImageLinearityParams(float param1, float param2, float param3, int flag, BOOL redraw) {
    if (!CDrawViewObject::SetImageLinearityParams(param1, param2, param3, flag)) return FALSE;
    if (redraw) Invalidate(FALSE);
    return TRUE;
}

BOOL CViewWnd::AutoLinearityLut(BOOL redraw) {
    if (!CDrawViewObject::AutoLinearityLut()) return FALSE;
    if (redraw) Invalidate(FALSE);
    return TRUE;
}

void CViewWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    CBrush brush(kBarColor);
    CRect view;
    if (!GetViewRect(view)) {
        dc.FillRect(&client, &brush);
        return;
    }
    if (view.Width() < w) {
        CRect left(0, view.top, view.left, view.bottom);
        CRect right(view.right, view.top, w, view.bottom);
        dc.FillRect(&left, &brush);
        dc.FillRect(&right, &brush);
    }
    if (view.Height() < h) {
        CRect top(view.left, 0, view.right, view.top);
        CRect bottom(view.left, view.bottom, view.right, h);
        dc.FillRect(&top, &brush);
        dc.FillRect(&bottom, &brush);
    }
    if (!DoPaint(&dc, view, 1)) dc.FillRect(&view, &brush);
}

void CViewWnd::OnDestroy() { CWnd::OnDestroy(); }

// Nothing is erased here because OnPaint fills the bars and the image area itself; erasing first
// would only add flicker.
BOOL CViewWnd::OnEraseBkgnd(CDC*) { return FALSE; }

void CViewWnd::OnLButtonDown(UINT, CPoint) {
    // The button-up message sent first ends the press for this window before the system's move
    // loop takes over the mouse.
    if (!m_bMouseMove) return;
    // The system moves the window while the button is held.
    SendMessage(WM_LBUTTONUP);
    SendMessage(WM_SYSCOMMAND, kMoveByCaption);
}
