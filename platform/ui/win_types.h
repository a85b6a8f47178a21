// The plain types, constants and small geometry classes that page code uses
// with the window model: numbers (BOOL, UINT, DWORD ...), message words
// (WM_..., BN_..., CBN_...), styles and the rectangle, point and size classes.
// Values are our own choices where nothing outside the process sees them;
// message and notification numbers follow the usual values so that page code
// reading "WM_USER + 1" means what it says.
#pragma once

#include <cstdint>

#ifndef FALSE
// The guards let another library's header define these macros first without a redefinition clash.
#define FALSE 0
#endif
#ifndef TRUE
// BOOL is a plain int, so a true result may be any nonzero value. Test it for nonzero rather than
// comparing it with TRUE.
#define TRUE 1
#endif

using BOOL = int;
using BYTE = unsigned char;
using WORD = unsigned short;
using DWORD = unsigned int;
using UINT = unsigned int;
using LONG = int;
using ULONG = unsigned int;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using TCHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;

namespace platform {
// Declared only, so that HWND can be a pointer here without pulling in the window model.
class WindowState;
}
// A window handle is the model's record of the window.
using HWND = platform::WindowState*;

// Tag types like this one are only declared here. They make each handle a distinct pointer type,
// so passing a brush where an icon is expected does not compile.
struct HBRUSH__;  // platform/gdi/gdi_types.h
using HBRUSH = HBRUSH__*;
// HICON and HCURSOR both point to this tag, so they are one type and overloads cannot tell them
// apart.
struct HICON__;
// A module's resource instance; there is one resource table per process.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HICON = HICON__*;
using HCURSOR = HICON__*;
// Opaque walk marker: code that sees only this declaration can keep it, compare it with null and
// hand it back, but not look inside.
struct __POSITION;
using POSITION = __POSITION*;

// Red sits in the lowest byte: RGB(255, 128, 0) is 0x000080FF. Each channel is masked to eight
// bits, so an out-of-range value wraps (256 becomes 0) instead of spilling into its neighbour.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xff); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xff); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xff); }
// The result is unsigned. A negative coordinate packed into a word comes back large (-1 as 65535)
// and must be cast to a signed short to regain its sign.
constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xffff); }
// Takes bits 16 to 31 only; the upper half of a 64-bit value is dropped.
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xffff); }
// LONG is signed, so a high word of 0x8000 or more gives a negative result.
constexpr LONG MAKELONG(unsigned lo, unsigned hi) { return static_cast<LONG>((lo & 0xffff) | ((hi & 0xffff) << 16)); }
// Packed as unsigned 32 bits and then widened, so the upper half of a 64-bit WPARAM stays zero.
// MAKEWPARAM(1001, EN_CHANGE) is 0x030003E9, from which LOWORD gives back 1001 and HIWORD 0x0300.
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return static_cast<WPARAM>((lo & 0xffff) | ((hi & 0xffff) << 16)); }

