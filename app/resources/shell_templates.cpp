// Templates of the main dialog, the About box, the "AUTO" page and the
// progress window.
#include "app/resources/templates.h"
#include "platform/gdi/dc.h"

namespace resources {
namespace {
using K = platform::ControlKind;

// The placeholder has no WS_VISIBLE and serves only for its rectangle. Its 395 by 334 units equal
// the page templates' size, and its top at 13 plus 334 gives the main dialog's height of 347;
// change these together.
constexpr platform::ControlTemplate kMainControls[] = {
    {1070, K::TabControl, "", WS_VISIBLE | WS_TABSTOP, 0, 0, 395, 18},
    {1086, K::Static, "", 0, 0, 13, 395, 334},  // placeholder: every page takes its rectangle
};

// The caption "#128" selects the icon by number, so it must stay equal to IDR_MAINFRAME. CAboutDlg
// fills 1128 with the documentation address; ES_READONLY still lets the user select and copy it.
constexpr platform::ControlTemplate kAboutControls[] = {
    {1127, K::Static, "#128", WS_VISIBLE | SS_ICON, 11, 17, 20, 20},  // the program icon
    {1126, K::Static, "Quorvix Version 3.2", WS_VISIBLE, 40, 10, 180, 8},
    {IDOK, K::PushButton, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 246, 7, 50, 14},
    {1125, K::Static, "Document", WS_VISIBLE, 40, 30, 34, 8},
    {1128, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 76, 28, 220, 12},
    {1087, K::PushButton, "GoToDocument", WS_VISIBLE | WS_TABSTOP, 76, 48, 70, 14},
};

// These ids are repeated in the enum of auto_page.cpp and must agree with it. Row B lies 18 units
// below row A (56 and 74), with latitude, longitude and height from left to right. IDOK starts the
// run here instead of closing a dialog. The status text is 20 units high because the page gives it
// a 14-point font.
constexpr platform::ControlTemplate kAutoControls[] = {
    {1372, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 300, 12},
    {1373, K::PushButton, "Add", WS_VISIBLE | WS_TABSTOP, 320, 9, 60, 14},
    {1387, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 28, 300, 12},
    {1388, K::PushButton, "Golden file", WS_VISIBLE | WS_TABSTOP, 320, 27, 60, 14},
    {1389, K::GroupBox, "Real Value", WS_VISIBLE, 5, 45, 385, 50},
    {1390, K::Static, "A", WS_VISIBLE, 12, 58, 10, 8},
    {1132, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 25, 56, 90, 100},
    {1137, K::Edit, "", WS_VISIBLE | ES_READONLY, 120, 56, 85, 12},
    {1138, K::Edit, "", WS_VISIBLE | ES_READONLY, 210, 56, 85, 12},
    {1139, K::Edit, "", WS_VISIBLE | ES_READONLY, 300, 56, 80, 12},
    {1391, K::Static, "B", WS_VISIBLE, 12, 76, 10, 8},
    {1146, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 25, 74, 90, 100},
    {1143, K::Edit, "", WS_VISIBLE | ES_READONLY, 120, 74, 85, 12},
    {1144, K::Edit, "", WS_VISIBLE | ES_READONLY, 210, 74, 85, 12},
    {1145, K::Edit, "", WS_VISIBLE | ES_READONLY, 300, 74, 80, 12},
    {1386, K::ListView, "", WS_VISIBLE | WS_BORDER | LVS_REPORT, 5, 100, 385, 150},
    {1392, K::GroupBox, "测试项目", WS_VISIBLE, 5, 255, 385, 30},
    {1374, K::CheckBox, "RTKStatic", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 15, 267, 70, 10},
    {1141, K::CheckBox, "Continue", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 100, 267, 70, 10},
    {1142, K::CheckBox, "Noise", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 185, 267, 70, 10},
    {IDOK, K::PushButton, "Prosess", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 320, 292, 60, 14},
    {1376, K::Static, "Status:", WS_VISIBLE, 10, 292, 300, 20},
};

// The text and the bar are 231 wide with margins of 7, which fills the width: 7 + 231 + 7 = 245.
// IDCANCEL is also the command that Esc and the close box send, so they act like the button.
constexpr platform::ControlTemplate kProgressControls[] = {
    {1026, K::Static, "Static", WS_VISIBLE, 7, 7, 231, 20},
    {1018, K::ProgressBar, "", WS_VISIBLE | WS_BORDER | PBS_SMOOTH, 7, 32, 231, 14},
    {IDCANCEL, K::PushButton, "&Cancel", WS_VISIBLE | WS_TABSTOP, 97, 60, 50, 14},
};

}  // namespace

// A top-level window, unlike the WS_CHILD pages it holds.
const platform::DialogTemplate kMainDialog = {
    IDD_MAIN, "Quorvix", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME, 0, 0, 395, 347,
    "MS Shell Dlg", 8, kMainControls};
// Dialog units scale with the font, and this one differs from the other templates', so equal
// numbers here need not give equal pixels.
const platform::DialogTemplate kAboutDialog = {
    IDD_ABOUTBOX, "About Quorvix", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 303, 71,
    "MS Sans Serif", 8, kAboutControls};
const platform::DialogTemplate kProgressDialog = {
    IDD_PROGRESS, "Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 245, 86, "MS Shell Dlg", 8,
    kProgressControls};
// WS_CHILD without a caption or border lets the page sit inside the main dialog.
const platform::DialogTemplate kAutoPage = {IDD_AUTO, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kAutoControls};

}  // namespace resources
