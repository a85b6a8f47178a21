/*
 * Carries out window operations as reads and writes of a shared WindowState, which m_hWnd points
 * to, under ModelMutex. Changes are announced with NotifyChange, in many setters only when the
 * value really differs. Messages take another path: SendMessage finds the window's object with
 * FromHandle, WindowProc searches the message maps from the derived class to the base, and
 * DefWindowProc answers what no row takes. Methods call one another with the lock held, as
 * CenterWindow calls MoveWindow, so the holding thread must be able to take it again.
 */
#include "platform/ui/cwnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/input.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/user_dialogs.h"

using platform::ModelLock;
using platform::ModelMutex;
using platform::NotifyChange;
using platform::Change;
using platform::WindowState;

// ---- message maps ----

const platform::MessageMap* CCmdTarget::GetThisMessageMap() {
    // The root map holds only the closing row, whose null handler stops the row loop in
    // findHandler. The null base in kMap then stops the walk over the classes.
    static const platform::MessageMapEntry kEntries[] = {{0, 0, 0, 0, nullptr}};
    static const platform::MessageMap kMap = {nullptr, kEntries};
    return &kMap;
}

// The virtual GetMessageMap picks the map of the object's real class, while the static
// GetThisMessageMap names one fixed class and so can serve as a base link.
const platform::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

const CWnd CWnd::wndTop;
// These placement objects have no window and count by address alone: SetWindowPos compares
// insertAfter with &wndTopMost and &wndNoTopMost.
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {

// Messages the model answers itself, on any thread.
bool isModelMessage(UINT message) {
    // A message listed here skips the map handlers and is answered on the caller's thread, so it
    // needs a case in CWnd::DefWindowProc that gets by with the model lock.
    switch (message) {
        case BM_GETCHECK:
        case BM_SETCHECK:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return true;
        default:
            return false;
    }
}

UINT ownerTemplateId(const WindowState* w) {
    // The search starts at w itself, so a dialog gives its own template id and a control that of
    // the nearest dialog above it. 0 means no dialog was found.
    for (const WindowState* p = w; p; p = p->parent)
        if (p->kind == platform::ControlKind::Dialog) return p->templateId;
    return 0;
}

}  // namespace

// ---- CMenu ----

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text) {
    ModelLock lock(ModelMutex());
    // The menu keeps a bare handle that can outlive its window, so the window is checked before
    // each use, with the lock already held so that it cannot go in between.
    if (!platform::IsLiveWindow(owner_)) return FALSE;
    owner_->systemMenu.push_back(platform::MenuItem{flags, id, text ? text : ""});
    NotifyChange(owner_, Change::Menu);
    return TRUE;
}

int CMenu::GetMenuItemCount() const {
    ModelLock lock(ModelMutex());
    if (!platform::IsLiveWindow(owner_)) return -1;
    return static_cast<int>(owner_->systemMenu.size());
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    ModelLock lock(ModelMutex());
    // The -1 arrives as the largest UINT, which callers must test for before reading the result as
    // a state.
    if (!platform::IsLiveWindow(owner_)) return static_cast<UINT>(-1);
    std::vector<UINT>& grayed = owner_->grayedSystemCommands;
    const auto at = std::find(grayed.begin(), grayed.end(), id);
    // A command is gray exactly when its id is in the list. Graying SC_CLOSE twice returns
    // MF_ENABLED and then MF_GRAYED, and only the first call notifies. MF_DISABLED is stored the
    // same way, so it is reported back as MF_GRAYED.
    const UINT previous = at == grayed.end() ? MF_ENABLED : MF_GRAYED;
    const bool gray = (enable & (MF_GRAYED | MF_DISABLED)) != 0;
    if (gray && at == grayed.end()) grayed.push_back(id);
    // The order of the test matters: push_back above may have made the iterator invalid, and !gray
    // keeps it from being looked at in that case.
    if (!gray && at != grayed.end()) grayed.erase(at);
    if (gray != (previous == MF_GRAYED)) NotifyChange(owner_, Change::Menu);
    return previous;
}

