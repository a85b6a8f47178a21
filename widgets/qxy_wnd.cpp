/*
 * Lays out, draws and tracks a grid of equal cells whose size, number and content come from
 * virtual methods. CalcRect turns the drawing area into column and row counts; cell rectangles,
 * hit tests and scroll positions are all worked out from those counts and the first shown index.
 * Mouse input becomes an index through GetHitIndex, moves the focus while the button is held, and
 * on a left click ends in a selection that is sent to the windows above. Changes of selection or
 * scroll position only invalidate; OnPaint lays out again and draws. Most of this does nothing
 * until OnInitial has succeeded and m_bInitial is set.
 */
#include "widgets/qxy_wnd.h"

#include "platform/ui/message_loop.h"
#include "widgets/ex_mem_dc.h"

namespace {
constexpr DWORD kGridStyle = 0x5000010B;  // WS_CHILD | WS_VISIBLE | 0x10B
constexpr UINT kFlashMilliseconds = 400;
constexpr COLORREF kGridLineColor = 0xFF8080;  // RGB(128, 128, 255)
}  // namespace

BEGIN_MESSAGE_MAP(CQXYWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CQXYWnd::CQXYWnd() = default;

CQXYWnd::~CQXYWnd() {
    m_brush.DeleteObject();
    // Still held when the grid's window never came or is not destroyed yet.
    if (m_hBackBmp) MDibDestroy(m_hBackBmp);
}

// ---- creation and settings ----

BOOL CQXYWnd::Create(CWnd* parent, CRect& rect, UINT baseId) {
    if (!CWnd::Create(nullptr, nullptr, kGridStyle, rect, parent, 0)) return FALSE;
    m_nBaseId = baseId;
    // The flag is still FALSE while OnInitial runs, so selecting or scrolling from an override has
    // no effect there. It must be set before UpdateWindow, because OnPaint draws nothing without
    // it.
    m_bInitial = OnInitial();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    SetTimer(flashTimerId(), kFlashMilliseconds);
    return TRUE;
}

BOOL CQXYWnd::BindWithControl(CWnd* control, UINT baseId) {
    if (!control || !control->GetSafeHwnd()) return FALSE;
    if (!SubclassWindow(control->GetSafeHwnd())) return FALSE;
    ModifyStyle(0, kGridStyle);
    m_nBaseId = baseId;
    m_bInitial = OnInitial();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

void CQXYWnd::SetBackColor(COLORREF color) {
    // A brush object holds one GDI handle, so the old one is freed before a new one is created in
    // its place.
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(color);
    m_crBack = color;
}

BOOL CQXYWnd::LoadBackBitmap(UINT bitmapId) {
    // One resource table per process: no module instance to name.
    MDibHandle loaded = MDibCreateFromBitmap(nullptr, bitmapId);
    if (!loaded) return FALSE;
    if (m_hBackBmp) MDibDestroy(m_hBackBmp);
    m_hBackBmp = loaded;
    return TRUE;
}

int CQXYWnd::EnableVShow(BOOL vertical) {
    if (vertical == m_bVShow) return 0;
    m_bVShow = vertical;
    if (m_bInitial) Invalidate(FALSE);
    return vertical;
}

int CQXYWnd::EnableXYShow(BOOL lines) {
    m_bXYShow = lines;
    if (m_bInitial) Invalidate(FALSE);
    return lines;
}

BOOL CQXYWnd::EnableStaticSize(BOOL columns, BOOL rows) {
    m_bXStatic = columns;
    // A static count is no longer worked out from the area: CalcRect leaves it at its present
    // value, 1 unless a derived grid sets it through SetPicNWidth or SetPicNHeight.
    m_bYStatic = rows;
    if (m_bInitial) Invalidate(FALSE);
    return TRUE;
}

// ---- what a derived grid supplies ----

BOOL CQXYWnd::OnInitial() { return TRUE; }
int CQXYWnd::GetWidthPerPicture() { return 0; }
int CQXYWnd::GetHeightPerPicture() { return 0; }
long CQXYWnd::GetTotalPictureNum() { return 0; }
BOOL CQXYWnd::OnCalcRect() { return TRUE; }
BOOL CQXYWnd::OnPicSelectChanged(long, long) { return TRUE; }
void CQXYWnd::OnPicDoubleClick(long) {}
void CQXYWnd::OnOK() {}
void CQXYWnd::OnCancel() {}

// Draws nothing itself; an override paints the cell. DrawAllPicturs ignores the result.
BOOL CQXYWnd::DrawPicture(CDC&, CRect&, long, int mode) {
    if (!m_bInitial) return FALSE;
    return mode & QXY_PIC_SHOWN;
}

// Takes the space on offer in rect and shrinks it around whole cells, centred. With lines, n cells
// need n * (cw + 1) + 1 pixels: for width 100 and cw 20, n is 99 / 21 = 4, 15 pixels are spare,
// and each side gives up 7.
BOOL CQXYWnd::CalcPicRect(CRect& rect) {
    const int cw = GetWidthPerPicture();
    const int ch = GetHeightPerPicture();
    const int w = rect.Width();
    const int h = rect.Height();
    int n = 0;
    int m = 0;
    int spareW = 0;
    int spareH = 0;
    if (m_bXYShow) {
        if (cw + 1 > 0) n = (w - 1) / (cw + 1);
        if (ch + 1 > 0) m = (h - 1) / (ch + 1);
        if (m_bXStatic) n = m_nPicNWidth;
        if (m_bYStatic) m = m_nPicNHeight;
        spareW = w - (cw + 1) * n - 1;
        spareH = h - (ch + 1) * m - 1;
    } else {
        if (cw > 0) n = w / cw;
        if (ch > 0) m = h / ch;
        if (m_bXStatic) n = m_nPicNWidth;
        if (m_bYStatic) m = m_nPicNHeight;
        spareW = w - cw * n;
        spareH = h - ch * m;
    }
    rect.top += spareH / 2;
    rect.bottom -= spareH / 2;
    rect.left += spareW / 2;
    rect.right -= spareW / 2;
    return TRUE;
}

// ---- layout ----

BOOL CQXYWnd::CalcRect(CRect& rect) {
    if (!m_bInitial) return FALSE;
    // If the area cannot be had, the counts keep their old values. OnCalcRect runs in either case,
    // after the counts are settled.
    if (CalcPicRect(rect)) {
        const int cw = GetWidthPerPicture();
        const int ch = GetHeightPerPicture();
        const int w = rect.Width();
        const int h = rect.Height();
        if (m_bXYShow) {
            if (!m_bXStatic) m_nPicNWidth = cw + 1 > 0 ? (w - 1) / (cw + 1) : 0;
            if (!m_bYStatic) m_nPicNHeight = ch + 1 > 0 ? (h - 1) / (ch + 1) : 0;
        } else {
            if (!m_bXStatic) m_nPicNWidth = cw > 0 ? w / cw : 0;
            if (!m_bYStatic) m_nPicNHeight = ch > 0 ? h / ch : 0;
        }
    }
    OnCalcRect();
    return TRUE;
}

BOOL CQXYWnd::CalcRect() {
    CRect empty(0, 0, 0, 0);
    return CalcRect(empty);
}

// The rectangle goes in empty, so an override of CalcPicRect has to fill in the space itself
// before it relies on the base version to centre the cells.
bool CQXYWnd::pictureArea(CRect& area) {
    area = CRect(0, 0, 0, 0);
    return CalcPicRect(area) != FALSE;
}

BOOL CQXYWnd::IsIndexBlank(long index) {
    if (!m_bInitial) return TRUE;
    return index < 0 || index >= GetTotalPictureNum();
}

BOOL CQXYWnd::IsIndexCanBeShow(long index) {
    if (!m_bInitial) return FALSE;
    // This looks at position only, not at the number of pictures. With 4 columns, 3 rows and first
    // index 0, indexes 0 to 11 count as shown; if there are 10 pictures, 10 and 11 are shown and
    // blank at once.
    const long last = m_nFirstPic + static_cast<long>(m_nPicNWidth) * m_nPicNHeight - 1;
    return index >= m_nFirstPic && index <= last;
}

int CQXYWnd::GetPicMode(long index) {
    int mode = 0;
    if (IsIndexCanBeShow(index)) mode |= QXY_PIC_SHOWN;
    if (IsIndexBlank(index)) mode |= QXY_PIC_BLANK;
    if (index == m_nCurSel) mode |= QXY_PIC_SELECTED;
    if (index == m_nCurFocus) mode |= QXY_PIC_FOCUSED;
    // During the lit phase every index gets this bit, not just the selected one. Drawing that
    // should flash only the selection has to test QXY_PIC_SELECTED as well.
    if (m_bFlashPhase) mode |= QXY_PIC_FLASH;
    return mode;
}

BOOL CQXYWnd::GetPictureBlankRect(CRect& rect, long index) {
    const long k = index - m_nFirstPic;
    if (k < 0 || m_nPicNWidth < 1 || m_nPicNHeight < 1) return FALSE;
    CRect area;
    if (!pictureArea(area)) return FALSE;
    const int cw = GetWidthPerPicture();
    const int ch = GetHeightPerPicture();
    long column;
    long row;
    // Vertical scrolling fills row by row, the other way column by column. For k = 6 in a grid of
    // 4 columns and 3 rows, the first gives column 2, row 1 and the second column 2, row 0.
    if (m_bVShow) {
        column = k % m_nPicNWidth;
        row = k / m_nPicNWidth;
    } else {
        column = k / m_nPicNHeight;
        row = k % m_nPicNHeight;
    }
    long left;
    long top;
    if (m_bXYShow) {
        // The 1 skips the outer line, and each step of cw + 1 covers a cell and the line after it:
        // with cw 20, column 2 starts 43 pixels into the area.
        left = area.left + 1 + (cw + 1) * column;
        top = area.top + 1 + (ch + 1) * row;
    } else {
        left = area.left + cw * column;
        top = area.top + ch * row;
    }
    rect = CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + cw),
                 static_cast<int>(top + ch));
    return cw > 0 && ch > 0;
}

