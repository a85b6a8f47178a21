/*
 * Builds dialogs from registered templates, runs them modally or modelessly, and moves values
 * between controls and program variables. Create and DoModal both go through createFromTemplate,
 * which makes the window and its controls and then calls OnInitDialog, whose default fills the
 * controls with UpdateData(FALSE). OnOK runs the same DoDataExchange in the reading direction and
 * ends the dialog if that succeeds. The DDX and DDV functions share one CDataExchange: its flag
 * gives the direction and its last control id says where a failure belongs. A failure travels as
 * an exception that UpdateData turns into FALSE, so these calls belong inside DoDataExchange.
 */
#include "platform/ui/dialog.h"

#include <cerrno>
#include <cmath>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/dialog_template.h"
#include "platform/ui/user_dialogs.h"

using platform::Change;
using platform::ControlKind;
using platform::ModelLock;
using platform::ModelMutex;
using platform::NotifyChange;
using platform::WindowState;

// Enter, Esc and the close box are turned into WM_COMMAND messages too, so they arrive through
// this map and respect overrides of OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), templateId_(templateId) {}

// Stores the pointer, not a copy: the string must stay valid until DoModal parses it. templateId_
// stays 0, which is what makes DoModal turn to the name.
CDialog::CDialog(LPCTSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return createFromTemplate(templateId, parent, false); }

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent) {
    // Templates are found by number; a name is the number written out.
    if (!templateName || !*templateName) return FALSE;
    char* end = nullptr;
    unsigned long id = std::strtoul(templateName, &end, 10);
    // The whole string must be digits strtoul can use: "120" gives 120, while "120a" stops at the
    // "a" and is refused.
    if (!end || *end) return FALSE;
    return createFromTemplate(static_cast<UINT>(id), parent, false);
}