// ---- CWnd ----

CWnd::CWnd() = default;

// What happens depends on the binding. A window owned by this object is destroyed with it, an
// attached one is only unbound and lives on, and a temporary wrapper, which is not the permanent
// object, leaves the window alone.
CWnd::~CWnd() {
    HWND h = m_hWnd;
    if (!h) return;
    bool destroy = false;
    {
        ModelLock lock(ModelMutex());
        // The window may have gone before this object, so its liveness has to be tested before h
        // is dereferenced.
        if (platform::IsLiveWindow(h) && h->permanent == this) {
            if (h->ownedByPermanent) destroy = true;
            else h->permanent = nullptr;
        }
    }
    // The object that made the window takes it along, without messages: the
    // object's handlers are already gone.
    if (destroy) platform::DestroyWindowState(h, false);
    m_hWnd = nullptr;
}

// Gives the permanent object if one is bound, else the cached wrapper. The window holds the
// wrapper, so callers must not delete it or keep the pointer after the window has gone.
CWnd* CWnd::FromHandle(HWND window) {
    if (!window) return nullptr;
    ModelLock lock(ModelMutex());
    if (!platform::IsLiveWindow(window)) return nullptr;
    if (window->permanent) return window->permanent;
    // Made at the first lookup and reused later, so repeated calls give the same pointer while no
    // permanent object is bound.
    if (!window->temporary) {
        window->temporary = platform::MakeWrapperFor(window->kind);
        // Sets the handle directly because Attach would register the wrapper as the permanent
        // object.
        window->temporary->m_hWnd = window;
    }
    return window->temporary.get();
}

// An object holds one window at a time, so a second Attach fails until Detach. An object bound to
// the window earlier is displaced as its permanent object.
BOOL CWnd::Attach(HWND window) {
    if (m_hWnd || !window) return FALSE;
    ModelLock lock(ModelMutex());
    if (!platform::IsLiveWindow(window)) return FALSE;
    window->permanent = this;
    // Marks the window as not made by this object, so the destructor unbinds it and does not
    // destroy it.
    window->ownedByPermanent = false;
    m_hWnd = window;
    return TRUE;
}

HWND CWnd::Detach() {
    ModelLock lock(ModelMutex());
    HWND h = m_hWnd;
    // Clears the link only if it still names this object, as another Attach may have replaced it.
    // Later lookups then fall back to a temporary wrapper.
    if (h && platform::IsLiveWindow(h) && h->permanent == this) h->permanent = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent) return FALSE;
    HWND h = nullptr;
    parent->GetDlgItem(static_cast<int>(id), &h);
    return h ? Attach(h) : FALSE;
}

int CWnd::GetDlgCtrlID() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? m_hWnd->id : 0;
}

CWnd* CWnd::GetParent() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? FromHandle(m_hWnd->parent) : nullptr;
}

void CWnd::GetDlgItem(int id, HWND* window) const {
    ModelLock lock(ModelMutex());
    *window = nullptr;
    if (!m_hWnd) return;
    *window = m_hWnd->child(id);
    // A failed lookup is recorded with the dialog's template id as well as the control id, since
    // control ids repeat between dialogs. An object without a window returns earlier and records
    // nothing.
    if (!*window) platform::RecordMissingControlLookup(ownerTemplateId(m_hWnd), id);
}

// Passes a missing control on as null, which the dialog item helpers below test for, so they do
// nothing or return an empty or zero result.
CWnd* CWnd::GetDlgItem(int id) const {
    HWND h = nullptr;
    GetDlgItem(id, &h);
    return FromHandle(h);
}

void CWnd::SetWindowText(LPCTSTR text) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return;
    std::string t = text ? text : "";
    // Setting the same text again announces nothing. The comparison uses the copy, in which null
    // has already become empty text.
    if (m_hWnd->text == t) return;
    m_hWnd->text = std::move(t);
    NotifyChange(m_hWnd, Change::Text);
}

