// CToolTipCtrl: a tip that shows a tool's text while the mouse rests on the
// tool. The owner relays the tool's mouse messages (RelayEvent); a mouse
// move over an added tool shows its tip, a button press or the mouse leaving
// hides it. Each tool's window carries the tip's text, colours and state
// (WindowState::tip...), which a window backend shows on hover.
// The tip belongs to the user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/cwnd.h"

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;

class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() override = default;

    // Makes the tip for a parent window; TRUE when made (a second Create
    // starts the tip afresh: no tools, inactive).
    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL AddTool(CWnd* tool, LPCTSTR text);
    void Activate(BOOL activate);
    void SetTipBkColor(COLORREF color);
    void SetTipTextColor(COLORREF color);
    COLORREF GetTipBkColor() const { return background_; }
    COLORREF GetTipTextColor() const { return textColor_; }
    void RelayEvent(LPMSG msg);

    // What shows now: the tool whose tip is up (null: none) and its text.
    HWND ShownTool() const { return shown_; }
    std::string ShownText() const;
    BOOL IsCreated() const { return created_; }
    HWND Owner() const { return owner_; }

private:
    // Writes the tip's text, colours and state into each tool's window.
    void publish();

    struct Tool {
        HWND window;
        std::string text;
    };
    bool created_ = false;
    bool active_ = false;
    HWND owner_ = nullptr;
    HWND shown_ = nullptr;
    COLORREF background_ = 0xE1FFFF;  // the usual pale yellow tip
    COLORREF textColor_ = 0x000000;
    std::vector<Tool> tools_;
};
