// What a widget's own modal loop uses: the thread's message queue read one
// message at a time (GetMessage, PeekMessage, DispatchMessage), the mouse
// capture, the cursor and its position.
//
// Mouse messages enter the queue through platform/ui/input.h (a window
// backend, or a test through the headless driver). A loop that finds the
// queue empty lets the installed waiter bring more input (window_model.h);
// when none will come the capture is released and GetMessage hands back
// WM_NULL, so a loop that ends on a lost capture ends there.
// User-interface thread only.
#pragma once

#include "platform/ui/cwnd.h"

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// The next queued message whose window is `window` (null: any) and whose
// number lies in first..last (0, 0: any); other messages met on the way
// are dispatched. FALSE only for WM_QUIT.
BOOL GetMessage(LPMSG msg, HWND window, UINT first, UINT last);
// The same without waiting: FALSE when no such message is queued.
BOOL PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// Hands a message to its window's procedure; its result.
LRESULT DispatchMessage(const MSG* msg);
inline BOOL TranslateMessage(const MSG*) { return FALSE; }

HWND GetCapture();
BOOL ReleaseCapture();

void Sleep(DWORD milliseconds);

// The cursor: standard shapes by id (LoadCursor(nullptr, IDC_...)); the one
// shown is the last set.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(i)))
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_HAND MAKEINTRESOURCE(32649)
HCURSOR LoadCursor(void* instance, LPCTSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The standard shape id of a cursor from LoadCursor; 0 for none.
UINT CursorShapeId(HCURSOR cursor);

// Screen position of the mouse: the last position an input entry point gave.
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