void CWnd::GetWindowText(CString& text) const {
    ModelLock lock(ModelMutex());
    text = m_hWnd ? m_hWnd->text : std::string();
}

CString CWnd::GetWindowTextString() const {
    CString s;
    GetWindowText(s);
    return s;
}

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const {
    if (!buffer || maxCount <= 0) return 0;
    ModelLock lock(ModelMutex());
    const std::string t = m_hWnd ? m_hWnd->text : std::string();
    // maxCount includes the terminating zero and counts bytes: "abcdef" with maxCount 4 stores
    // "abc" and returns 3.
    size_t n = std::min(t.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int CWnd::GetWindowTextLength() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? static_cast<int>(m_hWnd->text.size()) : 0;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text) {
    if (CWnd* c = GetDlgItem(id)) c->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    // Emptied first, so a missing control leaves no old text behind and the length returned is 0.
    text.Empty();
    if (CWnd* c = GetDlgItem(id)) c->GetWindowText(text);
    return text.GetLength();
}

int CWnd::GetDlgItemText(int id, LPTSTR buffer, int maxCount) const {
    if (CWnd* c = GetDlgItem(id)) return c->GetWindowText(buffer, maxCount);
    if (buffer && maxCount > 0) buffer[0] = '\0';
    return 0;
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    char buf[32];
    // The same bits print differently by sign: 0xFFFFFFFF gives "-1" when signed and "4294967295"
    // when not.
    if (isSigned) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else std::snprintf(buf, sizeof buf, "%u", value);
    SetDlgItemText(id, buf);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    CString t;
    GetDlgItemText(id, t);
    t.Trim();
    const char* s = t.GetString();
    char* end = nullptr;
    // The C library sets errno on overflow but does not reset it on success, so an earlier error
    // would make a good number look bad.
    errno = 0;
    // Reading into 64 bits lets the 32-bit limits be tested afterwards: "2147483648" fails as
    // signed but passes as unsigned.
    long long v = isSigned ? std::strtoll(s, &end, 10) : static_cast<long long>(std::strtoull(s, &end, 10));
    // The whole trimmed text must be a number, so "12a" fails because end stops at the "a". The
    // empty test must come first, as t[0] throws on empty text. The minus test is needed because
    // strtoull accepts "-1" and wraps it round.
    bool ok = !t.IsEmpty() && end && *end == '\0' && errno == 0 &&
              (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (t[0] != '-' && v <= static_cast<long long>(UINT32_MAX)));
    if (translated) *translated = ok;
    // Failure and a real zero both return 0; only translated tells them apart.
    return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) {
    // BM_SETCHECK is a model message, so this works on the calling thread and runs no click
    // handler.
    if (CWnd* c = GetDlgItem(id)) c->SendMessage(BM_SETCHECK, check, 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
    if (CWnd* c = GetDlgItem(id)) return static_cast<UINT>(c->SendMessage(BM_GETCHECK, 0, 0));
    return 0;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return;
    for (auto& c : m_hWnd->children) {
        // Only direct children in the inclusive id range are touched. With 1001 to 1003 and
        // checkId 1002, the other two are cleared; a checkId outside the range clears them all.
        if (c->id < firstId || c->id > lastId) continue;
        int want = c->id == checkId ? BST_CHECKED : BST_UNCHECKED;
        if (c->check != want) {
            c->check = want;
            NotifyChange(c.get(), Change::Check);
        }
    }
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return 0;
    // Takes the first checked child in the order of the list, not the lowest id.
    for (auto& c : m_hWnd->children)
        if (c->id >= firstId && c->id <= lastId && c->check == BST_CHECKED) return c->id;
    return 0;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return FALSE;
    BOOL wasDisabled = !m_hWnd->enabled;
    if (m_hWnd->enabled != static_cast<bool>(enable)) {
        m_hWnd->enabled = enable;
        NotifyChange(m_hWnd, Change::Enabled);
    }
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    ModelLock lock(ModelMutex());
    return m_hWnd && m_hWnd->enabled;
}

BOOL CWnd::ShowWindow(int command) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return FALSE;
    BOOL wasVisible = m_hWnd->visible;
    bool visible = command != SW_HIDE;
    // Hidden and minimized are separate states. SW_HIDE keeps the minimized flag, so a later
    // SW_SHOW brings the window back minimized, while SW_RESTORE clears it. Minimizing also makes
    // a hidden window visible, since anything but SW_HIDE does.
    bool minimized = m_hWnd->minimized;
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) minimized = true;
    if (command == SW_RESTORE || command == SW_SHOWNORMAL) minimized = false;
    if (m_hWnd->visible != visible || m_hWnd->minimized != minimized) {
        m_hWnd->visible = visible;
        m_hWnd->minimized = minimized;
        NotifyChange(m_hWnd, Change::Visible);
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    ModelLock lock(ModelMutex());
    for (const WindowState* w = m_hWnd; w; w = w->parent)
        if (!w->visible) return FALSE;
    // Reached when every window up to the top is visible, or at once when there is no window,
    // which must count as not visible.
    return m_hWnd != nullptr;
}

BOOL CWnd::IsIconic() const {
    ModelLock lock(ModelMutex());
    return m_hWnd && m_hWnd->minimized;
}

BOOL CWnd::IsWindow() const { return platform::IsLiveWindow(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    (void)repaint;
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return;
    // The model stores edges in the parent's coordinates, not a size: x 10 with width 100 gives
    // right 110.
    CRect r(x, y, x + width, y + height);
    if (r == m_hWnd->rect) return;
    m_hWnd->rect = r;
    NotifyChange(m_hWnd, Change::Rect);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return FALSE;
    CRect r = m_hWnd->rect;
    // The move comes before the size because right and bottom are counted from the new corner. A
    // window at 10,10 to 110,60 moved to 20,30 with cx 50 and cy 40 ends at 70,70.
    if (!(flags & SWP_NOMOVE)) r.MoveToXY(x, y);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    if (r != m_hWnd->rect) {
        m_hWnd->rect = r;
        NotifyChange(m_hWnd, Change::Rect);
    }
    // Of the placement values, only the topmost pair has an effect here, through a bit of the
    // extended style; no order among siblings is changed.
    if (!(flags & SWP_NOZORDER) && (insertAfter == &wndTopMost || insertAfter == &wndNoTopMost)) {
        DWORD ex = insertAfter == &wndTopMost ? (m_hWnd->exStyle | WS_EX_TOPMOST) : (m_hWnd->exStyle & ~WS_EX_TOPMOST);
        if (ex != m_hWnd->exStyle) {
            m_hWnd->exStyle = ex;
            NotifyChange(m_hWnd, Change::Style);
        }
    }
    // With both flags given, hiding runs first and the window ends up shown.
    if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOW);
    return TRUE;
}

void CWnd::GetWindowRect(LPRECT rect) const {
    if (!m_hWnd) {
        *rect = CRect();
        return;
    }
    *rect = platform::ScreenRect(m_hWnd);
}

void CWnd::GetClientRect(LPRECT rect) const {
    // The client area is the full window size moved to the origin; nothing is taken off for a
    // border or caption.
    ModelLock lock(ModelMutex());
    *rect = m_hWnd ? CRect(0, 0, m_hWnd->rect.Width(), m_hWnd->rect.Height()) : CRect();
}

void CWnd::ScreenToClient(LPPOINT point) const {
    if (!m_hWnd) return;
    // For a window whose corner is at 100,50 on the screen, the screen point 130,70 becomes 30,20.
    // ClientToScreen adds the same corner back.
    CRect me = platform::ScreenRect(m_hWnd);
    point->x -= me.left;
    point->y -= me.top;
}

void CWnd::ScreenToClient(LPRECT rect) const {
    if (!m_hWnd) return;
    CRect me = platform::ScreenRect(m_hWnd);
    static_cast<CRect*>(rect)->OffsetRect(-me.left, -me.top);
}

void CWnd::ClientToScreen(LPPOINT point) const {
    if (!m_hWnd) return;
    CRect me = platform::ScreenRect(m_hWnd);
    point->x += me.left;
    point->y += me.top;
}

void CWnd::ClientToScreen(LPRECT rect) const {
    if (!m_hWnd) return;
    CRect me = platform::ScreenRect(m_hWnd);
    static_cast<CRect*>(rect)->OffsetRect(me.left, me.top);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return;
    CRect over;
    // The given owner is preferred, then the parent. With neither, a fixed 1024 by 768 area stands
    // for the screen.
    WindowState* ref = alternateOwner && alternateOwner->m_hWnd ? alternateOwner->m_hWnd : m_hWnd->parent;
    if (ref) over = platform::ScreenRect(ref);
    else over = CRect(0, 0, 1024, 768);  // the screen, when there is nothing to centre over
    CRect mine = m_hWnd->rect;
    int left = over.left + (over.Width() - mine.Width()) / 2;
    int top = over.top + (over.Height() - mine.Height()) / 2;
    // The place was worked out in screen coordinates, but a child's rectangle is relative to its
    // parent. For a parent at 100,100 sized 400 by 300 and a 200 by 100 child, centring gives
    // 200,200 on the screen and 100,100 in the parent.
    if (m_hWnd->parent) {
        CRect p = platform::ScreenRect(m_hWnd->parent);
        left -= p.left;
        top -= p.top;
    }
    MoveWindow(left, top, mine.Width(), mine.Height(), FALSE);
}

void CWnd::UpdateWindow() {
    ModelLock lock(ModelMutex());
    // No model value changes; the notification alone asks for the redraw.
    if (m_hWnd) NotifyChange(m_hWnd, Change::Redraw);
}

void CWnd::Invalidate(BOOL erase) {
    CRect client;
    GetClientRect(&client);
    InvalidateRect(&client, erase);
}

DWORD CWnd::GetStyle() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? m_hWnd->style : 0;
}

