// The window model: every window and control is a WindowState record that
// holds its own state (text, enabled, visible, checked, rows, columns,
// selection, rectangle ...). Page code reaches it through the MFC-shaped
// classes (cwnd.h, controls.h, dialog.h); a window backend reads it directly.
//
// Threads: one user-interface thread (the first that creates a window or
// pumps messages) runs every handler. Worker threads may read and write
// controls: every state access happens under the model lock, and a change
// made by code never calls a page handler (pages call their handlers
// themselves). Observers hear of every change; they are called with the lock
// held, from whatever thread made the change, and must only note the change
// (a backend queues a redraw on its own thread).
//
// Ownership: the model owns every WindowState; a parent owns its children.
// A window handle (HWND) stays valid until the window is destroyed; a message
// posted to a window that has gone is dropped.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/win_types.h"

class CWnd;
class CMenu;

namespace platform {

enum class ControlKind {
    Dialog,
    Static,
    Edit,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    ComboBox,
    ListView,
    TabControl,
    ProgressBar,
    Custom,  // a window the model only places and shows
};

const char* ControlKindName(ControlKind kind);

struct FontDescription {
    std::string face;   // empty: the dialog's font
    int pointsTimes10 = 0;
    int weight = 400;
    bool italic = false;
};

struct ListColumn {
    std::string heading;
    int format = LVCFMT_LEFT;
    int width = 0;
};

struct ListRow {
    std::vector<std::string> cells;  // column 0 is the item text
    UINT state = 0;                  // LVIS_SELECTED | LVIS_FOCUSED
    DWORD_PTR data = 0;
};

struct ComboRow {
    std::string text;
    DWORD_PTR data = 0;
};

struct MenuItem {
    UINT flags = 0;  // MF_STRING or MF_SEPARATOR
    UINT_PTR id = 0;
    std::string text;
};

// What changed, for observers.
enum class Change {
    Created,
    Destroyed,
    Text,
    Enabled,
    Visible,
    Rect,
    Style,
    Check,
    Rows,       // list, combo or tab rows added, removed or edited
    Columns,
    Selection,  // list, combo or tab selection
    Progress,
    Font,
    Focus,
    Icon,
    Menu,
    Redraw,     // UpdateWindow or Invalidate
};

class WindowState {
public:
    WindowState(ControlKind kind, int id);
    ~WindowState();
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

    // Fixed at creation.
    const ControlKind kind;
    const int id;                      // control id; for dialogs the template's resource id
    WindowState* parent = nullptr;
    std::vector<std::unique_ptr<WindowState>> children;  // in template (tab) order
    UINT templateId = 0;               // dialog: the resource id it was created from
    std::uint64_t serial = 0;

    // Common state.
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool enabled = true;
    bool visible = false;
    CRect rect;                        // pixels, in the parent's client coordinates (screen for top level)
    CRect dluRect;                     // the template's rectangle in dialog units
    FontDescription font;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    std::vector<MenuItem> systemMenu;
    std::vector<UINT> grayedSystemCommands;  // SC_CLOSE ... and appended ids that are grayed
    bool minimized = false;

    // Buttons.
    int check = BST_UNCHECKED;
    // Combo boxes.
    std::vector<ComboRow> comboRows;
    int comboSelection = -1;
    // List views.
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    int selectionMark = -1;
    DWORD listExStyle = 0;
    // Tab controls.
    std::vector<std::string> tabs;
    int tabSelection = -1;
    // Progress bars.
    int rangeLow = 0;
    int rangeHigh = 100;
    int position = 0;
    int step = 10;
    // Edits.
    int textLimit = 0;  // 0 = none
    // Areas invalidated since the window last painted (client coordinates).
    std::vector<CRect> invalidRects;
    // The tip a tooltip control (CToolTipCtrl) keeps for this window as a
    // tool; a backend shows it on hover while it is active.
    std::string tipText;
    bool tipActive = false;
    COLORREF tipBackground = 0;
    COLORREF tipTextColor = 0;

    // Wrappers: the object bound to this window (the dialog that created it,
    // or a control member bound by DDX_Control), and a wrapper of the right
    // class made on demand for GetDlgItem.
    CWnd* permanent = nullptr;
    bool ownedByPermanent = false;     // destroying that object destroys the window
    std::unique_ptr<CWnd> temporary;
    std::unique_ptr<CMenu> systemMenuObject;

