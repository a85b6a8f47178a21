/*
 * Implements the message queue calls, mouse capture, cursor, window creation and invalid areas on
 * top of the window model. GetMessage and PeekMessage take messages from the front of the queue
 * and dispatch those that the caller's filter rejects, so nothing blocks the queue while a modal
 * loop waits for particular input. Capture, cursor and pointer position share one state under the
 * model lock. Capture changes are stored first and announced after the lock is released, so
 * handlers may call back into these functions.
 */
#include "platform/ui/message_loop.h"

#include <chrono>
#include <thread>

using platform::ModelLock;
using platform::ModelMutex;
using platform::WindowState;

IMPLEMENT_DYNAMIC(CWnd, CObject)

namespace {

struct PointerState {
    HWND capture = nullptr;
    // Serial of the capturing window, kept because a new window could be allocated at the address
    // of a destroyed one.
    std::uint64_t captureSerial = 0;
    HCURSOR cursor = nullptr;
    POINT position{0, 0};
};

PointerState& pointer() {
    static PointerState state;
    return state;
}

// Drops a capture whose window has died or been replaced at the same address, so callers get
// either a usable handle or null. No WM_CAPTURECHANGED is sent in that case.
HWND liveCapture() {
    ModelLock lock(ModelMutex());
    PointerState& p = pointer();
    if (p.capture && (!platform::IsLiveWindow(p.capture) || p.capture->serial != p.captureSerial)) p.capture = nullptr;
    return p.capture;
}

// A null window accepts messages for any window, and a range of 0 to 0 accepts any message;
// otherwise both ends of the range are included.
bool matches(const MSG& m, HWND window, UINT first, UINT last) {
    if (window && m.hwnd != window) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

}  // namespace

// ---- the queue ----

BOOL GetMessage(LPMSG msg, HWND window, UINT first, UINT last) {
    while (true) {
        MSG next;
        while (platform::TakeQueuedMessage(next, false)) {
            // The loop condition only looks at the front message; this call removes it. It must go
            // before it is dispatched, or a handler that reads the queue would meet it again.
            platform::TakeQueuedMessage(next, true);
            if (matches(next, window, first, last)) {
                *msg = next;
                return msg->message != WM_QUIT;
            }
            DispatchMessage(&next);  // a message the loop does not wait for
        }
        if (!platform::WaitForInput()) {
            // Nothing more will come: the mouse is gone as when another
            // program takes it.
            ReleaseCapture();
            *msg = MSG{};
            // TRUE with an empty message keeps this case apart from WM_QUIT, which returns FALSE.
            // The caller's loop can then notice that the capture is gone and end.
            return TRUE;
        }
    }
}

BOOL PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
    MSG next;
    while (platform::TakeQueuedMessage(next, false)) {
        if (matches(next, window, first, last)) {
            // Without PM_REMOVE the matching message stays at the front, though rejected messages
            // ahead of it have already been dispatched.
            if (remove & PM_REMOVE) platform::TakeQueuedMessage(next, true);
            *msg = next;
            return TRUE;
        }
        platform::TakeQueuedMessage(next, true);
        DispatchMessage(&next);
    }
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
    // Messages posted to no window have no receiver here and are dropped.
    if (!msg || !msg->hwnd) return 0;
    CWnd* target = CWnd::FromHandle(msg->hwnd);
    return target ? target->SendMessage(msg->message, msg->wParam, msg->lParam) : 0;
}

// ---- capture ----

CWnd* CWnd::SetCapture() {
    // The old holder is read before it is overwritten, both to notify it and to return it. A dead
    // window leaves the capture as it was.
    HWND before = liveCapture();
    {
        ModelLock lock(ModelMutex());
        if (!platform::IsLiveWindow(m_hWnd)) return FromHandle(before);
        pointer().capture = m_hWnd;
        pointer().captureSerial = m_hWnd->serial;
    }
    // Taking the capture again for the same window sends nothing.
    if (before && before != m_hWnd)
        if (CWnd* b = FromHandle(before)) b->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    return FromHandle(before);
}

CWnd* CWnd::GetCapture() { return FromHandle(liveCapture()); }

HWND GetCapture() { return liveCapture(); }