DWORD CWnd::GetExStyle() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? m_hWnd->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    (void)flags;
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return FALSE;
    // Removal comes before adding, so a bit present in both masks ends up set.
    DWORD s = (m_hWnd->style & ~remove) | add;
    if (s == m_hWnd->style) return FALSE;
    m_hWnd->style = s;
    bool visible = (s & WS_VISIBLE) != 0;
    // The flags follow the style only for bits named in the call. ShowWindow and EnableWindow
    // change the flags without writing the style, so copying them every time would undo those
    // calls.
    if ((remove | add) & WS_VISIBLE) m_hWnd->visible = visible;
    if ((remove | add) & WS_DISABLED) m_hWnd->enabled = !(s & WS_DISABLED);
    NotifyChange(m_hWnd, Change::Style);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    (void)flags;
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return FALSE;
    DWORD s = (m_hWnd->exStyle & ~remove) | add;
    if (s == m_hWnd->exStyle) return FALSE;
    m_hWnd->exStyle = s;
    NotifyChange(m_hWnd, Change::Style);
    return TRUE;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    (void)redraw;
    if (!font) return;
    LOGFONTA lf{};
    // The font is read before the model is touched, so a font that cannot describe itself leaves
    // the window as it was. The window keeps no pointer to the CFont.
    if (!font->GetLogFont(&lf)) return;
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return;
    m_hWnd->font.face = lf.lfFaceName;
    m_hWnd->font.pointsTimes10 = font->PointsTimes10();
    m_hWnd->font.weight = lf.lfWeight;
    m_hWnd->font.italic = lf.lfItalic != 0;
    NotifyChange(m_hWnd, Change::Font);
}