    // Kind helpers.
    bool isButtonLike() const {
        return kind == ControlKind::PushButton || kind == ControlKind::CheckBox || kind == ControlKind::RadioButton ||
               kind == ControlKind::GroupBox;
    }
    WindowState* child(int childId) const;
    WindowState* topLevel();
};

// The model lock. Recursive: code holding it may call any model operation.
std::recursive_mutex& ModelMutex();
using ModelLock = std::lock_guard<std::recursive_mutex>;

class ModelObserver {
public:
    virtual ~ModelObserver() = default;
    virtual void windowChanged(WindowState& window, Change change) = 0;
    // A message was posted or a timer set: the user-interface thread should pump.
    virtual void wakeUp() {}
};
void AddModelObserver(ModelObserver* observer);
void RemoveModelObserver(ModelObserver* observer);
void NotifyChange(WindowState* window, Change change);  // call with the lock held

// ---- creation and destruction ----
// `init` fills the new window's state before observers hear of it.
WindowState* CreateWindowState(ControlKind kind, int id, WindowState* parent,
                               const std::function<void(WindowState&)>& init = {});
bool IsLiveWindow(const WindowState* window);
// All top-level windows, oldest first.
std::vector<WindowState*> TopLevelWindows();
// Destroys the window and its children. With messages, each gets WM_DESTROY
// (parent before children) on the calling thread first.
void DestroyWindowState(WindowState* window, bool sendMessages);

// Screen rectangle of a window (its rectangle offset by its parents').
CRect ScreenRect(const WindowState* window);

// ---- focus ----
WindowState* FocusWindow();
void SetFocusWindow(WindowState* window);

// ---- the user-interface thread and its message queue ----
bool IsUiThread();
// Makes the calling thread the user-interface thread (done automatically by
// the first window creation or pump).
void SetUiThread();

// Posts a message from any thread; false when the window is not alive.
bool PostMessageTo(WindowState* window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs `call` on the user-interface thread and waits for it; runs it at once
// when already there or when no thread pumps yet.
void RunOnUiThread(const std::function<void()>& call);

// Dispatches every queued message and due timer; returns how many were
// handled. User-interface thread only.
int PumpMessages();
// Waits up to `timeout` for a message or a timer, then pumps; returns the
// number handled.
int WaitAndPump(std::chrono::milliseconds timeout);
bool HasQueuedMessages();

// ---- timers ----
void SetWindowTimer(WindowState* window, UINT_PTR id, UINT milliseconds);
bool KillWindowTimer(WindowState* window, UINT_PTR id);
// Posts WM_TIMER now for a running timer (tests do not wait for the clock).
bool FireWindowTimer(WindowState* window, UINT_PTR id);

// ---- dialog units ----
// Horizontal and vertical dialog base units in pixels (the average character
// width and the height of the dialog font). The default is that of an 8-point
// dialog font at 96 dots per inch; a window backend sets the measured ones.
void SetDialogBaseUnits(int averageCharWidth, int charHeight);
CRect DialogUnitsToPixels(const CRect& dlu);

// ---- the application ----
// The command-line words of the process (program first), set by main().
void SetCommandLine(int argc, const char* const* argv);
const std::vector<std::string>& CommandLineWords();
// Default caption of message boxes.
void SetApplicationName(const std::string& name);
std::string ApplicationName();

// ---- modal loops ----
// Runs the modal loop of `dialog` until `ended()` holds. The default loop
// waits for messages and pumps them; a window backend (or the test driver)
// installs its own. SetModalLoop returns the loop installed before.
using ModalLoop = std::function<void(HWND dialog, const std::function<bool()>& ended)>;
ModalLoop SetModalLoop(ModalLoop loop);
void RunModalLoop(HWND dialog, const std::function<bool()>& ended);

// ---- moving windows ----
// A press on a top-level window's caption (WM_NCLBUTTONDOWN with HTCAPTION)
// asks the window backend to let the person drag the window. Without a
// backend nothing moves. SetWindowMoveHandler returns the handler before.
using WindowMoveHandler = std::function<void(HWND window)>;
WindowMoveHandler SetWindowMoveHandler(WindowMoveHandler handler);
void RequestWindowMove(HWND window);

}  // namespace platform

// ---- modal mouse loops ----
namespace platform {
// Takes the next queued message (due timers included) for a loop of its own
// (GetMessage, PeekMessage); calls carried over from workers run on the way.
// False when the queue is empty. User-interface thread only.
bool TakeQueuedMessage(MSG& out, bool remove = true);
// The screen position of the mouse when the message last taken from the
// queue (dispatched or handed to a loop) was posted, as GetMessagePos gives it.
POINT LastMessagePoint();
// What a modal loop does when the queue is empty: the waiter lets more input
// arrive (a window backend runs its event loop once) and returns false when
// none will come. The default waits a short while for a posted message; the
// headless driver's says at once that nothing more comes, so a loop whose
// script has ended loses the mouse capture and finishes.
using MessageWaiter = std::function<bool()>;
MessageWaiter SetMessageWaiter(MessageWaiter waiter);
bool WaitForInput();
}  // namespace platform
