// The region-of-interest tracker: one rectangle in document coordinates
// (pixels of the image) that the user draws, moves and resizes with the
// mouse on a window derived from CROIDrawWnd.
//
// CROIDrawWnd is the scroll view every such window derives from; it says how
// client points (window pixels) and document points convert and how large
// the image is. CROIDrawObj keeps the rectangle inside a working area and
// inside the image, draws it (outline, hatching, handles), hit-tests points
// against its handles, sets the sizing cursors and runs the modal mouse
// loops (TrackRubberBand draws a new rectangle, Track moves or resizes). A
// null window, or one that is not a window yet, skips every conversion.
// CROIDrawObjList lists trackers without owning them.
//
// The tracker's hatch brush, cursor table and default handle size are made
// by the first tracker constructed (on the user-interface thread, before any
// other) and kept for the life of the process.
#pragma once

#include "platform/docview/view.h"
#include "platform/gdi/dc.h"

class CROIDrawWnd : public CScrollView {
    DECLARE_DYNAMIC(CROIDrawWnd)

public:
    CROIDrawWnd();
    ~CROIDrawWnd() override;

    // In this base the conversions leave their argument as it is and there
    // is no image (FALSE, the size untouched).
    virtual void DocToClient(CPoint& point);
    virtual void DocToClient(CRect& rect);  // the result is normalised
    virtual void ClientToDoc(CRect& rect);
    virtual void ClientToDoc(CPoint& point);
    virtual BOOL GetImageSize(CSize& size);

protected:
    DECLARE_MESSAGE_MAP()
};

class CROIDrawObj : public CObject {
    DECLARE_SERIAL(CROIDrawObj)

public:
    // Style bits.
    enum ROITrackerStyle {
        solidLine = 1,      // outline with the black stock pen
        dottedLine = 2,     // outline with the tracker's own pen (whatever its pen style)
        hatchedBorder = 4,  // hatched band around the rectangle
        resizeInside = 8,   // handles inside the rectangle
        resizeOutside = 16, // handles outside it
        hatchInside = 32,   // hatched interior
    };
    // Hit codes; cursor index 9 is the move cursor between the handles.
    enum ROITrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CROIDrawObj();
    CROIDrawObj(const RECT* lpSrcRect, UINT nStyle);
    ~CROIDrawObj() override;
    CROIDrawObj(const CROIDrawObj&) = delete;  // the pen is owned
    CROIDrawObj& operator=(const CROIDrawObj&) = delete;

    // The outline pen (throws CResourceException when it cannot be made)
    // and the drag rectangle's style, extra thickness and colour.
    void SetLineStyles(int nPenStyle, int nWidth, COLORREF cr);
    void SetTrackerStyles(int nStyle, int nExtra, COLORREF cr);

    void GetTrueRect(LPRECT lpTrueRect) const;  // normalised
    void SetTrueRect(CRect rect);               // stored normalised
    void SetWorkingArea(CRect rect);            // stored normalised; empty: no limit
    // The rectangle with its outline and outside handles.
    void GetRegionRect(LPRECT lpRect);
    int NormalizeHit(int nHandle) const;
    // TRUE when the point (rectangle) lies outside the working area; with
    // bModify it is moved onto the area's border. The right and bottom
    // borders count as inside.
    BOOL NormalizeWorkingArea(CPoint& pt, BOOL bModify);
    BOOL NormalizeWorkingArea(CRect& rc, BOOL bModify);

    int HitTestHandles(CPoint point);             // document point
    int HitTest(CROIDrawWnd* wnd, CPoint point);  // client point
    BOOL SetCursor(CROIDrawWnd* wnd, UINT nHitTest, CPoint point);

    // Modal mouse loops (the point is in client coordinates and comes back
    // in them; a press outside the working area returns FALSE at once with
    // the point left in document coordinates on the area's border). TRUE
    // when the rectangle changed.
    BOOL Track(CROIDrawWnd* wnd, CPoint& point, BOOL bAllowInvert = FALSE);
    BOOL TrackRubberBand(CROIDrawWnd* wnd, CPoint& point, BOOL bAllowInvert = TRUE);
    BOOL BeTracking() const { return m_bTracking; }

    BOOL Invalidate(CROIDrawWnd* wnd);

    virtual void Draw(CROIDrawWnd* wnd, CDC* pDC);
    virtual void EnableDraw(CROIDrawWnd* wnd, BOOL bEnable);
    virtual UINT GetHandleMask();
    virtual int GetHandleSize(LPCRECT lpRect = nullptr);
    virtual void GetHandleRect(int nHandle, CRect* pHandleRect);
    virtual void AdjustRect(int nHandle, LPRECT lpRect);
    virtual void GetModifyPointers(int nHandle, int** ppx, int** ppy, int* px, int* py);
    virtual void OnChangedRect(const CRect& rectOld);
    virtual BOOL TrackHandle(CROIDrawWnd* wnd, int nHandle, CPoint& point);
    virtual void DrawTrackerRect(CROIDrawWnd* wnd, LPCRECT lpRect, CDC* pDC);

    UINT m_nStyle = 0;
    COLORREF m_crLine = 0;
    COLORREF m_crTracker = 0;
    int m_nDragExtra = 0;
    HPEN m_hLinePen = nullptr;  // owned
    RECT m_rect{0, 0, 0, 0};
    SIZE m_sizeMin{0, 0};
    int m_nHandleSize = 0;
    BOOL m_bAllowInvert = FALSE;
    RECT m_rectWorking{0, 0, 0, 0};
    RECT m_rectLast{0, 0, 0, 0};
    SIZE m_sizeLast{0, 0};
    BOOL m_bErase = FALSE;
    BOOL m_bFinalErase = FALSE;
    BOOL m_bDrawEnabled = TRUE;
    BOOL m_bTracking = FALSE;

protected:
    void Construct();
};

class CROIDrawObjList : public CTypedPtrList<CObList, CROIDrawObj*> {
public:
    CROIDrawObjList();
    virtual ~CROIDrawObjList();
};