// ---- geometry ----
struct tagPOINT { LONG x; LONG y; };
struct tagSIZE { LONG cx; LONG cy; };
struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; };
using POINT = tagPOINT;
using SIZE = tagSIZE;
using RECT = tagRECT;
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Adds no data to the plain struct, so a CPoint can be passed wherever a POINT or a pointer to one
// is expected.
class CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int x_, int y_) : tagPOINT{x_, y_} {}
    CPoint(POINT p) : tagPOINT(p) {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public tagSIZE {
public:
    CSize() : tagSIZE{0, 0} {}
    CSize(int cx_, int cy_) : tagSIZE{cx_, cy_} {}
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

// Left and top belong to the rectangle, right and bottom lie just outside it. Nothing here swaps
// inverted edges, so Width and Height can be negative.
class CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const RECT& r) : tagRECT(r) {}
    // Reads through the pointer at once, so it must not be null.
    CRect(const RECT* r) : tagRECT(*r) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    CSize Size() const { return CSize(Width(), Height()); }
    // An inverted rectangle counts as empty too, as does one with only a single side of zero
    // length.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // With edges 0, 0, 10, 10 the point (9, 9) is inside and (10, 10) is not. Two rectangles that
    // share an edge therefore never both claim a point on it.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    // Keeps the size, because both opposite edges shift by the same distance.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    // Moves each of the four edges, so the width shrinks by twice dx. A width of 10 deflated by 6
    // becomes -2, which IsRectEmpty reports as empty.
    void DeflateRect(int dx, int dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
    void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
    // Compares edge by edge, so two empty rectangles in different places are not equal.
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
    // Points at this object, not a copy: a function that fills an LPRECT writes straight into the
    // rectangle.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// ---- messages ----
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{0, 0};
};
using LPMSG = MSG*;

// Common head of the notification structs below. Each keeps it as the first member, so a handler
// given a pointer to the head can read the code and then cast to the larger struct.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// List view notification with the row and the state change.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    // Bits of LVIS_. A row has just been selected when LVIS_SELECTED is set here and clear in
    // uOldState; checking only this field would also match rows that were selected already.
    UINT uNewState;
    UINT uOldState;
    // Bits of LVIF_ telling what changed; the two state fields matter when LVIF_STATE is among
    // them.
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
// Repeats the fields of NMLISTVIEW in the same order and adds the key flags at the end.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

// A list's column header tells its list of a column change (HDN_...).
constexpr UINT HDI_WIDTH = 0x1;
struct HDITEMA {
    UINT mask;  // HDI_WIDTH: cxy carries the width
    int cxy;
    LPSTR pszText;
    void* hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
};
using HDITEM = HDITEMA;
struct NMHEADER {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEMA* pitem;
};
using LPNMHEADER = NMHEADER*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
// Same number as WM_MOUSEMOVE, so one switch cannot have a case for both. The range up to
// WM_MOUSELAST leaves out WM_CAPTURECHANGED and WM_MOUSELEAVE.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSELAST = 0x0209;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_QUIT = 0x0012;
// The MK_ values are single bits and may arrive combined, so test them with a mask.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT HTCLIENT = 1;
constexpr UINT SIZE_RESTORED = 0;
constexpr DWORD SS_NOTIFY = 0x00000100;

// What WM_CREATE carries.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    void* hInstance;
    void* hMenu;
    HWND hwndParent;
    // Height comes before width and y before x; a positional initializer has to follow that order.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCTSTR lpszName;
    LPCTSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;
// Comes to 0x0402, the same number as a page's own WM_USER + 2.
constexpr UINT DM_REPOSITION = WM_USER + 2;

// Control messages that the model answers itself.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
// Nonzero like BST_CHECKED, so a plain truth test takes the third state for checked.
constexpr UINT BST_INDETERMINATE = 2;

// Notification codes (carried in the high word of WM_COMMAND's wParam or
// in NMHDR::code).
constexpr UINT BN_CLICKED = 0;
// Codes are unique only within one kind of control: CBN_EDITCHANGE is 5 as well. The sender's id
// has to be looked at along with the code.
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
// The negative numbers are cast to match the unsigned NMHDR::code; this one is 0xFFFFFFFE.
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
// The A and W forms have different numbers, so a handler for one does not see the other.
constexpr UINT HDN_ITEMCHANGINGA = static_cast<UINT>(-300);
constexpr UINT HDN_ITEMCHANGINGW = static_cast<UINT>(-320);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

// Command ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message box types.
constexpr UINT MB_OK = 0x0;
// Button sets are numbers, not flags: MB_YESNOCANCEL (3) contains the bits of both 1 and 2. Mask
// with MB_TYPEMASK and compare the whole value.
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
// Equals MB_ICONHAND and MB_ICONQUESTION combined, so icons too must be compared after masking,
// with MB_ICONMASK.
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
// The default button is a zero-based index in bits 8 to 11. MB_YESNO | MB_ICONQUESTION |
// MB_DEFBUTTON2 is 0x124, whose index 1 names the second button, No.
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

// ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags switch parts of the call off, so leaving one out means that its arguments are
// applied.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// System commands.
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_RESTORE = 0xF120;
constexpr UINT HTCAPTION = 2;

// Virtual keys.
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F4 = 0x73;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The top bit: held in a signed LONG, as in CREATESTRUCT::style, it makes the value negative.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
// Is WS_BORDER and WS_DLGFRAME together. A window with just a border gives a nonzero result when
// masked with it, so compare with the full value.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. Whether the window is a
// control or a frame decides the meaning.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_CENTER = 0x0800;

// Control styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
// The button kind is a number in the low four bits. BS_AUTORADIOBUTTON (9) contains the bit of
// BS_DEFPUSHBUTTON, so mask first and then compare.
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
// Both lower kinds combined, so a test for the CBS_DROPDOWN bit alone matches this one as well.
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD LVS_ICON = 0x0;
constexpr DWORD LVS_REPORT = 0x1;
constexpr DWORD LVS_SMALLICON = 0x2;
constexpr DWORD LVS_LIST = 0x3;
constexpr DWORD LVS_TYPEMASK = 0x3;
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_SHOWSELALWAYS = 0x8;
constexpr DWORD LVS_EDITLABELS = 0x200;
// Extended styles are a separate word from the LVS_ styles: 0x4 is LVS_EX_CHECKBOXES here but
// LVS_SINGLESEL there.
constexpr DWORD LVS_EX_GRIDLINES = 0x1;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x2;
constexpr DWORD LVS_EX_CHECKBOXES = 0x4;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_STATE = 0x8;
constexpr DWORD PBS_SMOOTH = 0x1;
constexpr DWORD PBS_VERTICAL = 0x4;
// Negative because 0 is a valid index, the first entry; a truth test would confuse the two.
constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

// Ids of message box buttons given to the default-answer rule.
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
// Takes a COLOR_ index, not a colour, and returns a value packed as RGB packs it.
COLORREF GetSysColor(int index);

// Thread priorities (the model notes them; all workers run at the same priority).
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
