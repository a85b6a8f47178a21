// CROIDrawTool: the mouse tool of an image view. It owns one tracker (the
// ROI) and a list of trackers to draw; a press off the ROI rubber-bands a
// new ROI in its place, a press on it moves or resizes it, and a rubber
// band not more than 3 pixels wide or high leaves no ROI at all. The view
// (CROIDrawView) embeds the tool, hands it its mouse messages and its
// painting and registers itself with SetViewWnd when its window is made;
// every coordinate conversion is the view's. The list does not own what it
// holds; the tracker is the ROI exactly while it is listed.
#pragma once

#include "widgets/roi_tracker.h"

class CROIDrawView;

// The tool's state.
enum ROIDrawShape {
    roiShapeOff = 0,     // the mouse handlers do nothing
    roiShapeReady = 1,   // a press starts ROI work
    roiShapeBusy = 2,    // a press is being handled
    roiShapeFollow = 3,  // enabled and following the mouse, but a press does nothing
};

class CROIDrawTool {
public:
    CROIDrawTool();
    ~CROIDrawTool();
    CROIDrawTool(const CROIDrawTool&) = delete;
    CROIDrawTool& operator=(const CROIDrawTool&) = delete;

    // Outline with a solid 1-pixel pen of the colour; dragged with a frame
    // of it, or with bFill the whole rectangle inverted in it.
    void SetTrackerColor(COLORREF cr, BOOL bFill);
    // 1 to 3 store the state and enable the tool; anything else stores 0
    // and disables it.
    void SetDrawShap(ROIDrawShape shape);
    ROIDrawShape GetDrawShap() const { return m_shape; }
    void SetViewWnd(CROIDrawView* view) { m_pView = view; }

    BOOL Check(CROIDrawObj* obj);
    BOOL Add(CROIDrawObj* obj);     // FALSE when listed already; invalidates its area
    BOOL Remove(CROIDrawObj* obj);  // FALSE when not listed; invalidates its area
    BOOL InvalObj(CROIDrawObj* obj);

    // The ROI in document coordinates; FALSE (argument untouched) without one.
    BOOL GetTrackerRect(CRect& rect);
    // FALSE without an ROI or for its own position and size; else moves or
    // resizes it (normalised) and invalidates the new area.
    BOOL SetTrackerRect(CRect rect);
    BOOL RemoveTracker() { return Remove(&m_tracker); }
    void SetTrackerWorkingArea(CRect rect) { m_tracker.SetWorkingArea(rect); }

    void OnDraw(CDC* pDC);
    // The last listed object whose body (not a handle) lies under the point.
    CROIDrawObj* ObjectAt(const CPoint& point);

    virtual void OnLButtonDown(UINT nFlags, const CPoint& point);
    virtual void OnLButtonDblClk(UINT nFlags, const CPoint& point);
    virtual void OnLButtonUp(UINT nFlags, const CPoint& point);
    virtual void OnMouseMove(UINT nFlags, const CPoint& point);
    virtual void OnCancel();

    CROIDrawView* m_pView = nullptr;
    BOOL m_bEnabled = FALSE;
    CROIDrawObjList m_objList;
    CROIDrawObj m_tracker;
    CPoint m_ptDown;
    CPoint m_ptLast;
    ROIDrawShape m_shape = roiShapeOff;

private:
    CROIDrawWnd* view() const;
};
