/*
 * Implements a plain view and a scrolling view on top of the window class. When the window is
 * created, the view picks up its document from the creation context. Each paint opens a paint
 * context, lets OnPrepareDC set it up and hands it to OnDraw; the scrolling view uses that step to
 * shift the drawing by its scroll position. The position, the total size and the client size are
 * tied together by clamped(), which runs after a change to any of them.
 */
#include "platform/docview/view.h"

#include <algorithm>

#include "platform/gdi/dc.h"

IMPLEMENT_DYNAMIC(CDocument, CObject)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)

// ---- CView ----

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

int CView::OnCreate(LPCREATESTRUCT createStruct) {
    // Creation without a context is allowed and leaves the document null.
    if (createStruct && createStruct->lpCreateParams)
        m_pDocument = static_cast<CCreateContext*>(createStruct->lpCreateParams)->m_pCurrentDoc;
    return 0;
}

void CView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    (void)dc;
    (void)info;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
    (void)sender;
    (void)hint;
    (void)hintObject;
    Invalidate(TRUE);
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

// ---- CScrollView ----

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CPoint CScrollView::clamped(POINT p) const {
    CRect client;
    GetClientRect(&client);
    // A total of 1000 in a client of 300 scrolls from 0 to 700; a drawing that fits gives 0.
    const int maxX = std::max(0, m_totalLog.cx - client.Width());
    const int maxY = std::max(0, m_totalLog.cy - client.Height());
    return CPoint(std::clamp(static_cast<int>(p.x), 0, maxX), std::clamp(static_cast<int>(p.y), 0, maxY));
}

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
    m_nMapMode = mapMode;
    m_totalLog = CSize(std::max(0, static_cast<int>(total.cx)), std::max(0, static_cast<int>(total.cy)));
    // The framework's defaults: a tenth of the total for a page, a tenth of
    // a page for a line.
    m_pageDev = CSize(page.cx ? page.cx : m_totalLog.cx / 10, page.cy ? page.cy : m_totalLog.cy / 10);
    m_lineDev = CSize(line.cx ? line.cx : m_pageDev.cx / 10, line.cy ? line.cy : m_pageDev.cy / 10);
    m_scroll = clamped(m_scroll);
}

void CScrollView::ScrollToPosition(POINT point) {
    const CPoint to = clamped(point);
    if (to == m_scroll) return;
    m_scroll = to;
    Invalidate(TRUE);
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    // At scroll position 50, logical point 50 lands on device pixel 0.
    if (dc) dc->SetViewportOrg(-m_scroll.x, -m_scroll.y);
    CView::OnPrepareDC(dc, info);
}

void CScrollView::OnSize(UINT type, int cx, int cy) {
    (void)type;
    (void)cx;
    (void)cy;
    m_scroll = clamped(m_scroll);
}
