#include "platform/ui/tooltip.h"

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    (void)style;
    created_ = true;
    active_ = false;
    owner_ = parent ? parent->m_hWnd : nullptr;
    shown_ = nullptr;
    tools_.clear();
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, LPCTSTR text) {
    if (!created_ || !tool) return FALSE;
    tools_.push_back(Tool{tool->m_hWnd, text ? text : ""});
    return TRUE;
}

void CToolTipCtrl::Activate(BOOL activate) {
    active_ = activate != FALSE;
    if (!active_) shown_ = nullptr;
}

void CToolTipCtrl::RelayEvent(LPMSG msg) {
    if (!msg || !created_) return;
    switch (msg->message) {
        case WM_MOUSEMOVE:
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