namespace {
platform::WindowDcHooks& DcHooks() {
    // Being local to the function, the hooks are built at first use, so they can be set even while
    // other static objects are being initialized.
    static platform::WindowDcHooks hooks;
    return hooks;
}
}  // namespace

void platform::SetWindowDcHooks(const WindowDcHooks& hooks) { DcHooks() = hooks; }

// Without a drawing layer this gives null, so callers must test it. The flag asks for the client
// area here and for the whole window in GetWindowDC.
CDC* CWnd::GetDC() { return DcHooks().get ? DcHooks().get(m_hWnd, false) : nullptr; }
CDC* CWnd::GetWindowDC() { return DcHooks().get ? DcHooks().get(m_hWnd, true) : nullptr; }
int CWnd::ReleaseDC(CDC* dc) { return DcHooks().release && dc ? DcHooks().release(m_hWnd, dc) : 0; }

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return nullptr;
    // A reference to the chosen slot lets the old icon be read and the new one stored in the same
    // place. The other size is not touched.
    HICON& slot = bigIcon ? m_hWnd->bigIcon : m_hWnd->smallIcon;
    HICON old = slot;
    slot = icon;
    NotifyChange(m_hWnd, Change::Icon);
    return old;
}

CMenu* CWnd::GetSystemMenu(BOOL revert) {
    ModelLock lock(ModelMutex());
    // Null is a normal answer for a window without WS_SYSMENU, and also after a revert, so callers
    // must test before appending.
    if (!m_hWnd || !(m_hWnd->style & WS_SYSMENU)) return nullptr;
    if (revert) {
        m_hWnd->systemMenu.clear();
        NotifyChange(m_hWnd, Change::Menu);
        return nullptr;
    }
    // The window owns a single menu object, so later calls return the same pointer and the caller
    // must not delete it.
    if (!m_hWnd->systemMenuObject) m_hWnd->systemMenuObject = std::make_unique<CMenu>(m_hWnd);
    return m_hWnd->systemMenuObject.get();
}