BOOL CQXYWnd::GetPictureShowRect(CRect& rect, long index) {
    if (!IsIndexCanBeShow(index)) return FALSE;
    return GetPictureBlankRect(rect, index);
}

long CQXYWnd::GetHitIndex(int x, int y) {
    if (!m_bInitial) return -1;
    CRect area;
    if (!pictureArea(area)) return -1;
    const int cw = GetWidthPerPicture();
    const int ch = GetHeightPerPicture();
    // Cells without size hold no picture.
    if (m_bXYShow ? (cw + 1 <= 0 || ch + 1 <= 0) : (cw <= 0 || ch <= 0)) return -1;
    if (!area.PtInRect(CPoint(x, y))) return -2;
    long column;
    long row;
    if (m_bXYShow) {
        // A line counts with the cell before it: with cw 20, offset 21 gives 20 / 21 = 0 and
        // offset 22 gives 1. Division rounds towards zero, so offset 0 also lands in column 0; a
        // negative column arises only when cw is 0.
        column = (x - area.left - 1) / (cw + 1);
        row = (y - area.top - 1) / (ch + 1);
    } else {
        column = (x - area.left) / cw;
        row = (y - area.top) / ch;
    }
    if (column < 0 || row < 0) return -3;
    // The inverse of the layout in GetPictureBlankRect; the two must change together. The result
    // may be past the last picture, so callers check for blank indexes.
    if (m_bVShow) return m_nFirstPic + column + static_cast<long>(m_nPicNWidth) * row;
    return m_nFirstPic + row + static_cast<long>(m_nPicNHeight) * column;
}

