// Template of the "Dynamic" page: the source and reference logs with their
// types, the pairs, the result folder, the reference solutions for the
// dynamic data processor, the time window, the report box, the status line
// and "Process".
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// CBS_DROPDOWNLIST allows a choice from the list but no typing. The height in a combo box's row
// includes the dropped list, which is why 100 or 150 does not collide with the controls below.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
// LVS_SHOWSELALWAYS keeps the selected row marked after the focus moves to a button such as
// "Delete One Item", so the user still sees which row is meant.
constexpr DWORD kLogList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr int kLabel = -1;

// Captions repeat, so the id tells the delete buttons apart: 1054 and 1046 sit under list 1125,
// 1053 and 1040 under 1126, 1014 and 1007 under 1127. Ids do not follow the screen order either.
// The three type boxes read 1294, 1293, 1295 from left to right, and the time window uses 1129,
// 1130, 1132 and 1133, because 1131 is the status text.
constexpr platform::ControlTemplate kControls[] = {
    {1000, K::Edit, "", kEdit, 5, 5, 215, 12},
    {1124, K::PushButton, "Open SrcFile", kButton, 225, 4, 60, 14},
    {kLabel, K::Static, "SrcFileType", WS_VISIBLE, 290, 7, 45, 8},
    {1232, K::ComboBox, "", kList, 337, 5, 53, 100},
    {1002, K::Edit, "", kEdit, 5, 21, 215, 12},
    {1003, K::PushButton, "Open RefFile", kButton, 225, 20, 60, 14},
    {kLabel, K::Static, "RefFileType", WS_VISIBLE, 290, 23, 45, 8},
    {1233, K::ComboBox, "", kList, 337, 21, 53, 100},
    {kLabel, K::Static, "Result Path", WS_VISIBLE, 5, 39, 40, 8},
    {1004, K::Edit, "", kEdit, 48, 37, 172, 12},
    {1005, K::PushButton, "SaveAs", kButton, 225, 36, 60, 14},
    {1052, K::PushButton, "Clear All", kButton, 290, 36, 60, 14},
    {1125, K::ListView, "", kLogList, 5, 54, 190, 90},
    {1126, K::ListView, "", kLogList, 200, 54, 190, 90},
    {1054, K::PushButton, "Delete One Item", kButton, 5, 147, 65, 14},
    {1046, K::PushButton, "Delete All Item", kButton, 75, 147, 65, 14},
    {1053, K::PushButton, "Delete One Item", kButton, 200, 147, 65, 14},
    {1040, K::PushButton, "Delete All Item", kButton, 270, 147, 65, 14},
    {1127, K::ListView, "", kLogList, 5, 165, 385, 78},
    {1014, K::PushButton, "Delete One Item", kButton, 5, 246, 65, 14},
    {1007, K::PushButton, "Delete All Item", kButton, 75, 246, 65, 14},
    {kLabel, K::Static, "RefPOSType", WS_VISIBLE, 5, 267, 45, 8},
    {1294, K::ComboBox, "", kList, 52, 265, 75, 150},
    {kLabel, K::Static, "RefVELType", WS_VISIBLE, 132, 267, 45, 8},
    {1293, K::ComboBox, "", kList, 179, 265, 75, 150},
    {kLabel, K::Static, "RefATTType", WS_VISIBLE, 259, 267, 45, 8},
    {1295, K::ComboBox, "", kList, 306, 265, 75, 150},
    {kLabel, K::Static, "From", WS_VISIBLE, 5, 285, 20, 8},
    {1129, K::Edit, "", kEdit, 28, 283, 40, 12},
    {1130, K::Edit, "", kEdit, 72, 283, 70, 12},
    {kLabel, K::Static, "to", WS_VISIBLE, 150, 285, 12, 8},
    {1132, K::Edit, "", kEdit, 165, 283, 40, 12},
    {1133, K::Edit, "", kEdit, 209, 283, 70, 12},
    {1140, K::CheckBox, "Report", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 302, 50, 10},
    {1131, K::Static, "Status:", WS_VISIBLE, 5, 322, 250, 10},
    {1008, K::PushButton, "Process", kButton, 325, 318, 60, 14},
};
}  // namespace

// The lowest control, "Process", ends at 318 + 14 = 332, so the height of 334 leaves no room for
// another row.
const platform::DialogTemplate kDynamicPage = {IDD_DYNAMIC, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
