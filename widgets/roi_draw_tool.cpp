/*
 * Turns an image view's mouse messages into edits of one region of interest. A press either drags
 * the listed tracker or replaces it with a rubber band; both run in the tracker's own message
 * loop, so OnLButtonDown returns once the drag is over. Being listed is what makes the tracker
 * count: the rectangle accessors and the cursor update Check it first. Coordinates are converted
 * through m_pView, which has to be set before mouse work.
 */
#include "widgets/roi_draw_tool.h"

#include <cstdlib>

#include "widgets/roi_draw_view.h"

namespace {
// Fill mode of the drag rectangle: a band wider than any window inverts the
// whole rectangle.
constexpr int kFillDragExtra = 65536;
// A rubber band must be wider and higher than this (client pixels) to become the ROI.
constexpr int kMinimumBand = 3;
}  // namespace

CROIDrawTool::CROIDrawTool() {
    SetDrawShap(roiShapeOff);
    SetTrackerColor(RGB(255, 255, 255), FALSE);
}

CROIDrawTool::~CROIDrawTool() = default;

// The conversion to the base needs the full view class, which the header only declares. Null until
// SetViewWnd.
CROIDrawWnd* CROIDrawTool::view() const { return m_pView; }

void CROIDrawTool::SetTrackerColor(COLORREF cr, BOOL bFill) {
    m_tracker.SetLineStyles(PS_SOLID, 0, cr);
    m_tracker.SetTrackerStyles(CROIDrawObj::dottedLine, bFill ? kFillDragExtra : 0, cr);
}

void CROIDrawTool::SetDrawShap(ROIDrawShape shape) {
    if (shape >= roiShapeReady && shape <= roiShapeFollow) {
        m_shape = shape;
        m_bEnabled = TRUE;
    } else {
        m_shape = roiShapeOff;
        m_bEnabled = FALSE;
    }
}

BOOL CROIDrawTool::Check(CROIDrawObj* obj) { return obj && m_objList.Find(obj) != nullptr; }

BOOL CROIDrawTool::Add(CROIDrawObj* obj) {
    if (!obj || Check(obj)) return FALSE;
    m_objList.AddTail(obj);
    obj->Invalidate(view());
    return TRUE;
}

BOOL CROIDrawTool::Remove(CROIDrawObj* obj) {
    POSITION at = obj ? m_objList.Find(obj) : nullptr;
    if (!at) return FALSE;
    m_objList.RemoveAt(at);
    obj->Invalidate(view());
    return TRUE;
}

BOOL CROIDrawTool::InvalObj(CROIDrawObj* obj) {
    if (!Check(obj)) return FALSE;
    obj->Invalidate(view());
    return TRUE;
}

BOOL CROIDrawTool::GetTrackerRect(CRect& rect) {
    if (!Check(&m_tracker)) return FALSE;
    m_tracker.GetTrueRect(&rect);
    return TRUE;
}

BOOL CROIDrawTool::SetTrackerRect(CRect rect) {
    if (!Check(&m_tracker)) return FALSE;
    CRect current;
    m_tracker.GetTrueRect(&current);
    if (rect.left == current.left && rect.top == current.top && rect.Width() == current.Width() &&
        rect.Height() == current.Height())
        return FALSE;
    m_tracker.SetTrueRect(rect);
    // Invalidates the new area alone; CROIDrawView::SetROIRect repaints the whole window, which
    // also clears the old outline.
    m_tracker.Invalidate(view());
    return TRUE;
}

void CROIDrawTool::OnDraw(CDC* pDC) {
    for (POSITION p = m_objList.GetHeadPosition(); p;) m_objList.GetNext(p)->Draw(view(), pDC);
}

CROIDrawObj* CROIDrawTool::ObjectAt(const CPoint& point) {
    // Walks from the tail because OnDraw paints from the head, so the object painted on top wins.
    for (POSITION p = m_objList.GetTailPosition(); p;) {
        CROIDrawObj* obj = m_objList.GetPrev(p);
        if (obj->HitTest(view(), point) == CROIDrawObj::hitMiddle) return obj;
    }
    return nullptr;
}

void CROIDrawTool::OnLButtonDown(UINT, const CPoint& point) {
    if (!m_bEnabled) return;
    if (m_pView && m_pView->IsWindow() && m_pView->GetDocument()) {
        if (COleClientItem* item = m_pView->GetDocument()->GetInPlaceActiveItem(m_pView))
            item->Close(OLECLOSE_SAVEIFDIRTY);
    }
    m_ptLast = point;
    if (m_shape != roiShapeReady) return;
    SetDrawShap(roiShapeBusy);
    // m_ptLast goes by reference into the drag and ends as the release point; m_ptDown keeps the
    // press for the size test.
    m_ptDown = m_ptLast;
    if (Check(&m_tracker) && m_tracker.HitTest(view(), m_ptLast) != CROIDrawObj::hitNothing) {
        // On the ROI: only the drag frame shows while it moves or resizes.
        m_tracker.EnableDraw(view(), FALSE);
        m_tracker.Track(view(), m_ptLast, FALSE);
    } else {
        // Comes first, while the tracker still holds the old rectangle, so that the old outline's
        // area is invalidated; TrackRubberBand then overwrites it.
        Remove(&m_tracker);
        m_tracker.TrackRubberBand(view(), m_ptLast, TRUE);
        // A press at (10, 10) released at (13, 40) spans 3 by 30, and 3 is not more than
        // kMinimumBand, so nothing is listed.
        if (std::abs(m_ptDown.x - m_ptLast.x) > kMinimumBand && std::abs(m_ptDown.y - m_ptLast.y) > kMinimumBand)
            Add(&m_tracker);
    }
    if (Check(&m_tracker)) m_tracker.EnableDraw(view(), TRUE);
    // The tracking loop consumes the release that ends a drag, so OnLButtonUp does not run for it.
    SetDrawShap(roiShapeReady);
}

void CROIDrawTool::OnLButtonDblClk(UINT, const CPoint&) {}

void CROIDrawTool::OnLButtonUp(UINT, const CPoint& point) {
    if (!m_bEnabled) return;
    m_ptLast = point;
    SetDrawShap(roiShapeReady);
}

void CROIDrawTool::OnMouseMove(UINT, const CPoint& point) {
    if (!m_bEnabled) return;
    m_ptLast = point;
    if (Check(&m_tracker)) m_tracker.SetCursor(view(), HTCLIENT, m_ptLast);
}

void CROIDrawTool::OnCancel() { SetDrawShap(roiShapeReady); }