BOOL CDialog::createFromTemplate(UINT templateId, CWnd* parent, bool modal) {
    // One object holds one window at a time. A second Create gets FALSE, and DoModal on an
    // existing window returns -1.
    if (m_hWnd) return FALSE;
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateId);
    if (!t) return FALSE;
    // Only a WS_CHILD template is nested under the parent's window state. Other dialogs just
    // remember the parent in m_pParentWnd.
    const bool child = (t->style & WS_CHILD) != 0;
    WindowState* parentState = child && parent ? parent->m_hWnd : nullptr;
    WindowState* s = platform::CreateWindowState(ControlKind::Dialog, static_cast<int>(templateId), parentState,
                                                 [&](WindowState& w) {
                                                     w.templateId = templateId;
                                                     w.text = t->caption ? t->caption : "";
                                                     // WS_VISIBLE is taken out here because showing is
                                                     // decided separately: modal dialogs through
                                                     // w.visible, modeless ones after OnInitDialog from
                                                     // the template's own style.
                                                     w.style = t->style & ~WS_VISIBLE;
                                                     w.enabled = !(t->style & WS_DISABLED);
                                                     // The template holds a position and a size, the
                                                     // rectangle two corners: x 10, y 20, cx 100, cy 50
                                                     // becomes (10, 20, 110, 70). The dialog units are
                                                     // kept beside the pixel rectangle computed from
                                                     // them.
                                                     w.dluRect = CRect(t->x, t->y, t->x + t->cx, t->y + t->cy);
                                                     w.rect = platform::DialogUnitsToPixels(w.dluRect);
                                                     if (t->fontFace) w.font.face = t->fontFace;
                                                     // The font size is held in tenths of a point, so 8
                                                     // points become 80.
                                                     w.font.pointsTimes10 = t->fontPoints * 10;
                                                     w.permanent = this;
                                                     w.ownedByPermanent = true;
                                                     // A modal dialog is shown as it starts, unless
                                                     // its OnInitDialog hides it again.
                                                     w.visible = modal;
                                                 });
    for (const platform::ControlTemplate& c : t->controls) {
        platform::CreateWindowState(c.kind, c.id, s, [&](WindowState& w) {
            w.text = c.caption ? c.caption : "";
            w.style = c.style;
            w.visible = (c.style & WS_VISIBLE) != 0;
            w.enabled = !(c.style & WS_DISABLED);
            w.dluRect = CRect(c.x, c.y, c.x + c.cx, c.y + c.cy);
            w.rect = platform::DialogUnitsToPixels(w.dluRect);
        });
    }
    // The handle must be set before OnInitDialog, whose UpdateData looks up controls through this
    // object.
    m_hWnd = s;
    templateId_ = templateId;
    if (parent) m_pParentWnd = parent;
    // Reset before OnInitDialog, not after: the handler may call EndDialog, and a later reset
    // would lose its result.
    modalEnded_ = false;
    modalResult_ = -1;
    // A FALSE return means the handler has placed the focus itself, so the search below is
    // skipped.
    if (OnInitDialog()) {
        // The first control that takes input gets the focus.
        ModelLock lock(ModelMutex());
        // Tested again because OnInitDialog may have destroyed the window.
        if (m_hWnd) {
            for (auto& c : m_hWnd->children) {
                if (c->enabled && c->kind != ControlKind::Static && c->kind != ControlKind::GroupBox) {
                    platform::SetFocusWindow(c.get());
                    break;
                }
            }
        }
    }
    // A modeless dialog appears only now, with its controls already filled.
    if (m_hWnd && !modal && (t->style & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return m_hWnd != nullptr;
}

INT_PTR CDialog::DoModal() {
    UINT id = templateId_;
    if (!id && m_lpszTemplateName) id = static_cast<UINT>(std::strtoul(m_lpszTemplateName, nullptr, 10));
    if (!createFromTemplate(id, m_pParentWnd, true)) return -1;
    modalRunning_ = true;
    // The loop is skipped when OnInitDialog has already called EndDialog. It also ends if the
    // window goes away without EndDialog; the result is then still -1, the same as for a failed
    // creation.
    if (!modalEnded_ && m_hWnd) platform::RunModalLoop(m_hWnd, [this] { return modalEnded_ || m_hWnd == nullptr; });
    modalRunning_ = false;
    // Copied before DestroyWindow so that handlers running during destruction cannot change what
    // is returned.
    int result = modalResult_;
    if (m_hWnd) DestroyWindow();
    return result;
}

// Records the result but destroys nothing; DoModal does that after its loop. Outside the loop,
// which includes a call from OnInitDialog, the window is just hidden, so a modeless dialog still
// exists afterwards.
void CDialog::EndDialog(int result) {
    modalResult_ = result;
    modalEnded_ = true;
    if (!modalRunning_) {
        if (m_hWnd) ShowWindow(SW_HIDE);
        return;
    }
    // Wake the modal loop.
    if (m_hWnd) PostMessage(WM_NULL);
}

// An override that wants the members shown must call this or UpdateData(FALSE) itself. TRUE leaves
// the choice of focus to createFromTemplate.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A refused value keeps the dialog open, so the user can correct it.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

// Reads nothing back from the controls, so edits not yet exchanged are dropped.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    // Each pass gets a fresh exchange object, so the last control id starts at 0.
    CDataExchange dx(this, saveAndValidate);
    try {
        // Only the exchange's own failure is caught; other exceptions from an override pass
        // through to the caller.
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control) control->SetFocus();
}

// Converts in place, with the same conversion that placed the controls at creation.
void CDialog::MapDialogRect(LPRECT rect) const { *rect = platform::DialogUnitsToPixels(CRect(rect)); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The base class does not see WM_CLOSE, so an override of OnCancel decides whether the dialog
    // closes.
    if (message == WM_CLOSE) {
        // The close box of a dialog means Cancel.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Turns Enter and Esc into commands; TRUE means the key is used up. With an enabled default button
// of id 1005, Enter sends 1005; with a disabled one it sends nothing but is still consumed; with
// no default button it sends IDOK.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN || !m_hWnd) return FALSE;
    UINT command = 0;
    // Set inside the locked block and acted on after it, so the command handlers run without the
    // lock taken here.
    bool swallowed = false;
    {
        ModelLock lock(ModelMutex());
        // Enter and Esc belong to the innermost dialog that holds the focus:
        // in a page (a child dialog) they are the page's OK and Cancel, not
        // the dialog around it.
        const WindowState* owner = msg->hwnd;
        while (owner && owner->kind != ControlKind::Dialog) owner = owner->parent;
        // A key typed in a page returns FALSE here for the surrounding dialog, leaving it to the
        // page.
        if (!owner || owner != m_hWnd) return FALSE;
        if (msg->wParam == VK_ESCAPE) {
            command = IDCANCEL;
        } else if (msg->wParam == VK_RETURN) {
            command = IDOK;
            for (auto& c : m_hWnd->children) {
                if (c->kind == ControlKind::PushButton && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                    // A disabled default button takes Enter as it takes a
                    // click: not at all (it is disabled while its run goes on).
                    command = c->enabled ? static_cast<UINT>(c->id) : 0;
                    swallowed = !c->enabled;
                    break;
                }
            }
        }
    }
    if (swallowed) return TRUE;
    if (!command) return FALSE;
    SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    return TRUE;
}

// ---- data exchange ----

HWND CDataExchange::PrepareCtrl(int id) {
    // Recorded before the lookup, since Fail and the DDV functions receive no id of their own and
    // rely on this one.
    m_idLastControl = id;
    HWND h = nullptr;
    if (m_pDlgWnd) m_pDlgWnd->GetDlgItem(id, &h);
    return h;
}

void CDataExchange::Fail() {
    // An id of 0 means no control has been prepared yet, so there is nothing to focus.
    if (m_pDlgWnd && m_idLastControl) {
        if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) c->SetFocus();
    }
    throw DataExchangeFailure();
}

