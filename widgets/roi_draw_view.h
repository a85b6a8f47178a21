// CROIDrawView: a scroll view that shows one image at an adjustable zoom and
// lets the user mark a region of interest on it. It joins the scroll-view
// base with the tracker's coordinate protocol (CROIDrawWnd), the image stack
// (CDrawViewObject: the image, its look-up table, its operations and its
// painting) and the mouse tool (CROIDrawTool: the ROI). Document
// coordinates are image pixels; the zoom is window pixels per image pixel.
// Created through its run-time class (CreateObject) and then as a window
// (Create); the tool is off until EnableTracker(TRUE), which needs an image.
//
// A zoom that would be 0 after cutting to three decimals (any factor below
// 0.001 but not 0) is refused like 0, so the mapping never divides by zero.
#pragma once

#include "widgets/draw_view_object.h"
#include "widgets/roi_draw_tool.h"
#include "widgets/roi_tracker.h"

class CROIDrawView : public CROIDrawWnd, public CDrawViewObject {
    DECLARE_DYNCREATE(CROIDrawView)

protected:
    CROIDrawView();

public:
    ~CROIDrawView() override;

    // The image operations: FALSE (nothing else done) when the stack refuses;
    // otherwise redrawn when asked, TRUE.
    virtual BOOL SetImageData(void** image, BOOL bRedraw, BOOL bAutoScale);
    BOOL GetImageSize(CSize& size) override;
    BOOL SetImageLinearityParams(float param1, float param2, float param3, int flag, BOOL bRedraw);
    BOOL Filter(FILTER_TYPE type, int first, int second, double value, BOOL bRedraw);
    BOOL Rotate(double angle, BOOL bRedraw);
    BOOL Flip(int mirrorX, int mirrorY, BOOL bRedraw);
    BOOL AutoLinearityLut(BOOL bRedraw);

    // The zoom, cut to three decimals toward zero; 0 (or not a number, or
    // a factor that cuts to 0) changes nothing. The zoom in force.
    float SetScale(float f, BOOL bRedraw);
    // The zoom that fits the image into the window (1 without an image).
    float AutoScale(BOOL bRedraw);
    float GetScale() const { return m_fScale; }

    // The ROI in image pixels, or the whole image without an ROI; FALSE
    // without an image or for a null pointer.
    BOOL GetROIRect(LPRECT lpRect);
    BOOL SetROIRect(CRect rc);
    // ROI drawing on (the tool ready) or off (the ROI removed); FALSE and
    // nothing changed without an image; else the value given.
    BOOL EnableTracker(BOOL b);

    void DocToClient(CPoint& point) override;
    void DocToClient(CRect& rect) override;
    void ClientToDoc(CRect& rect) override;
    void ClientToDoc(CPoint& point) override;
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;

    CROIDrawTool m_tool;
    float m_fScale = 1.0f;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    BOOL finishImageOperation(int result, BOOL bRedraw);
    void setScrollSizesForZoom();
};
