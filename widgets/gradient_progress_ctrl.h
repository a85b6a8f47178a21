// CGradientProgressCtrl: a progress bar that paints itself. The bar is a
// colour gradient from the start colour to the end colour laid over the
// whole length of the control, shown up to the current position; the rest is
// painted in the background colour. Over it the control writes its text
// followed by the percentage done ("%s %3.0f %%").
//
// The class keeps its own copy of range, position and step (painting uses
// only that copy) and passes the values on to the progress control it
// subclasses. Create or subclass it like any progress control; use it from
// the thread that owns the window.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/ui/controls.h"
#include "platform/ui/cstring.h"

class CGradientProgressCtrl : public CProgressCtrl {
public:
    CGradientProgressCtrl();
    ~CGradientProgressCtrl() override;

    // Sets the range and moves the position to its lower end. The progress
    // control underneath gets the two bounds' low 16 bits. No redraw.
    void SetRange(int nLower, int nUpper);
    // The same without moving the position.
    void SetRange32(int nLower, int nUpper);
    // Each of these takes the text (null: none) and redraws; they return the
    // progress control's previous position (step).
    int SetPos(int nPos, const char* text);
    int SetStep(int nStep, const char* text);
    int StepIt(const char* text);  // adds the step without wrapping or limit
    int SetText(const char* text);  // 0

    void SetStartColor(COLORREF color) { m_crStart = color; }
    void SetEndColor(COLORREF color) { m_crEnd = color; }
    void SetBkColor(COLORREF color) { m_crBk = color; }
    void SetTextColor(COLORREF color) { m_crText = color; }
    COLORREF GetStartColor() { return m_crStart; }
    COLORREF GetEndColor() { return m_crEnd; }
    COLORREF GetBkColor() { return m_crBk; }
    COLORREF GetTextColor() { return m_crText; }
    void ShowPercent(BOOL show) { m_bShowPercent = show; }

    // The line the control writes for its text and position ("%s %3.0f %%"
    // with the percentage done when showPercent is set, else the text alone).
    static CString ProgressText(const CString& text, int lower, int upper, int pos, BOOL showPercent);

protected:
    afx_msg void OnPaint();
    void DrawGradient(CPaintDC* dc, const RECT& rc, const int& nFill, const int& bVertical);

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    int m_nPos = 0;
    COLORREF m_crStart = 0x0000FF;  // red
    COLORREF m_crEnd = 0xFF0000;    // blue
    COLORREF m_crBk;
    COLORREF m_crText = 0xFFFFFF;   // white
    BOOL m_bShowPercent = TRUE;
    CString m_strText;

    DECLARE_MESSAGE_MAP()
};