// ---- scrolling ----

int CQXYWnd::GetMaxScrollPos() {
    if (!m_bInitial || m_nPicNWidth < 1 || m_nPicNHeight < 1) return -1;
    const long total = GetTotalPictureNum();
    const long per = m_bVShow ? m_nPicNWidth : m_nPicNHeight;
    // Positions count rows, or columns when scrolling sideways, and the last one puts the final
    // row at the start. Ten pictures in 4 columns give 13 / 4 - 1 = 2. Without pictures the result
    // is -1, which SetCurScrollPos refuses.
    return static_cast<int>((total + per - 1) / per - 1);
}

int CQXYWnd::GetCurScrollPos() {
    if (!m_bInitial || m_nPicNWidth < 1 || m_nPicNHeight < 1) return -1;
    return static_cast<int>(m_nFirstPic / (m_bVShow ? m_nPicNWidth : m_nPicNHeight));
}

BOOL CQXYWnd::SetCurScrollPos(long position, int mode) {
    if (!m_bInitial) return FALSE;
    const int current = GetCurScrollPos();
    const int maximum = GetMaxScrollPos();
    if (current < 0 || maximum < 0) return FALSE;
    long target;
    switch (mode) {
        case 0: target = position; break;
        case 1: target = current + position; break;
        case 2: target = maximum + position; break;
        default: return FALSE;
    }
    // A target out of range is refused, not clamped: moving by 5 from position 0 with a maximum of
    // 2 leaves the grid where it is.
    if (target < 0 || target > maximum) return FALSE;
    // The first index is set to a multiple of the row (or column) length, so scrolling moves whole
    // rows or columns.
    const long first = target * (m_bVShow ? m_nPicNWidth : m_nPicNHeight);
    if (first == m_nFirstPic) return FALSE;
    m_nFirstPic = first;
    CRect area;
    if (!pictureArea(area)) return FALSE;
    InvalidateRect(&area, FALSE);
    return TRUE;
}

