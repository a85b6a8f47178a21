// Template of the "Initial" page: the PPS CSV file and its method, the
// receiver log with the test it records (signal state, log, process and chip
// type, times, reference positions), the list of files and process sets, the
// save folder, the check boxes, the status line and "Process".
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// BS_AUTORADIOBUTTON marks the clicked button and clears the others of its group. WS_GROUP is left
// out here and added to the first button of a group in the table, since setting it on each button
// would make each one a group of its own.
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// Used for the two position names, where the user may type a name that is not in the list.
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL;
// Used where the value must be one of a fixed choice: method, log type, process type and chip
// type.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr int kLabel = -1;

// "ConnectSignal" carries WS_GROUP and "DisconnectSignal" follows it directly, so the two exclude
// each other; a WS_GROUP control put between them would split the pair. The "Latitude",
// "Longitude" and "Height" headings above the "RealValue" row share kLabel, while those below the
// "RoverPos" row have the ids 1295, 1294 and 1296, so code can reach the whole second row. Its
// fields are 1291 to 1293 and those of the first row 1281 to 1283. "OnTime" is 1175 and "OffTime"
// 1174, the reverse of their order on screen.
constexpr platform::ControlTemplate kControls[] = {
    {kLabel, K::GroupBox, "Set PPS", WS_VISIBLE, 5, 2, 270, 28},
    {1141, K::Edit, "", kEdit, 10, 13, 180, 12},
    {1142, K::PushButton, "Open PPS CSVFile", kButton, 195, 12, 75, 14},
    {kLabel, K::GroupBox, "Method", WS_VISIBLE, 280, 2, 110, 28},
    {1169, K::ComboBox, "", kList, 285, 13, 100, 100},
    {kLabel, K::GroupBox, "Set Reaquire", WS_VISIBLE, 5, 32, 385, 28},
    {1143, K::Edit, "", kEdit, 10, 43, 180, 12},
    {1144, K::PushButton, "Open File", kButton, 195, 42, 50, 14},
    {1123, K::RadioButton, "ConnectSignal", kRadio | WS_GROUP, 250, 44, 65, 10},
    {1193, K::RadioButton, "DisconnectSignal", kRadio, 318, 44, 70, 10},
    {kLabel, K::GroupBox, "LogType", WS_VISIBLE, 5, 62, 95, 28},
    {1290, K::ComboBox, "", kList, 10, 73, 85, 100},
    {kLabel, K::GroupBox, "ProcessType", WS_VISIBLE, 105, 62, 70, 28},
    {1276, K::ComboBox, "", kList, 110, 73, 60, 100},
    {kLabel, K::GroupBox, "ChipType", WS_VISIBLE, 180, 62, 60, 28},
    {1278, K::ComboBox, "", kList, 185, 73, 50, 100},
    {kLabel, K::Static, "OnTime", WS_VISIBLE, 245, 66, 30, 8},
    {1175, K::Edit, "", kEdit, 245, 76, 30, 12},
    {kLabel, K::Static, "Sec", WS_VISIBLE, 277, 78, 14, 8},
    {kLabel, K::Static, "OffTime", WS_VISIBLE, 293, 66, 30, 8},
    {1174, K::Edit, "", kEdit, 293, 76, 30, 12},
    {kLabel, K::Static, "Sec", WS_VISIBLE, 325, 78, 14, 8},
    {kLabel, K::Static, "TestTimes", WS_VISIBLE, 341, 66, 45, 8},
    {1004, K::Edit, "", kEdit, 341, 76, 45, 12},
    {kLabel, K::Static, "Latitude", WS_VISIBLE, 100, 93, 80, 8},
    {kLabel, K::Static, "Longitude", WS_VISIBLE, 190, 93, 80, 8},
    {kLabel, K::Static, "Height", WS_VISIBLE, 280, 93, 60, 8},
    {1288, K::Static, "RealValue", WS_VISIBLE, 5, 106, 40, 8},
    {1287, K::ComboBox, "", kCombo, 45, 104, 50, 100},
    {1281, K::Edit, "", kEdit, 100, 104, 85, 12},
    {1282, K::Edit, "", kEdit, 190, 104, 85, 12},
    {1283, K::Edit, "", kEdit, 280, 104, 60, 12},
    {1298, K::Static, "RoverPos", WS_VISIBLE, 5, 122, 40, 8},
    {1297, K::ComboBox, "", kCombo, 45, 120, 50, 100},
    {1295, K::Static, "Latitude", WS_VISIBLE, 100, 134, 80, 8},
    {1291, K::Edit, "", kEdit, 100, 120, 85, 12},
    {1294, K::Static, "Longitude", WS_VISIBLE, 190, 134, 80, 8},
    {1292, K::Edit, "", kEdit, 190, 120, 85, 12},
    {1296, K::Static, "Height", WS_VISIBLE, 280, 134, 60, 8},
    {1293, K::Edit, "", kEdit, 280, 120, 60, 12},
    {kLabel, K::GroupBox, "Files List", WS_VISIBLE, 5, 144, 385, 118},
    {1161, K::ListView, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 154, 375,
     103},
    {1304, K::PushButton, "Add", kButton, 5, 266, 40, 14},
    {1159, K::PushButton, "Delete One Item", kButton, 50, 266, 70, 14},
    {1160, K::PushButton, "Delete All Item", kButton, 125, 266, 70, 14},
    {1140, K::CheckBox, "Copy Data Files", kCheck, 205, 268, 70, 10},
    {1308, K::CheckBox, "Ruskell", kCheck, 280, 268, 50, 10},
    {1158, K::Edit, "", kEdit, 5, 286, 250, 12},
    {1157, K::PushButton, "Set Save Path", kButton, 260, 285, 60, 14},
    {1162, K::Static, "Status:", WS_VISIBLE, 5, 306, 250, 10},
    {1087, K::PushButton, "Process", kButton, 325, 302, 60, 14},
};
}  // namespace

// kControls has static storage, so it outlives each dialog built from this template. The lowest
// controls end at y 316, which leaves a strip of 18 free below them.
const platform::DialogTemplate kInitialPage = {IDD_INITIAL, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8,
                                               kControls};

}  // namespace resources
