// CWnd and message maps: the window class of page code.
//
// A CWnd is a handle onto a window of the model (window_model.h). The
// operations below read and write the model under its lock, so worker
// threads may call them; a change made by code notifies no handler.
// Messages reach a window's handlers through its message map:
//
//   class MyPage : public CWizDialog {
//       ...
//       afx_msg void OnProcess();
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(MyPage, CWizDialog)
//       ON_BN_CLICKED(1004, &MyPage::OnProcess)
//       ON_WM_DESTROY()
//   END_MESSAGE_MAP()
//
// Handlers always run on the user-interface thread: SendMessage from a
// worker carries the call over and waits, PostMessage queues it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/runtime_class.h"
#include "platform/ui/cstring.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/win_types.h"
#include "platform/ui/window_model.h"

#define afx_msg

class CCmdTarget;
class CWnd;

namespace platform {

struct MessageArgs {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
};

// One row of a message map. For WM_COMMAND and WM_NOTIFY rows, `code` is the
// notification and ids first..last the controls; other rows match `message`.
struct MessageMapEntry {
    UINT message;
    UINT code;
    UINT idFirst;
    UINT idLast;
    void (*handler)(CCmdTarget* target, MessageArgs& args);
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;  // ends with a row whose handler is null
};

// The drawing layer (platform/gdi) lends window contexts through these when
// it is linked in.
struct WindowDcHooks {
    CDC* (*get)(HWND window, bool wholeWindow) = nullptr;
    int (*release)(HWND window, CDC* dc) = nullptr;
};
void SetWindowDcHooks(const WindowDcHooks& hooks);

// WM_CTLCOLOR carries its three values in one record (lParam points to it).
struct CtlColorArgs {
    CDC* dc;
    HWND window;
    UINT controlType;
};

}  // namespace platform

constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr int ICON_SMALL = 0;
constexpr int ICON_BIG = 1;

class CCmdTarget : public CObject {
public:
    ~CCmdTarget() override = default;

protected:
    static const platform::MessageMap* GetThisMessageMap();
    virtual const platform::MessageMap* GetMessageMap() const;
    friend class CWnd;
};

// The system menu of a window (entries appended by page code; a backend shows them).
class CMenu {
public:
    explicit CMenu(HWND owner = nullptr) : owner_(owner) {}
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
    int GetMenuItemCount() const;
    // Grays (MF_GRAYED or MF_DISABLED) or enables (MF_ENABLED) a command of
    // the menu: an appended entry or a standard one such as SC_CLOSE. A
    // grayed command is not carried out. The previous state (MF_ENABLED or
    // MF_GRAYED), -1 when the window has gone.
    UINT EnableMenuItem(UINT id, UINT enable);

private:
    HWND owner_;
};

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // The object for a window: the bound one, else a wrapper of the
    // control's class that lives as long as the window. Null for null.
    static CWnd* FromHandle(HWND window);
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Binds this object to an existing window (it becomes the window's object).
    BOOL Attach(HWND window);
    HWND Detach();
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL SubclassWindow(HWND window) { return Attach(window); }

    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* window) const;

    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowText(LPTSTR buffer, int maxCount) const;
    int GetWindowTextLength() const;
    CString GetWindowTextString() const;

    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    int GetDlgItemText(int id, LPTSTR buffer, int maxCount) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;

    BOOL EnableWindow(BOOL enable = TRUE);  // TRUE when it was disabled before
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);           // TRUE when it was visible before
    BOOL IsWindowVisible() const;           // this window and every parent shown
    BOOL IsIconic() const;
    BOOL IsWindow() const;

    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT rect) const;  // screen coordinates
    void GetClientRect(LPRECT rect) const;  // origin 0,0
    void ScreenToClient(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void UpdateWindow();
    void Invalidate(BOOL erase = TRUE);
    // Marks an area (client coordinates; null: the whole client area) for
    // painting; the model keeps the areas until the window paints or
    // ValidateRect.
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    // The bounding rectangle of the areas still to paint; FALSE when none.
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE);
    void RedrawWindow() { Invalidate(); }
    BOOL RedrawWindow(LPCRECT, void*, UINT) { Invalidate(); return TRUE; }

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    void SetFont(CFont* font, BOOL redraw = TRUE);
    // Drawing contexts on the window's surface (platform/gdi); null when no
    // drawing layer is linked. Give each back with ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    HICON SetIcon(HICON icon, BOOL bigIcon);
    CMenu* GetSystemMenu(BOOL revert);

    CWnd* SetFocus();
    static CWnd* GetFocus();

    UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds, void* timerProc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Message box through the user-dialog service; caption null = the
    // application's name.
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // A window of our own (no template): created with the state given, as
    // a child when the style has WS_CHILD. WM_CREATE (lParam: CREATESTRUCT)
    // and WM_SIZE reach it before the call returns; -1 from WM_CREATE
    // destroys it again (FALSE). The window goes with this object.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    // Lets go of a window bound with SubclassWindow or SubclassDlgItem.
    HWND UnsubclassWindow() { return Detach(); }

    // Mouse capture: mouse messages go to the capturing window until
    // ReleaseCapture (message_loop.h). SetCapture gives the window that held
    // it before.
    CWnd* SetCapture();
    static CWnd* GetCapture();

    virtual BOOL DestroyWindow();
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Static placement values of SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

protected:
    static const platform::MessageMap* GetThisMessageMap();
    const platform::MessageMap* GetMessageMap() const override;

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What a window does with a message no map row takes.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void MoveWithTheMouse();  // SC_MOVE
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void PostNcDestroy() {}
    const MSG* GetCurrentMessage() const { return &current_; }
    LRESULT Default();

    // Handlers that message map rows of derived classes may name.
    afx_msg void OnDestroy();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT controlType);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

    // Model access for derived classes.
    platform::WindowState* state() const { return m_hWnd; }