// ---- selection and focus ----

BOOL CQXYWnd::SetCurSelectIndex(long index, BOOL force) {
    if (!m_bInitial) return FALSE;
    if (index == m_nCurSel && !force) return FALSE;
    const long old = m_nCurSel;
    // Stored before anything is invalidated or sent, so that handlers asking for the selection get
    // the new one. A negative or blank index is accepted and clears the visible selection.
    m_nCurSel = index;
    InvalidatePic(old);
    InvalidatePic(index);
    PostSelectedMessage(index);
    return OnPicSelectChanged(old, index);
}

BOOL CQXYWnd::SetCurFocusIndex(long index, BOOL force, int) {
    if (!m_bInitial) return FALSE;
    if (index == m_nCurFocus && !force) return FALSE;
    // Unlike a new selection, a new focus is neither redrawn nor announced here.
    m_nCurFocus = index;
    return TRUE;
}

BOOL CQXYWnd::PointSelected(CPoint point, BOOL force) {
    if (!m_bInitial) return FALSE;
    return SetCurSelectIndex(GetHitIndex(point.x, point.y), force);
}

BOOL CQXYWnd::PointFocus(CPoint point, BOOL force, int third) {
    if (!m_bInitial) return FALSE;
    return SetCurFocusIndex(GetHitIndex(point.x, point.y), force, third);
}

BOOL CQXYWnd::InvalidatePic(long index) {
    CRect cell;
    if (!IsIndexCanBeShow(index) || !GetPictureBlankRect(cell, index)) return FALSE;
    InvalidateRect(&cell, FALSE);
    return TRUE;
}

BOOL CQXYWnd::PostSelectedMessage(long index) {
    if (!m_bInitial) return FALSE;
    if (IsIndexBlank(index)) return TRUE;
    // With base id 1000, picture 7 is reported as 1007. Only the low 16 bits travel in the
    // message.
    const UINT id = m_nBaseId + static_cast<UINT>(index);
    const WPARAM wParam = MAKEWPARAM(id & 0xFFFF, QXY_SELECTED_NOTIFY);
    // Sent to the parent, then to every window above it.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        w->SendMessage(WM_COMMAND, wParam, reinterpret_cast<LPARAM>(m_hWnd));
    return TRUE;
}

// ---- painting ----

BOOL CQXYWnd::OnXyEraseBkgnd(CDC* dc, CRect& rect) {
    if (!dc) return FALSE;
    // A background bitmap takes precedence over the colour brush.
    if (MDibits(m_hBackBmp)) {
        MDibPaint(m_hBackBmp, dc->GetSafeHdc(), rect.left, rect.top, rect.right, rect.bottom, kPaintActualSize);
    } else if (m_brush.GetSafeHandle()) {
        dc->FillRect(&rect, &m_brush);
    }
    return TRUE;
}

BOOL CQXYWnd::DrawXYLine(CDC& dc, CRect& area) {
    const int cw = GetWidthPerPicture();
    const int ch = GetHeightPerPicture();
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, kGridLineColor);
    CPen* old = dc.SelectObject(&pen);
    // One line more than there are columns, to close the last cell; the rows below work the same
    // way.
    for (int i = 0; i <= m_nPicNWidth; ++i) {
        const int x = area.left + (cw + 1) * i;
        dc.MoveTo(x, area.top);
        dc.LineTo(x, area.bottom);
    }
    for (int j = 0; j <= m_nPicNHeight; ++j) {
        const int y = area.top + (ch + 1) * j;
        dc.MoveTo(area.left, y);
        dc.LineTo(area.right, y);
    }
    // The pen must be out of the context before it is deleted, since GDI does not delete a
    // selected object properly.
    dc.SelectObject(old);
    pen.DeleteObject();
    return TRUE;
}

BOOL CQXYWnd::DrawAllPicturs(CDC& dc) {
    const long last = m_nFirstPic + static_cast<long>(m_nPicNWidth) * m_nPicNHeight - 1;
    for (long index = m_nFirstPic; index <= last; ++index) {
        CRect cell;
        // Blank cells are drawn too, marked in the mode. Each call asks CalcPicRect for the area
        // again, so an override should be cheap and give steady answers.
        if (GetPictureBlankRect(cell, index)) DrawPicture(dc, cell, index, GetPicMode(index));
    }
    return TRUE;
}

