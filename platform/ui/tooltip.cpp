/*
 * Keeps a list of tools, each a window and its text, with one active flag and one pair of colours
 * for all, and copies them into the tools' window states whenever one changes. RelayEvent works
 * apart from that: it only moves shown_ according to the owner's messages. Create comes first,
 * since AddTool and RelayEvent do nothing before it.
 */
#include "platform/ui/tooltip.h"

using platform::ModelLock;
using platform::ModelMutex;

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    (void)style;
    // Runs while the old tools are still listed, so their windows are told that the tip is off;
    // clearing the list first would leave them marked active.
    Activate(FALSE);
    created_ = true;
    owner_ = parent ? parent->m_hWnd : nullptr;
    shown_ = nullptr;
    tools_.clear();
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, LPCTSTR text) {
    if (!created_ || !tool || !tool->m_hWnd) return FALSE;
    tools_.push_back(Tool{tool->m_hWnd, text ? text : ""});
    publish();
    return TRUE;
}

void CToolTipCtrl::Activate(BOOL activate) {
    active_ = activate != FALSE;
    if (!active_) shown_ = nullptr;
    publish();
}

void CToolTipCtrl::SetTipBkColor(COLORREF color) {
    background_ = color;
    publish();
}

void CToolTipCtrl::SetTipTextColor(COLORREF color) {
    textColor_ = color;
    publish();
}

void CToolTipCtrl::publish() {
    ModelLock lock(ModelMutex());
    for (const Tool& t : tools_) {
        // A tool's window may have been destroyed since AddTool; its state must not be touched
        // then.
        if (!platform::IsLiveWindow(t.window)) continue;
        platform::WindowState* w = t.window;
        w->tipText = t.text;
        w->tipActive = active_;
        w->tipBackground = background_;
        w->tipTextColor = textColor_;
        platform::NotifyChange(w, platform::Change::Style);
    }
}

void CToolTipCtrl::RelayEvent(LPMSG msg) {
    if (!msg || !created_) return;
    switch (msg->message) {
        case WM_MOUSEMOVE:
            // Cleared first, so a move over a window that is no tool hides the tip.
            shown_ = nullptr;
            if (!active_) return;
            for (const Tool& t : tools_)
                if (t.window == msg->hwnd) shown_ = t.window;
            break;
        case WM_MOUSELEAVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_KEYDOWN:
            shown_ = nullptr;
            break;
        default:
            break;
    }
}

std::string CToolTipCtrl::ShownText() const {
    for (const Tool& t : tools_)
        if (t.window == shown_) return t.text;
    return {};
}