namespace {

std::string controlText(HWND h) {
    // The text is copied under the lock, so callers can parse it after the lock is released.
    ModelLock lock(ModelMutex());
    return h ? h->text : std::string();
}

void setControlText(HWND h, const std::string& text) {
    if (CWnd* c = CWnd::FromHandle(h)) c->SetWindowText(text.c_str());
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    // " 42 " gives "42"; for all blanks b meets e and the result is empty.
    return s.substr(b, e - b);
}

[[noreturn]] void failWith(CDataExchange* dx, const char* message) {
    // The message comes first, so the focus is set on the failing control after the user has
    // dismissed it.
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    dx->Fail();
}

bool parseLong(const std::string& text, long long& value) {
    std::string t = trimmed(text);
    // strtoll would read an empty string as 0 without an error, so it is refused beforehand.
    if (t.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise refuse
    // a good number.
    errno = 0;
    value = std::strtoll(t.c_str(), &end, 10);
    return end && *end == '\0' && errno == 0;
}

bool parseDouble(const std::string& text, double& value) {
    std::string t = trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(t.c_str(), &end);
    // "nan" and "inf" are words to strtod, not numbers a person types.
    return end && *end == '\0' && errno != ERANGE && std::isfinite(value);
}

// The format must match T, because snprintf cannot check it. The limits are wider than T, so the
// range is tested before the cast: "-1" for a UINT is refused instead of wrapping to 4294967295.
template <class T>
void exchangeInteger(CDataExchange* dx, int id, T& value, long long lo, long long hi, const char* format) {
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!parseLong(controlText(h), v) || v < lo || v > hi) failWith(dx, "Please enter an integer.");
        value = static_cast<T>(v);
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, format, value);
        setControlText(h, buf);
    }
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) value = controlText(h);
    else setControlText(h, value.str());
}

void DDX_Text(CDataExchange* dx, int id, LPTSTR value, int maxLength) {
    HWND h = dx->PrepareEditCtrl(id);
    if (!h || !value || maxLength <= 0) return;
    if (dx->m_bSaveAndValidate) {
        std::string t = controlText(h);
        // Longer text is cut without a message: with maxLength 8, "abcdefghij" stores "abcdefg"
        // and the closing zero.
        size_t n = std::min(t.size(), static_cast<size_t>(maxLength - 1));
        std::memcpy(value, t.data(), n);
        value[n] = '\0';
    } else {
        // strnlen keeps the read inside the buffer even if it has no closing zero.
        setControlText(h, std::string(value, strnlen(value, static_cast<size_t>(maxLength))));
    }
}

void DDX_Text(CDataExchange* dx, int id, int& value) { exchangeInteger(dx, id, value, INT_MIN, INT_MAX, "%d"); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { exchangeInteger(dx, id, value, 0, UINT_MAX, "%u"); }
void DDX_Text(CDataExchange* dx, int id, long& value) { exchangeInteger(dx, id, value, LONG_MIN, LONG_MAX, "%ld"); }

void DDX_Text(CDataExchange* dx, int id, double& value) {
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        if (!parseDouble(controlText(h), v)) failWith(dx, "Please enter a number.");
        value = v;
    } else {
        char buf[64];
        // Fifteen digits show 0.1 as "0.1"; seventeen would show 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.15g", value);
        setControlText(h, buf);
    }
}

