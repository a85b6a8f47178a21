// CQXYWnd: the picture grid. A child window that lays equal picture cells
// out in columns and rows, scrolls through more pictures than fit, keeps a
// selected and a focused picture, tracks the mouse modally to move the
// focus, lets the selected picture flash, and tells every window above it
// of a new selection with WM_COMMAND (wParam: low word base id + index, high
// word 0x8420; lParam: the grid's window).
//
// A base class: a derived grid gives the cell size, the number of pictures,
// the drawing area (CalcPicRect) and draws each picture (DrawPicture); the
// base draws the background and the grid lines. Picture indexes are 0-based;
// an index is blank when negative or not below the picture count (and every
// index while the window is not initialised), shown when it lies from the
// first picture up to first + columns x rows - 1.
//
// A cell size below 1 gives no picture area: no columns or rows without grid
// lines, no hits (-1) and nothing drawn, instead of a division by zero.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/normal/normal.h"
#include "platform/ui/cwnd.h"

// Picture modes handed to DrawPicture (a sum).
constexpr int QXY_PIC_SHOWN = 1;
constexpr int QXY_PIC_BLANK = 2;
constexpr int QXY_PIC_SELECTED = 4;
constexpr int QXY_PIC_FLASH = 8;
constexpr int QXY_PIC_FOCUSED = 16;

// The notification code in the high word of the grid's WM_COMMAND.
constexpr UINT QXY_SELECTED_NOTIFY = 0x8420;

class CQXYWnd : public CWnd {
public:
    CQXYWnd();
    ~CQXYWnd() override;

    // ---- creation and settings ----
    // A child window at the rectangle (style 0x5000010B, control id 0) with
    // the flash timer (id: the object's address, every 400 ms).
    BOOL Create(CWnd* parent, CRect& rect, UINT baseId);
    // Takes over an existing control (no flash timer).
    BOOL BindWithControl(CWnd* control, UINT baseId);
    void EnableFlash(BOOL enable) { m_bFlash = enable; }
    void SetBackColor(COLORREF color);
    // A bitmap resource as the background; FALSE (the old one stays) when
    // it cannot be had.
    BOOL LoadBackBitmap(UINT bitmapId);
    int EnableVShow(BOOL vertical);  // 0 when nothing changes, else the new value
    int EnableXYShow(BOOL lines);
    BOOL EnableStaticSize(BOOL columns, BOOL rows);

    COLORREF GetBackColor() const { return m_crBack; }
    BOOL IfInitial() const { return m_bInitial; }
    BOOL IfVShow() const { return m_bVShow; }
    BOOL IfXYShow() const { return m_bXYShow; }
    BOOL IfXStaticSize() const { return m_bXStatic; }
    BOOL IfYStaticSize() const { return m_bYStatic; }
    int GetPicNWidth() const { return m_nPicNWidth; }
    int GetPicNHeight() const { return m_nPicNHeight; }
    long GetFirstPicIndex() const { return m_nFirstPic; }
    long GetCurSelectIndex() const { return m_nCurSel; }
    long GetCurFocusIndex() const { return m_nCurFocus; }

    // ---- selection and focus ----
    BOOL SetCurSelectIndex(long index, BOOL force);
    BOOL SetCurFocusIndex(long index, BOOL force, int unused = 0);
    BOOL PointSelected(CPoint point, BOOL force);
    BOOL PointFocus(CPoint point, BOOL force, int unused = 0);
    BOOL InvalidatePic(long index);

    // ---- geometry ----
    BOOL IsIndexBlank(long index);
    BOOL IsIndexCanBeShow(long index);
    int GetPicMode(long index);
    BOOL GetPictureBlankRect(CRect& rect, long index);
    BOOL GetPictureShowRect(CRect& rect, long index);
    // -1 not initialised or no area, -2 outside the area, -3 before the first cell.
    long GetHitIndex(int x, int y);
    int GetMaxScrollPos();
    int GetCurScrollPos();
    // mode 0: to the position, 1: by it, 2: from the last position.
    BOOL SetCurScrollPos(long position, int mode);

    // ---- what a derived grid supplies ----
    virtual BOOL OnInitial();
    virtual BOOL CalcPicRect(CRect& rect);
    virtual int GetWidthPerPicture();
    virtual int GetHeightPerPicture();
    virtual long GetTotalPictureNum();
    virtual BOOL DrawXYLine(CDC& dc, CRect& area);
    virtual BOOL DrawPicture(CDC& dc, CRect& cell, long index, int mode);
    virtual BOOL OnCalcRect();
    virtual BOOL OnPicSelectChanged(long oldIndex, long newIndex);
    virtual void OnPicDoubleClick(long index);
    virtual void OnOK();
    virtual void OnCancel();

protected:
    int SetPicNWidth(int columns) { return m_nPicNWidth = columns; }
    int SetPicNHeight(int rows) { return m_nPicNHeight = rows; }

    BOOL CalcRect(CRect& rect);
    BOOL CalcRect();
    BOOL OnXyEraseBkgnd(CDC* dc, CRect& rect);
    BOOL DrawAllPicturs(CDC& dc);
    BOOL PostSelectedMessage(long index);
    void OnButtonDown(UINT flags, CPoint point, BOOL right);

    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    CBrush m_brush;
    COLORREF m_crBack = 0;
    MDibHandle m_hBackBmp = nullptr;  // owned
    UINT m_nBaseId = 0;
    BOOL m_bInitial = FALSE;
    BOOL m_bVShow = TRUE;
    BOOL m_bXYShow = TRUE;
    BOOL m_bXStatic = FALSE;
    BOOL m_bYStatic = FALSE;
    BOOL m_bFlashPhase = FALSE;
    BOOL m_bFlash = FALSE;
    int m_nPicNWidth = 1;
    int m_nPicNHeight = 1;
    long m_nFirstPic = 0;
    long m_nCurSel = -1;
    long m_nCurFocus = -1;

private:
    UINT_PTR flashTimerId() const { return reinterpret_cast<UINT_PTR>(this); }
    bool pictureArea(CRect& area);
};
