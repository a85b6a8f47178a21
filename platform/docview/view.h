// The document/view pieces the widget library's image views stand on: a
// document (CDocument), a view that paints through OnDraw (CView) and a view
// that scrolls over a larger drawing (CScrollView). Only what those views
// use exists: no document templates, frames, printing or serialising.
//
// A view is a window of its own (CWnd::Create). Given a CCreateContext as
// the creation parameter it belongs to that context's document, which does
// not own it. Painting: WM_PAINT opens a paint context, OnPrepareDC sets it
// up (a scroll view moves the origin by the scroll position), OnDraw draws.
#pragma once

#include "platform/ui/cwnd.h"

class CDocument;
class CView;

constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

// An item of another program embedded in a document. Documents here hold
// none, so no item is ever active; the class exists for the views that ask.
class COleClientItem : public CObject {
public:
    virtual void Close(DWORD saveOption = OLECLOSE_SAVEIFDIRTY) { (void)saveOption; }
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument() = default;
    // The embedded item active in place in the view; null here.
    virtual COleClientItem* GetInPlaceActiveItem(CWnd* view) {
        (void)view;
        return nullptr;
    }
};

// Handed to a view's creation as CREATESTRUCT::lpCreateParams.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
};

struct CPrintInfo;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    ~CView() override = default;
    CDocument* GetDocument() const { return m_pDocument; }

    virtual void OnDraw(CDC* dc) = 0;
    // Sets up a context before drawing or converting coordinates.
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    // After the view is made and its document is there: repaints.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);

protected:
    CView() = default;
    CDocument* m_pDocument = nullptr;

    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)

public:
    // The page and line sizes of a scroll view that gives none.
    static const SIZE sizeDefault;

    // Only MM_TEXT (1): one logical unit is one pixel. Sizes below 0 count as 0.
    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
    CSize GetTotalSize() const { return CSize(m_totalLog.cx, m_totalLog.cy); }
    int GetMapMode() const { return m_nMapMode; }
    // The logical point shown at the client area's top-left corner.
    CPoint GetScrollPosition() const { return m_scroll; }
    CPoint GetDeviceScrollPosition() const { return m_scroll; }
    // Scrolls so that the point is at the top-left corner, kept within the
    // range (0 to the total size less the client size; 0 when it fits).
    void ScrollToPosition(POINT point);

    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

protected:
    CScrollView() = default;
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    int m_nMapMode = 0;
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;

private:
    CPoint clamped(POINT p) const;
    CPoint m_scroll;
};