CWnd* CWnd::SetFocus() {
    // The old focus has to be read before SetFocusWindow replaces it.
    CWnd* old = FromHandle(platform::FocusWindow());
    if (m_hWnd) platform::SetFocusWindow(m_hWnd);
    return old;
}

CWnd* CWnd::GetFocus() { return FromHandle(platform::FocusWindow()); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT milliseconds, void* timerProc) {
    (void)timerProc;
    // The result is the caller's own id, or 0 without a window, so ids should start at 1. The
    // timerProc argument is not used.
    if (!m_hWnd) return 0;
    platform::SetWindowTimer(m_hWnd, id, milliseconds);
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) { return m_hWnd && platform::KillWindowTimer(m_hWnd, id); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = m_hWnd;
    if (!h) return 0;
    if (!platform::IsUiThread() && !isModelMessage(message)) {
        // Handlers run on the user-interface thread: carry the call there.
        LRESULT result = 0;
        // The calling worker waits here, so it must not hold the model lock: FromHandle needs it
        // on the other thread and both would stop. The window is looked up there again because it
        // may have gone in the meantime, which leaves the result 0.
        platform::RunOnUiThread([&] {
            if (CWnd* target = FromHandle(h)) result = target->WindowProc(message, wParam, lParam);
        });
        return result;
    }
    // The object is looked up from the handle, so a message sent through a temporary wrapper still
    // reaches the handlers of the bound object.
    CWnd* target = FromHandle(h);
    if (!target) return 0;
    // The model's own messages are answered on the calling thread, under the
    // model lock, without passing the window's handlers.
    if (isModelMessage(message)) return target->CWnd::DefWindowProc(message, wParam, lParam);
    return target->WindowProc(message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* c = GetDlgItem(id);
    return c ? c->SendMessage(message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd && platform::PostMessageTo(m_hWnd, message, wParam, lParam);
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
    return platform::ShowMessageBox(m_hWnd, text ? text : "", caption ? caption : platform::ApplicationName(), type);
}

BOOL CWnd::DestroyWindow() {
    HWND h = m_hWnd;
    if (!h) return FALSE;
    if (!platform::IsUiThread()) {
        BOOL r = FALSE;
        // Calls the virtual method again on the user-interface thread, so an override runs there
        // too. This object must stay alive until the call returns.
        platform::RunOnUiThread([&] { r = DestroyWindow(); });
        return r;
    }
    platform::DestroyWindowState(h, true);
    // Runs after the window state has been destroyed, so an override must not expect a live
    // window.
    PostNcDestroy();
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
    (void)msg;
    return FALSE;
}

bool CWnd::findHandler(UINT message, UINT code, UINT id, platform::MessageArgs& args) {
    const bool byControl = message == WM_COMMAND || message == WM_NOTIFY;
    // Goes from the object's own class towards CCmdTarget, so a row in a derived class hides a
    // matching one in its base.
    for (const platform::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const platform::MessageMapEntry* e = map->entries; e->handler; ++e) {
            if (e->message != message) continue;
            // Only commands and notifications are matched by code and inclusive id range; for
            // other messages the row's code and ids are not looked at.
            if (byControl && (e->code != code || id < e->idFirst || id > e->idLast)) continue;
            // The first matching row ends the search, so a second row for the same event in the
            // map would not run.
            e->handler(this, args);
            return true;
        }
    }
    return false;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may send this window another message before it returns. Without saving and
    // restoring, a later Default() in the outer handler would repeat the inner message.
    MSG saved = current_;
    current_ = MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) result = DefWindowProc(message, wParam, lParam);
    } else if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    } else {
        platform::MessageArgs args{message, wParam, lParam, 0};
        if (findHandler(message, 0, 0, args)) result = args.result;
        else result = DefWindowProc(message, wParam, lParam);
    }
    current_ = saved;
    return result;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    platform::MessageArgs args{WM_COMMAND, wParam, lParam, 0};
    // The low word of wParam is the control id and the high word the notification code. FALSE
    // means no row took it, and WindowProc goes on to the default.
    return findHandler(WM_COMMAND, HIWORD(wParam), LOWORD(wParam), args);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    (void)wParam;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return FALSE;
    platform::MessageArgs args{WM_NOTIFY, wParam, lParam, 0};
    // For notifications the code and id come from the NMHDR that lParam points to, not from
    // wParam. The result is written only if a handler was found.
    if (!findHandler(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom), args)) return FALSE;
    *result = args.result;
    return TRUE;
}

