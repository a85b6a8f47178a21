// CViewWnd: a plain child window that shows the current display image of
// its own image stack, scaled to the largest rectangle of the image's aspect
// ratio that fits the window and centred, with dark grey bars filling the
// rest. A dialog places it by taking over one of its controls
// (BindWithControl) or by creating it at a rectangle (Create). With
// EnableMouseMove(TRUE) a left press asks to move the window.
//
// Image input and display settings may come from another thread (every
// stack operation takes the stack's lock); painting and the mouse run on
// the window's thread.
#pragma once

#include "platform/ui/cwnd.h"
#include "widgets/draw_view_object.h"

class CViewWnd : public CWnd, public CDrawViewObject {
    DECLARE_DYNAMIC(CViewWnd)

public:
    CViewWnd();
    ~CViewWnd() override;

    // Takes over a control (letting go of a window held before): it keeps
    // its place and size and gets SS_NOTIFY so that a static control hears
    // clicks. FALSE for null.
    BOOL BindWithControl(HWND control);
    BOOL BindWithControl(CWnd* control);
    // A child window at the rectangle with the style given plus 0x5000010B.
    BOOL Create(CWnd* parent, CRect& rect, UINT id, UINT style);
    BOOL EnableMouseMove(BOOL enable) { return m_bMouseMove = enable; }

    // The letter-box rectangle in the client area; the stack's image-size
    // result (0 without an image, the rectangle then untouched).
    int GetViewRect(CRect& rect);

    BOOL SetImageData(void** image, BOOL redraw);
    BOOL SetImageLinearityParams(float param1, float param2, float param3, int flag, BOOL redraw);
    BOOL AutoLinearityLut(BOOL redraw);

    static const platform::MessageMap* GetThisMessageMap();

protected:
    const platform::MessageMap* GetMessageMap() const override;
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

    BOOL m_bMouseMove = FALSE;
};
