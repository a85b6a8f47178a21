/*
 * Adjusts three standard controls by stepping into their message handling. The list filters header
 * notifications and swallows typed characters, the button passes messages to its tooltip before
 * handling them, and the static text replaces the standard painting. The setters of the static
 * text only store values, and OnPaint uses them at the next repaint, which SetText requests.
 */
#include "widgets/ex_controls.h"

#include <cstring>

// ---- CExList ----

BEGIN_MESSAGE_MAP(CExList, CListCtrl)
    {WM_CHAR, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) {
         GW_THIS(t)->OnChar(static_cast<UINT>(a.wParam), LOWORD(static_cast<std::uintptr_t>(a.lParam)),
                            HIWORD(static_cast<std::uintptr_t>(a.lParam)));
     }},
END_MESSAGE_MAP()

CExList::CExList() = default;
CExList::~CExList() = default;

int CExList::PrepareControl(WORD unused) {
    (void)unused;
    ModifyStyle(LVS_TYPEMASK | LVS_EDITLABELS, LVS_REPORT);
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    return 1;
}

int CExList::GetColumnCount() {
    CHeaderCtrl* header = GetHeaderCtrl();
    return header ? header->GetItemCount() : 0;
}

void CExList::DeleteAllData() {
    if (GetItemCount() > 0) DeleteAllItems();
    // Going from the last column down keeps the remaining indexes valid.
    for (int column = GetColumnCount() - 1; column >= 0; --column) DeleteColumn(column);
}

BOOL CExList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The code is tested before pitem is read, because other notifications carry a different
    // structure. The mask is tested before cxy, which holds a width only when HDI_WIDTH is set. A
    // result of 1 tells the header to reject the change: 59 is refused, 60 passes.
    auto* header = reinterpret_cast<NMHEADER*>(lParam);
    if (header && (header->hdr.code == HDN_ITEMCHANGINGA || header->hdr.code == HDN_ITEMCHANGINGW) &&
        header->pitem && (header->pitem->mask & HDI_WIDTH) && header->pitem->cxy < m_nMinColumnWidth) {
        if (result) *result = 1;
        return TRUE;
    }
    return CListCtrl::OnNotify(wParam, lParam, result);
}

void CExList::OnChar(UINT character, UINT repeat, UINT flags) {
    // Typed characters neither move the selection nor the focus item.
    (void)character;
    (void)repeat;
    (void)flags;
}

// ---- CWBButton ----

CWBButton::CWBButton() = default;
CWBButton::~CWBButton() = default;

int CWBButton::LoadTip(const char* text, COLORREF background, COLORREF textColor) {
    m_strTip = text;
    if (m_strTip.IsEmpty()) return 0;
    // The tooltip window must exist before colours and the tool are set. The flag comes last, so
    // PreTranslateMessage relays nothing to an unfinished tip.
    m_tooltip.Create(this, 0);
    m_tooltip.SetTipBkColor(background);
    m_tooltip.SetTipTextColor(textColor);
    m_tooltip.AddTool(this, m_strTip);
    m_tooltip.Activate(TRUE);
    m_bTipActive = TRUE;
    return 1;
}

BOOL CWBButton::PreTranslateMessage(MSG* msg) {
    if (m_bTipActive) m_tooltip.RelayEvent(msg);
    return CButton::PreTranslateMessage(msg);
}

// ---- CWBStatic ----

BEGIN_MESSAGE_MAP(CWBStatic, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CWBStatic::CWBStatic() : m_crBack(GetSysColor(COLOR_BTNFACE)) {}
CWBStatic::~CWBStatic() = default;

void CWBStatic::SetFont(int width, int height, int weight, unsigned char italic, unsigned char underline,
                        const char* face) {
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfWidth = width;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    // The copy stops one short of the field, so the zeroed last byte stays as terminator and a
    // longer name is cut.
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
}

void CWBStatic::SetTextFont(CString& face, COLORREF textColor, int width, int height) {
    SetFont(width, height, FW_BOLD, 0, 0, face);
    SetFontColor(textColor);
}

void CWBStatic::SetText(const char* text) {
    m_strText = text;
    // No erase is needed, because OnPaint fills the whole client area.
    Invalidate(FALSE);
}

void CWBStatic::SetText(const char* text, COLORREF background, COLORREF textColor) {
    m_strText = text;
    m_crBack = background;
    m_crText = textColor;
    Invalidate(FALSE);
}

void CWBStatic::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const bool ownFont = m_font.GetSafeHandle() != nullptr;
    if (ownFont) m_pOldFont = dc.SelectObject(&m_font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(m_crBack);
    dc.SetTextColor(m_crText);
    CBrush background(m_crBack);
    dc.FillRect(&client, &background);
    dc.DrawText(m_strText, &client, DT_CENTER | DT_VCENTER);
    // The previous font goes back before the context ends, so m_font is not left selected when
    // SetFont later deletes it.
    if (ownFont && m_pOldFont) dc.SelectObject(m_pOldFont);
    m_pOldFont = nullptr;
    dc.SetBkMode(oldMode);
}