BOOL ReleaseCapture() {
    HWND before = liveCapture();
    {
        ModelLock lock(ModelMutex());
        // Cleared before the message goes out, so a WM_CAPTURECHANGED handler that calls
        // ReleaseCapture again finds no holder and does not recurse.
        pointer().capture = nullptr;
    }
    if (before)
        if (CWnd* b = CWnd::FromHandle(before)) b->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// ---- cursor ----

HCURSOR LoadCursor(void* instance, LPCTSTR name) {
    (void)instance;
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    // The cursor handle is the numeric resource id itself, which CursorShapeId reads back: id
    // 32512 gives a handle of value 32512. Larger values are real string pointers, and named
    // cursors yield null.
    if (id == 0 || id > 0xFFFF) return nullptr;
    return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
    ModelLock lock(ModelMutex());
    // The previous cursor is returned so that the caller can restore it.
    HCURSOR old = pointer().cursor;
    pointer().cursor = cursor;
    return old;
}

HCURSOR GetCursor() {
    ModelLock lock(ModelMutex());
    return pointer().cursor;
}

UINT CursorShapeId(HCURSOR cursor) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cursor)); }

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    ModelLock lock(ModelMutex());
    *point = pointer().position;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    ModelLock lock(ModelMutex());
    pointer().position = POINT{x, y};
    return TRUE;
}

// ---- windows of our own ----

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
    // The creation context (a view's document) reaches WM_CREATE as the parameter.
    return CreateEx(0, className, windowName, style, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    // An object that already has a window is refused, and a child style needs a live parent.
    if (m_hWnd) return FALSE;
    HWND parentWindow = parent ? parent->m_hWnd : nullptr;
    if ((style & WS_CHILD) && !platform::IsLiveWindow(parentWindow)) return FALSE;
    HWND h = platform::CreateWindowState(platform::ControlKind::Custom, static_cast<int>(id), parentWindow,
                                         [&](WindowState& w) {
                                             w.text = windowName ? windowName : "";
                                             w.style = style;
                                             w.exStyle = exStyle;
                                             w.visible = (style & WS_VISIBLE) != 0;
                                             w.enabled = (style & WS_DISABLED) == 0;
                                             w.rect = CRect(rect);
                                             w.permanent = this;
                                             w.ownedByPermanent = true;
                                         });
    // Stored before WM_CREATE is sent, so that OnCreate can already use the window, for instance
    // as the parent of its own children.
    m_hWnd = h;
    const CRect r(rect);
    // The structure lists height before width and top before left, hence the order here.
    CREATESTRUCT cs{param, nullptr, nullptr, parentWindow, r.Height(), r.Width(), r.top, r.left,
                    static_cast<LONG>(style), windowName, className, exStyle};
    // A result of -1 from WM_CREATE refuses the window, which is then destroyed and the handle
    // cleared.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        m_hWnd = nullptr;
        return FALSE;
    }
    // A handler can also destroy the window without returning -1, so the handle is checked after
    // WM_CREATE and again after WM_SIZE.
    if (!m_hWnd) return FALSE;
    SendMessage(WM_SIZE, SIZE_RESTORED,
                MAKELONG(static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height())));
    return m_hWnd != nullptr;
}

// ---- painting areas ----

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    (void)erase;
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return;
    // A null rectangle stands for the whole window area, moved to origin (0, 0). Areas are
    // appended without merging, so duplicates may pile up until they are validated.
    CRect area = rect ? CRect(*rect) : CRect(0, 0, m_hWnd->rect.Width(), m_hWnd->rect.Height());
    m_hWnd->invalidRects.push_back(area);
    platform::NotifyChange(m_hWnd, platform::Change::Redraw);
}

void CWnd::ValidateRect(LPCRECT rect) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return;
    if (!rect) {
        m_hWnd->invalidRects.clear();
        return;
    }
    const CRect v(*rect);
    auto& list = m_hWnd->invalidRects;
    // Only areas lying wholly inside the validated one are removed. Validating (0, 0, 50, 50)
    // drops (10, 10, 20, 20) but keeps all of (40, 40, 60, 60), so too much may be repainted but
    // never too little.
    std::erase_if(list, [&](const CRect& r) {
        return r.left >= v.left && r.top >= v.top && r.right <= v.right && r.bottom <= v.bottom;
    });
}

BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL erase) {
    (void)erase;
    ModelLock lock(ModelMutex());
    if (!m_hWnd || m_hWnd->invalidRects.empty()) {
        if (rect) *rect = CRect();
        return FALSE;
    }
    // The result is the box around all invalid areas: (0, 0, 10, 10) and (30, 5, 40, 20) give (0,
    // 0, 40, 20). The list itself is left unchanged.
    CRect u = m_hWnd->invalidRects.front();
    for (const CRect& r : m_hWnd->invalidRects) {
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    if (rect) *rect = u;
    return TRUE;
}

// ---- default handlers ----

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// Default() takes no arguments, so values changed by an overriding handler do not reach it through
// these calls.
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