private:
    bool findHandler(UINT message, UINT code, UINT id, platform::MessageArgs& args);
    friend void DispatchMessageTo(CWnd*, MSG&);
    MSG current_{};
};

// ---- message map macros ----
#define DECLARE_MESSAGE_MAP()                                             \
protected:                                                                \
    static const ::platform::MessageMap* GetThisMessageMap();             \
    const ::platform::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                      \
    const ::platform::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
    const ::platform::MessageMap* theClass::GetThisMessageMap() {                                   \
        using ThisClass [[maybe_unused]] = theClass;                                                                 \
        using TheBaseClass = baseClass;                                                             \
        static const ::platform::MessageMapEntry kEntries[] = {

#define END_MESSAGE_MAP()                                                          \
    { 0, 0, 0, 0, nullptr } };                                                     \
        static const ::platform::MessageMap kMap = {&TheBaseClass::GetThisMessageMap, kEntries}; \
        return &kMap;                                                              \
    }

#define GW_THIS(t) static_cast<ThisClass*>(t)

#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), [](CCmdTarget* t, ::platform::MessageArgs&) { (GW_THIS(t)->*(memberFxn))(); }},
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), [](CCmdTarget* t, ::platform::MessageArgs&) { (GW_THIS(t)->*(memberFxn))(); }},
#define ON_CONTROL_RANGE(code, idFirst, idLast, memberFxn) \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(idFirst), static_cast<UINT>(idLast), [](CCmdTarget* t, ::platform::MessageArgs& a) { (GW_THIS(t)->*(memberFxn))(LOWORD(a.wParam)); }},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), [](CCmdTarget* t, ::platform::MessageArgs& a) { (GW_THIS(t)->*(memberFxn))(reinterpret_cast<NMHDR*>(a.lParam), &a.result); }},
#define ON_MESSAGE(message, memberFxn) \
    {static_cast<UINT>(message), 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { a.result = (GW_THIS(t)->*(memberFxn))(a.wParam, a.lParam); }},
#define ON_WM_DESTROY() \
    {WM_DESTROY, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs&) { GW_THIS(t)->OnDestroy(); }},
#define ON_WM_CLOSE() \
    {WM_CLOSE, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs&) { GW_THIS(t)->OnClose(); }},
#define ON_WM_PAINT() \
    {WM_PAINT, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs&) { GW_THIS(t)->OnPaint(); }},
#define ON_WM_TIMER() \
    {WM_TIMER, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { GW_THIS(t)->OnTimer(static_cast<UINT_PTR>(a.wParam)); }},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { GW_THIS(t)->OnSysCommand(static_cast<UINT>(a.wParam), a.lParam); }},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { a.result = reinterpret_cast<LRESULT>(GW_THIS(t)->OnQueryDragIcon()); }},
#define ON_WM_LBUTTONDOWN() \
    {WM_LBUTTONDOWN, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { GW_THIS(t)->OnLButtonDown(static_cast<UINT>(a.wParam), CPoint(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(a.lParam))), static_cast<short>(HIWORD(static_cast<std::uintptr_t>(a.lParam))))); }},
#define ON_WM_SIZE() \
    {WM_SIZE, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { GW_THIS(t)->OnSize(static_cast<UINT>(a.wParam), LOWORD(static_cast<std::uintptr_t>(a.lParam)), HIWORD(static_cast<std::uintptr_t>(a.lParam))); }},
#define ON_WM_CTLCOLOR() \
    {WM_CTLCOLOR, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { auto* c = reinterpret_cast<::platform::CtlColorArgs*>(a.lParam); a.result = reinterpret_cast<LRESULT>(GW_THIS(t)->OnCtlColor(c->dc, CWnd::FromHandle(c->window), c->controlType)); }},

// Mouse messages carry the point in lParam as two signed 16-bit halves.
#define GW_MOUSE_POINT(a) CPoint(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(a.lParam))), static_cast<short>(HIWORD(static_cast<std::uintptr_t>(a.lParam))))
#define ON_WM_MOUSEMOVE() \
    {WM_MOUSEMOVE, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { GW_THIS(t)->OnMouseMove(static_cast<UINT>(a.wParam), GW_MOUSE_POINT(a)); }},
#define ON_WM_LBUTTONUP() \
    {WM_LBUTTONUP, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { GW_THIS(t)->OnLButtonUp(static_cast<UINT>(a.wParam), GW_MOUSE_POINT(a)); }},
#define ON_WM_LBUTTONDBLCLK() \
    {WM_LBUTTONDBLCLK, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { GW_THIS(t)->OnLButtonDblClk(static_cast<UINT>(a.wParam), GW_MOUSE_POINT(a)); }},
#define ON_WM_RBUTTONDOWN() \
    {WM_RBUTTONDOWN, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { GW_THIS(t)->OnRButtonDown(static_cast<UINT>(a.wParam), GW_MOUSE_POINT(a)); }},
#define ON_WM_RBUTTONUP() \
    {WM_RBUTTONUP, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { GW_THIS(t)->OnRButtonUp(static_cast<UINT>(a.wParam), GW_MOUSE_POINT(a)); }},
#define ON_WM_ERASEBKGND() \
    {WM_ERASEBKGND, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { a.result = GW_THIS(t)->OnEraseBkgnd(reinterpret_cast<CDC*>(a.wParam)); }},
#define ON_WM_CREATE() \
    {WM_CREATE, 0, 0, 0, [](CCmdTarget* t, ::platform::MessageArgs& a) { a.result = GW_THIS(t)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(a.lParam)); }},
