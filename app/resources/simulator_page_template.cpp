// Template of the "Simulator" page: the simulator type and scenario file, the
// receiver logs, the time differences between simulator and receiver, the
// log list and "StartProcess".
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
// BS_AUTOCHECKBOX makes the box change its own tick on a click, so no handler is needed for that.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// A fixed choice: the field takes no typed text.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr int kLabel = -1;

// The three StartTime controls (1355, 1354, 1356) lack WS_VISIBLE and start hidden. Code must show
// them by id, so even the two captions have their own ids instead of kLabel. 1354 spells out its
// styles because kEdit would make it visible. The log list must stay inside its frame: 10 + 375 =
// 385 against the frame's right edge at 390, and 105 + 164 = 269 against its bottom at 274.
constexpr platform::ControlTemplate kControls[] = {
    {kLabel, K::Static, "SmltType", WS_VISIBLE, 5, 8, 40, 8},
    {1338, K::ComboBox, "", kList, 48, 6, 90, 100},
    {1355, K::Static, "StartTime", 0, 150, 8, 40, 8},
    {1354, K::Edit, "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 192, 6, 80, 12},
    {1356, K::Static, "S", 0, 276, 8, 10, 8},
    {1344, K::Edit, "", kEdit, 5, 24, 290, 12},
    {1087, K::PushButton, "OpenSmltFile", kButton, 300, 23, 85, 14},
    {1345, K::Edit, "", kEdit, 5, 42, 290, 12},
    {1088, K::PushButton, "OpenASCⅡ", kButton, 300, 41, 85, 14},
    {kLabel, K::GroupBox, "Set Control Paramters", WS_VISIBLE, 5, 60, 385, 30},
    {kLabel, K::Static, "GPST_Diff(ST-RT)", WS_VISIBLE, 12, 73, 65, 8},
    {1346, K::Edit, "", kEdit, 80, 71, 80, 12},
    {kLabel, K::Static, "S", WS_VISIBLE, 163, 73, 10, 8},
    {kLabel, K::Static, "UTC_Diff(ST-RT)", WS_VISIBLE, 185, 73, 65, 8},
    {1347, K::Edit, "", kEdit, 252, 71, 80, 12},
    {kLabel, K::Static, "S", WS_VISIBLE, 335, 73, 10, 8},
    {kLabel, K::GroupBox, "Source Files List", WS_VISIBLE, 5, 94, 385, 180},
    {1349, K::ListView, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 105, 375,
     164},
    {1350, K::PushButton, "Delete One Item", kButton, 5, 280, 70, 14},
    {1351, K::PushButton, "Delete All Item", kButton, 80, 280, 70, 14},
    {1140, K::CheckBox, "Ruskell", kCheck, 160, 282, 50, 10},
    {1353, K::Static, "Status:", WS_VISIBLE, 5, 302, 250, 10},
    {1004, K::PushButton, "StartProcess", kButton, 315, 298, 70, 14},
};
}  // namespace

// The size must match the other pages', since they share one area of the main dialog.
const platform::DialogTemplate kSimulatorPage = {IDD_SIMULATOR, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8,
                                                 kControls};

}  // namespace resources
