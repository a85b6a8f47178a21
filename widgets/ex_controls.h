// Three small controls of Lunvar, each a standard control with a twist:
// CExList, a report list whose columns cannot be made narrower than a
// minimum width and which ignores typed characters; CWBButton, a button with
// a coloured tooltip; CWBStatic, a static text that paints itself with its
// own font, text colour and background colour.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/ui/controls.h"
#include "platform/ui/cstring.h"
#include "platform/ui/tooltip.h"

class CExList : public CListCtrl {
public:
    CExList();
    ~CExList() override;

    // Report view (no label editing), extended styles exactly full-row
    // select and sub-item images. The argument is not used; returns 1.
    int PrepareControl(WORD unused);
    int GetColumnCount();
    // Deletes every row, then the columns from the last to the first.
    void DeleteAllData();

protected:
    // Refuses a column width below the minimum while a column border is dragged.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);

    int m_nMinColumnWidth = 60;  // pixels

    DECLARE_MESSAGE_MAP()
};

class CWBButton : public CButton {
public:
    CWBButton();
    ~CWBButton() override;

    // Shows `text` as the button's tip in the given colours. 0 (and nothing
    // made) for an empty text, else 1.
    int LoadTip(const char* text, COLORREF background, COLORREF textColor);
    // Relays every message to the tip while it is active.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The tip, for a window backend that shows it.
    const CToolTipCtrl& Tip() const { return m_tooltip; }

protected:
    CString m_strTip;
    CToolTipCtrl m_tooltip;
    BOOL m_bTipActive = FALSE;
};

class CWBStatic : public CStatic {
public:
    CWBStatic();
    ~CWBStatic() override;

    using CWnd::SetFont;
    // The control's font from these values (escapement, orientation and the
    // other byte fields 0); the width comes before the height. The control
    // keeps the font until the next SetFont or its end.
    void SetFont(int width, int height, int weight, unsigned char italic, unsigned char underline, const char* face);
    // SetFont(width, height, 700, no italic, no underline, face), then the text colour.
    void SetTextFont(CString& face, COLORREF textColor, int width, int height);
    void SetBackColor(COLORREF color) { m_crBack = color; }
    void SetFontColor(COLORREF color) { m_crText = color; }
    COLORREF GetBackColor() { return m_crBack; }
    COLORREF GetFontColor() { return m_crText; }
    // Store the text (and colours) and repaint without erasing.
    void SetText(const char* text);
    void SetText(const char* text, COLORREF background, COLORREF textColor);
    CString GetText() { return m_strText; }

protected:
    afx_msg void OnPaint();

    CFont* m_pOldFont = nullptr;  // what the control's font replaced while painting
    CFont m_font;                 // none until SetFont: then the context's font is used
    COLORREF m_crBack;
    COLORREF m_crText = 0x000000;  // black until a colour is set
    CString m_strText;

    DECLARE_MESSAGE_MAP()
};