void DDX_Text(CDataExchange* dx, int id, float& value) {
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        // A number beyond a float would be an infinity once stored.
        if (!parseDouble(controlText(h), v) || std::fabs(v) > FLT_MAX) failWith(dx, "Please enter a number.");
        value = static_cast<float>(v);
    } else {
        char buf[64];
        // A float 0.1 widens to about 0.10000000149; six digits hide that tail.
        std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(value));
        setControlText(h, buf);
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    CWnd* c = CWnd::FromHandle(h);
    // The states are 0, 1 and 2 (undetermined). When writing, a value outside that range, such as
    // 5, clears the box.
    if (dx->m_bSaveAndValidate) value = static_cast<int>(c->SendMessage(BM_GETCHECK));
    else c->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value < 0 || value > 2 ? 0 : value));
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = dx->PrepareCtrl(id);
    if (!first) return;
    ModelLock lock(ModelMutex());
    std::vector<WindowState*> group;
    bool inGroup = false;
    // The group runs from the given button up to the next control that is not a radio button or
    // has WS_GROUP. For A, B, C and then D with WS_GROUP, checking C yields 2. A label placed
    // between the buttons would cut the group short.
    for (auto& c : first->parent->children) {
        if (c.get() == first) inGroup = true;
        else if (inGroup && (c->kind != ControlKind::RadioButton || (c->style & WS_GROUP))) break;
        if (inGroup) group.push_back(c.get());
    }
    if (dx->m_bSaveAndValidate) {
        // Stays -1 when no button is checked; if several are, the last one counts.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->check == BST_CHECKED) value = static_cast<int>(i);
    } else {
        for (size_t i = 0; i < group.size(); ++i) {
            // A value outside the group, such as -1, matches no index and so unchecks them all.
            // Buttons already in the wanted state send no notification.
            int want = static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED;
            if (group[i]->check != want) {
                group[i]->check = want;
                NotifyChange(group[i], Change::Check);
            }
        }
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value) {
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    // The cast is unchecked, so the id must name a combo box.
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(h));
    if (dx->m_bSaveAndValidate) value = combo->GetCurSel();
    else combo->SetCurSel(value);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(h));
    if (dx->m_bSaveAndValidate) {
        combo->GetWindowText(value);
    } else if ((combo->GetStyle() & 0x3) == CBS_DROPDOWNLIST) {
        combo->SelectString(-1, value);
    } else {
        int row = combo->FindStringExact(-1, value);
        if (row != CB_ERR) combo->SetCurSel(row);
        // The text is set after the row, so the edit shows the value whether or not a row matched.
        combo->SetWindowText(value);
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Binds on the first pass, in either direction; later passes return here without updating
    // m_idLastControl. Keep this call out from between a DDX call and its DDV check.
    if (control.m_hWnd) return;
    HWND h = dx->PrepareCtrl(id);
    if (h) control.Attach(h);
}

// Call it right after the DDX_Text for the same value, because a failure focuses the last prepared
// control. Both bounds are allowed. The member already holds the refused value by then: with 1 to
// 10, an entered 11 stays stored.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
    char buf[128];
    std::snprintf(buf, sizeof buf, "Please enter an integer between %d and %d.", minValue, maxValue);
    failWith(dx, buf);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
    char buf[128];
    std::snprintf(buf, sizeof buf, "Please enter an integer between %u and %u.", minValue, maxValue);
    failWith(dx, buf);
}

void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minValue, double maxValue) {
    // Written as an in-range test so that a NaN, which fails both comparisons, is refused.
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
    char buf[160];
    std::snprintf(buf, sizeof buf, "Please enter a number between %.15g and %.15g.", minValue, maxValue);
    failWith(dx, buf);
}

// Checks the length when saving; when filling, it sets the limit on the control itself. Both use
// the last prepared control, so it must directly follow that control's DDX_Text.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (dx->m_bSaveAndValidate) {
        if (value.GetLength() <= maxChars) return;
        char buf[96];
        std::snprintf(buf, sizeof buf, "Enter no more than %d characters.", maxChars);
        failWith(dx, buf);
    }
    if (HWND h = dx->PrepareCtrl(dx->m_idLastControl)) {
        ModelLock lock(ModelMutex());
        h->textLimit = maxChars;
    }
}
