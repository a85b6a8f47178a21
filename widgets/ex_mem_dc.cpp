#include "widgets/ex_mem_dc.h"

#include <algorithm>

namespace {
int Extent(LONG from, LONG to) { return std::max(0, static_cast<int>(to) - static_cast<int>(from)); }
}  // namespace

CExMemDC::CExMemDC(CDC* dc) : m_pDC(dc) {
    if (!m_pDC) return;
    m_bMemDC = !m_pDC->IsPrinting();
    if (m_bMemDC) {
        CreateCompatibleDC(m_pDC);
        m_pOldPen = SelectObject(m_pDC->GetCurrentPen());
        m_pOldBrush = SelectObject(m_pDC->GetCurrentBrush());
        m_pOldFont = SelectObject(m_pDC->GetCurrentFont());
        SetBkColor(m_pDC->GetBkColor());
        SetBkMode(m_pDC->GetBkMode());
        SetTextColor(m_pDC->GetTextColor());
    } else {
        // A printer: draw on it directly, through its own contexts.
        SetOutputDC(m_pDC->m_hDC);
        SetAttribDC(m_pDC->m_hAttribDC);
        m_bPrinting = m_pDC->m_bPrinting;
    }
}

CExMemDC::~CExMemDC() {
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, Extent(m_rect.left, m_rect.right), Extent(m_rect.top, m_rect.bottom),
                      this, m_rect.left, m_rect.top, SRCCOPY);
        if (m_pOldBitmap) SelectObject(m_pOldBitmap);
        if (m_pOldPen) SelectObject(m_pOldPen);
        if (m_pOldBrush) SelectObject(m_pOldBrush);
        if (m_pOldFont) SelectObject(m_pOldFont);
    } else {
        // The printer's contexts are borrowed: let them go so that they are
        // not deleted with this object.
        ReleaseOutputDC();
        ReleaseAttribDC();
    }
    m_bitmap.DeleteObject();
}

int CExMemDC::SetDrawRect(CRect& rect) {
    if (!m_pDC) return 0;
    m_rect = rect;
    // On a printer the drawing goes straight to the page at its own
    // coordinates: neither the page's origin nor its contents are touched.
    if (!m_bMemDC) return 1;
    SetWindowOrg(rect.left, rect.top);
    if (m_pOldBitmap) {
        SelectObject(m_pOldBitmap);
        m_bitmap.DeleteObject();
    }
    m_bitmap.CreateCompatibleBitmap(m_pDC, Extent(rect.left, rect.right), Extent(rect.top, rect.bottom));
    m_pOldBitmap = SelectObject(&m_bitmap);
    return 1;
}