// SC_MOVE: a top-level window is moved by the window system while the
// button is held; a child window follows the mouse inside its parent until
// the left button is released (Escape or the right button put it back).
void CWnd::MoveWithTheMouse() {
    if (!m_hWnd) return;
    bool child;
    CRect start;
    {
        // The lock covers only this reading. Held through the loop below, it would block other
        // threads for as long as the button is down.
        ModelLock lock(ModelMutex());
        child = m_hWnd->parent != nullptr;
        start = m_hWnd->rect;
    }
    if (!child) {
        platform::RequestWindowMove(m_hWnd);
        return;
    }
    // Another capture is already running, and taking it over would break that drag.
    if (::GetCapture()) return;
    const POINT from = platform::LastMessagePoint();  // where the press was
    SetCapture();
    for (;;) {
        MSG msg;
        if (!::GetMessage(&msg, nullptr, 0, 0)) break;
        // Code run by a dispatched message may have taken or released the capture, which ends the
        // move.
        if (::GetCapture() != m_hWnd) break;
        if (msg.message == WM_MOUSEMOVE) {
            // Where the mouse was when it moved, on the screen: the window's
            // own coordinates move with it.
            MoveWindow(start.left + msg.pt.x - from.x, start.top + msg.pt.y - from.y, start.Width(), start.Height());
            if (!(msg.wParam & MK_LBUTTON)) break;  // released where this window did not see it
        } else if (msg.message == WM_LBUTTONUP) {
            break;
        } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            // Puts back the rectangle saved before the loop. Each move is counted from that same
            // start: with left 40 and a press at x 300, a mouse at 325 gives 65, so errors do not
            // add up.
            MoveWindow(&start);
            break;
        } else if (msg.message != WM_NULL) {
            ::DispatchMessage(&msg);
        }
    }
    // Releases only what is still ours, so a capture taken by another window during the loop is
    // left alone.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// Repeats the message stored by WindowProc, so it has meaning only while a handler is running.
LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            if (m_hWnd) {
                // This scope ends before the command is carried out, because moving runs a message
                // loop and closing runs handlers, neither of which should hold the lock.
                ModelLock lock(ModelMutex());
                const std::vector<UINT>& grayed = m_hWnd->grayedSystemCommands;
                if (std::find(grayed.begin(), grayed.end(), static_cast<UINT>(wParam & 0xFFF0)) != grayed.end())
                    return 0;  // a grayed command is not carried out
            }
            // The low four bits are not part of the command: 0xF012 is treated as 0xF010. The gray
            // test above uses the same mask, so both see the same command.
            switch (wParam & 0xFFF0) {
                case SC_MOVE: MoveWithTheMouse(); break;
                // Sent as a message so that a WM_CLOSE handler can step in; calling DestroyWindow
                // directly would pass it by.
                case SC_CLOSE: SendMessage(WM_CLOSE); break;
                case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
                case SC_RESTORE: ShowWindow(SW_RESTORE); break;
                default: break;
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow();
            return 0;
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION && m_hWnd) platform::RequestWindowMove(m_hWnd);
            return 0;
        case WM_CTLCOLOR: {
            // One brush serves all windows and must outlive the call, since only its handle is
            // returned. Receivers must not delete it.
            static CBrush face(GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(face.GetSafeHandle());
        }
        case WM_SETTEXT:
            SetWindowText(reinterpret_cast<const char*>(lParam));
            return TRUE;
        case WM_GETTEXTLENGTH:
            return GetWindowTextLength();
        case WM_GETTEXT:
            return GetWindowText(reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
        case BM_GETCHECK: {
            ModelLock lock(ModelMutex());
            return m_hWnd ? m_hWnd->check : 0;
        }
        case BM_SETCHECK: {
            ModelLock lock(ModelMutex());
            if (m_hWnd && m_hWnd->check != static_cast<int>(wParam)) {
                m_hWnd->check = static_cast<int>(wParam);
                NotifyChange(m_hWnd, Change::Check);
            }
            return 0;
        }
        case BM_CLICK:
            platform::input::Click(m_hWnd);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 asks the top-level window to close.
            if (wParam == VK_F4 && m_hWnd) {
                HWND top;
                {
                    // Only the lookup of the top window needs the lock; it is released before the
                    // message is sent.
                    ModelLock lock(ModelMutex());
                    top = m_hWnd->topLevel();
                }
                // Going through WM_SYSCOMMAND keeps the gray test in force, so a window whose
                // SC_CLOSE is grayed ignores Alt+F4 by default.
                if (CWnd* t = FromHandle(top)) t->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_KEYDOWN:
            // The arrow keys move a tab control to the neighbouring tab.
            if (m_hWnd && m_hWnd->kind == platform::ControlKind::TabControl && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
                int next;
                {
                    ModelLock lock(ModelMutex());
                    // The step is passed on without a range check: VK_LEFT on tab 0 hands -1 to
                    // SelectTab.
                    next = m_hWnd->tabSelection + (wParam == VK_LEFT ? -1 : 1);
                }
                platform::input::SelectTab(m_hWnd, next);
            }
            return 0;
        case WM_SETICON:
            return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(lParam), wParam == ICON_BIG));
        default:
            return 0;
    }
}

// These handlers let a derived class call the base version. They pass on the stored message and
// ignore their own arguments, so giving them changed values has no effect.
void CWnd::OnDestroy() { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return nullptr; }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }

COLORREF GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
        case COLOR_BTNFACE:
        // An index not listed gets the button face gray, so callers always receive a usable
        // colour.
        default: return RGB(240, 240, 240);
    }
}
