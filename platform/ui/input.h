// What a person does, as it enters the model: the window backend and the
// headless driver call these on the user-interface thread. Each changes the
// control's state as the person's action does and then sends the
// notification the page expects (WM_COMMAND or WM_NOTIFY to the control's
// parent), so the page's handlers run before the call returns. Keys are
// posted to the queue, so that every window's PreTranslateMessage sees them
// first. A disabled or hidden control (or one inside a hidden or disabled
// dialog) takes no input: the call returns false and nothing happens.
#pragma once

#include <string>

#include "platform/ui/win_types.h"

namespace platform::input {

// Push button: BN_CLICKED. Check box: toggles, then BN_CLICKED. Radio
// button: checks it, unchecks the others of its group, then BN_CLICKED.
bool Click(HWND control);
// Replaces an edit's text (EN_CHANGE) or a drop-down combo box's edit text
// (CBN_EDITCHANGE).
bool TypeText(HWND control, const std::string& text);
// Chooses a combo box row: CBN_SELCHANGE, then CBN_SELENDOK.
bool ChooseComboRow(HWND combo, int row);
// Selects one list row (the others are deselected; with `extend` it is added
// to the selection): LVN_ITEMCHANGED for every row whose state changed,
// then NM_CLICK. Row -1 clicks below the rows and clears the selection.
bool ClickListRow(HWND list, int row, bool extend = false);
// Selects the row, then NM_DBLCLK.
bool DoubleClickListRow(HWND list, int row);
// Drags the border of a list column to a new width: the list hears
// HDN_ITEMCHANGINGA from its header (WM_NOTIFY with the new width); unless it
// answers non-zero (refused), the column takes the width. False when refused.
bool DragColumnBorder(HWND list, int column, int width);
// TCN_SELCHANGING, the new selection, TCN_SELCHANGE.
bool SelectTab(HWND tab, int index);
// Posts WM_KEYDOWN (WM_SYSKEYDOWN with `system`, as Alt+key) to the window
// with the focus, or to `target` when given.
bool PressKey(UINT virtualKey, bool system = false, HWND target = nullptr);
// The close box of a top-level window: WM_SYSCOMMAND with SC_CLOSE. A grayed
// command (CMenu::EnableMenuItem) cannot be chosen: false, nothing sent.
bool CloseWindow(HWND window);
// An entry of a window's system menu: WM_SYSCOMMAND with its id.
bool SystemMenuCommand(HWND window, UINT id);
// The mouse: queues a mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN,
// WM_LBUTTONUP, WM_RBUTTONDOWN ...) for a point in the window's client
// coordinates, with the key flags (MK_LBUTTON ...) in wParam, and moves the
// cursor there. While a window holds the capture the message goes to it,
// with the point in its own coordinates. Queued rather than sent, so that a
// handler's modal loop (dragging, tracking) reads the messages that follow.
bool Mouse(HWND window, UINT message, CPoint point, UINT keyFlags = 0);
// Asks a dialog for the brush of a control (WM_CTLCOLOR to the control's
// dialog); the colour to paint its background with, or the face colour.
COLORREF BackgroundColorOf(HWND window);

}  // namespace platform::input
