/*
 * Paints a progress bar as thin colour bands with a line of text on top. Changes of position, step
 * or text are stored in the object and mark the window for repainting; the drawing itself happens
 * in OnPaint. That turns the stored position into a fill length in pixels, has DrawGradient paint
 * bar and background off screen, and writes the text last.
 */
#include "widgets/gradient_progress_ctrl.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "widgets/ex_mem_dc.h"

BEGIN_MESSAGE_MAP(CGradientProgressCtrl, CProgressCtrl)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CGradientProgressCtrl::CGradientProgressCtrl() : m_crBk(GetSysColor(COLOR_BTNFACE)) {}

CGradientProgressCtrl::~CGradientProgressCtrl() = default;

namespace {
// The system control's range is two 16-bit halves.
int Low16(int value) { return value & 0xFFFF; }
}  // namespace

void CGradientProgressCtrl::SetRange(int nLower, int nUpper) {
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_nPos = nLower;
    // The mask keeps the low 16 bits: 70000 reaches the base control as 4464, -1 as 65535.
    // Painting uses the unmasked members, so the bar's length does not depend on this.
    CProgressCtrl::SetRange32(Low16(nLower), Low16(nUpper));
}

void CGradientProgressCtrl::SetRange32(int nLower, int nUpper) {
    m_nLower = nLower;
    m_nUpper = nUpper;
    CProgressCtrl::SetRange32(Low16(nLower), Low16(nUpper));
}

int CGradientProgressCtrl::SetPos(int nPos, const char* text) {
    m_strText = text;
    m_nPos = nPos;
    int previous = CProgressCtrl::SetPos(nPos);
    // FALSE skips the background erase: OnPaint covers the whole client area, so erasing first
    // would only flicker.
    Invalidate(FALSE);
    return previous;
}

int CGradientProgressCtrl::SetStep(int nStep, const char* text) {
    m_strText = text;
    m_nStep = nStep;
    int previous = CProgressCtrl::SetStep(nStep);
    Invalidate(FALSE);
    return previous;
}

int CGradientProgressCtrl::StepIt(const char* text) {
    m_strText = text;
    // No wrap: past the ends of int the position stays at the end.
    long long next = static_cast<long long>(m_nPos) + m_nStep;
    m_nPos = static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX));
    int previous = CProgressCtrl::StepIt();
    Invalidate(FALSE);
    return previous;
}

int CGradientProgressCtrl::SetText(const char* text) {
    m_strText = text;
    Invalidate(FALSE);
    return 0;
}

CString CGradientProgressCtrl::ProgressText(const CString& text, int lower, int upper, int pos, BOOL showPercent) {
    if (!showPercent) return text;
    const float done = static_cast<float>((static_cast<double>(pos) - lower) * 100.0);
    // With bounds 0 and 200 and position 30, done is 3000 and percent 15. The bounds must differ;
    // OnPaint calls this only with lower < pos <= upper.
    const float percent = static_cast<float>(done / (static_cast<double>(upper) - lower));
    CString line;
    line.Format("%s %3.0f %%", text.GetString(), static_cast<double>(percent));
    return line;
}

void CGradientProgressCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // A position at the lower end or outside the range gets plain background and no text. The test
    // also rules out an empty range, so the division below has a positive divisor.
    if (m_nLower < m_nPos && m_nPos <= m_nUpper) {
        const int bVertical = (GetStyle() & PBS_VERTICAL) ? 1 : 0;
        const int length = bVertical ? rc.bottom : rc.right;
        const double part = (static_cast<double>(m_nPos) - m_nLower) / (static_cast<double>(m_nUpper) - m_nLower);
        const int nFill = static_cast<int>(static_cast<float>(part * length));
        // The off-screen picture is copied to dc when DrawGradient returns, so the text has to be
        // written afterwards or the copy would cover it.
        DrawGradient(&dc, rc, nFill, bVertical);

        CString text = ProgressText(m_strText, m_nLower, m_nUpper, m_nPos, m_bShowPercent);
        if (!text.IsEmpty()) {
            dc.SetTextColor(m_crText);
            dc.SetBkMode(TRANSPARENT);
            dc.DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    } else {
        CBrush background(m_crBk);
        dc.FillRect(&rc, &background);
    }
}

void CGradientProgressCtrl::DrawGradient(CPaintDC* dc, const RECT& rc, const int& nFill, const int& bVertical) {
    CExMemDC memDC(dc);
    CRect client;
    GetClientRect(&client);
    memDC.SetDrawRect(client);

    const int startR = GetRValue(m_crStart), startG = GetGValue(m_crStart), startB = GetBValue(m_crStart);
    const int dR = GetRValue(m_crEnd) - startR;
    const int dG = GetGValue(m_crEnd) - startG;
    const int dB = GetBValue(m_crEnd) - startB;
    // One band per step of the colour part that changes most: red to blue gives 255 bands.
    int n = std::max({std::abs(dR), std::abs(dG), std::abs(dB)});
    if (n == 0) {
        // Equal colours: bands of the start colour.
        n = std::max({startR, startG, startB});
        if (n == 0) n = 255;
    }
    const int length = bVertical ? rc.bottom : rc.right;
    const float band = static_cast<float>(length) / static_cast<float>(n);
    const float incR = static_cast<float>(dR) / static_cast<float>(n);
    const float incG = static_cast<float>(dG) / static_cast<float>(n);
    const float incB = static_cast<float>(dB) / static_cast<float>(n);

    for (int i = 0; i < n; ++i) {
        // Both edges are rounded by the same formula, so neighbouring bands meet without gaps. On
        // a bar shorter than n pixels some bands come out empty.
        const int nearEdge = static_cast<int>(static_cast<float>(i) * band);
        const int farEdge = static_cast<int>(static_cast<float>(i + 1) * band);
        const RECT bandRect = bVertical ? RECT{0, nearEdge, rc.right + 1, farEdge}
                                        : RECT{nearEdge, 0, farEdge, rc.bottom + 1};
        const COLORREF color =
            RGB(static_cast<int>(static_cast<float>(startR) + static_cast<float>(i) * incR) & 0xFF,
                static_cast<int>(static_cast<float>(startG) + static_cast<float>(i) * incG) & 0xFF,
                static_cast<int>(static_cast<float>(startB) + static_cast<float>(i) * incB) & 0xFF);
        CBrush brush(color);
        memDC.FillRect(&bandRect, &brush);
        // The band that passes the fill length is still painted whole, then the background
        // follows. With length 200, 255 bands and nFill 100, the loop ends at i = 128, whose band
        // covers pixel 100.
        if (farEdge > nFill) {
            const RECT rest = bVertical ? RECT{0, farEdge, rc.right + 1, rc.bottom}
                                        : RECT{farEdge, 0, rc.right + 1, rc.bottom};
            CBrush background(m_crBk);
            memDC.FillRect(&rest, &background);
            break;
        }
    }
}