void CQXYWnd::OnPaint() {
    // Made before the early return, because this is what validates the window; otherwise WM_PAINT
    // would keep coming.
    CPaintDC paint(this);
    CRect area(0, 0, 0, 0);
    if (!CalcRect(area)) return;
    CRect client;
    GetClientRect(&client);
    // Drawn off screen, then copied to the window in one block when the
    // off-screen context goes.
    CExMemDC dc(&paint);
    // dc is declared after paint and so destroyed first, while its target still exists.
    dc.SetDrawRect(client);
    OnXyEraseBkgnd(&dc, client);
    if (m_bXYShow) DrawXYLine(dc, area);
    DrawAllPicturs(dc);
}

BOOL CQXYWnd::OnEraseBkgnd(CDC*) { return FALSE; }

// ---- messages ----

void CQXYWnd::OnTimer(UINT_PTR) {
    if (m_bFlash) {
        // Each tick flips the phase, so with the 400 ms timer a full cycle takes 800 ms.
        m_bFlashPhase = !m_bFlashPhase;
        InvalidatePic(m_nCurSel);
    }
    Default();
}

void CQXYWnd::OnDestroy() {
    KillTimer(flashTimerId());
    m_bFlashPhase = FALSE;
    Default();
    m_brush.DeleteObject();
    if (m_hBackBmp) {
        MDibDestroy(m_hBackBmp);
        // Cleared so that the destructor does not destroy the bitmap a second time.
        m_hBackBmp = nullptr;
    }
}

void CQXYWnd::OnSize(UINT, int, int) {
    Default();
    // A new column or row count would no longer divide the old first index evenly, so the grid
    // goes back to the start.
    m_nFirstPic = 0;
    CalcRect();
    Invalidate(FALSE);
}

// Runs its own message loop until the button is released or the drag is cancelled, so the caller
// finds the final focus in m_nCurFocus on return. It does nothing if a window of this thread
// already has the mouse.
void CQXYWnd::OnButtonDown(UINT, CPoint point, BOOL right) {
    if (::GetCapture()) return;
    SetCapture();
    PointFocus(point, FALSE, right);
    CPoint last = point;
    bool cancel = false;
    for (bool tracking = true; tracking;) {
        Sleep(10);
        // Losing the capture to another window ends the drag as a cancel.
        if (CWnd::GetCapture() != this) {
            cancel = true;
            break;
        }
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) break;
        switch (msg.message) {
            case WM_MOUSEMOVE:
                // The coordinates are signed: with the mouse captured, the pointer can be left of
                // or above the window, and a low word of 0xFFF6 means -10.
                last = CPoint(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(msg.lParam))),
                              static_cast<short>(HIWORD(static_cast<std::uintptr_t>(msg.lParam))));
                PointFocus(last, FALSE, right);
                break;
            case WM_KEYDOWN:
                if (msg.wParam == VK_ESCAPE) {
                    cancel = true;
                    tracking = false;
                }
                break;
            case WM_LBUTTONUP:
                if (!right) {
                    PointFocus(last, FALSE, 0);
                    tracking = false;
                }
                break;
            case WM_RBUTTONUP:
                if (right) {
                    PointFocus(last, FALSE, right);
                    tracking = false;
                }
                break;
            case WM_RBUTTONDOWN:
                if (!right) {
                    cancel = true;
                    tracking = false;
                }
                break;
            case WM_LBUTTONDOWN:
                if (right) {
                    cancel = true;
                    tracking = false;
                }
                break;
            default:
                // Everything else is passed on, so painting and timers keep working during the
                // drag.
                DispatchMessage(&msg);
                break;
        }
    }
    // This point normally lies outside the picture area, so the hit test gives a negative index
    // and no picture keeps the focus.
    if (cancel) PointFocus(CPoint(-1, -1), FALSE, right);
    if (CWnd::GetCapture() == this) ReleaseCapture();
}

void CQXYWnd::OnLButtonDown(UINT flags, CPoint point) {
    OnButtonDown(flags, point, FALSE);
    // The negative hit codes all become -1, so releasing outside the cells or cancelling clears
    // the selection. Clicking the selected picture again sends nothing.
    SetCurSelectIndex(m_nCurFocus < 0 ? -1 : m_nCurFocus, FALSE);
    Default();
}

void CQXYWnd::OnRButtonDown(UINT flags, CPoint point) {
    // The right button moves the focus and leaves the selection alone.
    OnButtonDown(flags, point, TRUE);
    Default();
}

void CQXYWnd::OnLButtonDblClk(UINT, CPoint) {
    // Acts on the current selection, not on the point of the double click; a selection that is
    // scrolled out of view or blank is ignored.
    if (IsIndexCanBeShow(m_nCurSel) && !IsIndexBlank(m_nCurSel)) OnPicDoubleClick(m_nCurSel);
    Default();
}
