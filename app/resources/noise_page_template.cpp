// Template of the "Noise" page: the "Configuration" group on top (board
// type, scene, noise type, thresholds, the two coordinate rows, the time,
// PRN, cut time and interval groups, the self- and mutual-noise boxes), the
// "Dual Diff Configuration" group with the log list and the pair list side
// by side, the row of "Process", the status text, "ClearAll" and the check
// boxes, and the production-line "MFG" group at the bottom.
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
// These names sit in an unnamed namespace, so each page file can define its own kButton or kLabel
// without a clash at link time. A change here affects this page alone.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
// The box changes its own mark on a click. A handler that has to act on the choice should read the
// state after the click.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// For the coordinate names and the base station, where typed text is accepted as well as a listed
// name.
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL;
// For fixed choices such as board type, scene and noise type. Code gets an index of -1 while
// nothing is selected, so that case has to be handled before the index is used.
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
// Here kList is the style of a list view, while on the Dynamic, Initial and Nema pages the same
// name is the style of a drop-down list. Rows must not be copied between the files unchecked: the
// low style bits mean different things for each control class, so a combo box given LVS_ bits
// would read them as CBS_ bits.
constexpr DWORD kList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
// Texts and frames with this id cannot be found one by one. Give a label its own id, as with 1013
// for the status, before code changes it.
constexpr int kLabel = -1;

// Neighbouring ids can belong to different fields. The start time is 1185 and 1186, but the end
// time is 1004 and 1188, because 1187 is the cut time. The MFG thresholds are 1300 to 1303, while
// 1304 is "ClockDrift" at the top. Both coordinate rows keep latitude, longitude and height in
// sequence, 1137 to 1139 and 1141 to 1143, with their "xyz" boxes at 1411 and 1412. The delete
// buttons share captions: 1054 and 1046 belong to list 1028, 1053 and 1040 to list 1027. "Process"
// has IDOK and BS_DEFPUSHBUTTON, so Enter can trigger it.
constexpr platform::ControlTemplate kControls[] = {
    {kLabel, K::GroupBox, "Configuration", WS_VISIBLE, 3, 2, 388, 127},
    {kLabel, K::Static, "BoardType", WS_VISIBLE, 8, 13, 38, 8},
    {1005, K::ComboBox, "", kDropList, 46, 11, 70, 150},
    {kLabel, K::Static, "Scene", WS_VISIBLE, 122, 13, 22, 8},
    {1051, K::ComboBox, "", kDropList, 145, 11, 50, 60},
    {kLabel, K::Static, "NoiseType", WS_VISIBLE, 201, 13, 36, 8},
    {1338, K::ComboBox, "", kDropList, 238, 11, 50, 80},
    {kLabel, K::Static, "ClockDrift", WS_VISIBLE, 294, 13, 34, 8},
    {1304, K::Edit, "", kEdit, 330, 11, 55, 12},
    {kLabel, K::Static, "Elevation", WS_VISIBLE, 8, 28, 34, 8},
    {1058, K::Edit, "", kEdit, 44, 26, 40, 12},
    {kLabel, K::Static, "CN0", WS_VISIBLE, 90, 28, 16, 8},
    {1204, K::Edit, "", kEdit, 108, 26, 40, 12},
    {kLabel, K::Static, "LockTime", WS_VISIBLE, 154, 28, 32, 8},
    {1203, K::Edit, "", kEdit, 188, 26, 40, 12},
    {kLabel, K::Static, "Lat", WS_VISIBLE, 110, 41, 40, 8},
    {kLabel, K::Static, "Lon", WS_VISIBLE, 185, 41, 40, 8},
    {kLabel, K::Static, "Height", WS_VISIBLE, 260, 41, 40, 8},
    {kLabel, K::Static, "RefCoor", WS_VISIBLE, 8, 53, 30, 8},
    {1132, K::ComboBox, "", kCombo, 40, 51, 65, 150},
    {1137, K::Edit, "", kEdit, 110, 51, 72, 12},
    {1138, K::Edit, "", kEdit, 185, 51, 72, 12},
    {1139, K::Edit, "", kEdit, 260, 51, 55, 12},
    {1411, K::CheckBox, "xyz", kCheck, 320, 52, 30, 10},
    {kLabel, K::Static, "InitCoor", WS_VISIBLE, 8, 67, 30, 8},
    {1144, K::ComboBox, "", kCombo, 40, 65, 65, 150},
    {1141, K::Edit, "", kEdit, 110, 65, 72, 12},
    {1142, K::Edit, "", kEdit, 185, 65, 72, 12},
    {1143, K::Edit, "", kEdit, 260, 65, 55, 12},
    {1412, K::CheckBox, "xyz", kCheck, 320, 66, 30, 10},
    {kLabel, K::GroupBox, "SetStartTime", WS_VISIBLE, 8, 80, 92, 29},
    {kLabel, K::Static, "Week", WS_VISIBLE, 12, 89, 40, 8},
    {1185, K::Edit, "", kEdit, 12, 96, 35, 12},
    {kLabel, K::Static, "Second", WS_VISIBLE, 50, 89, 40, 8},
    {1186, K::Edit, "", kEdit, 50, 96, 46, 12},
    {kLabel, K::GroupBox, "SetEndTime", WS_VISIBLE, 103, 80, 92, 29},
    {kLabel, K::Static, "Week", WS_VISIBLE, 107, 89, 40, 8},
    {1004, K::Edit, "", kEdit, 107, 96, 35, 12},
    {kLabel, K::Static, "Second", WS_VISIBLE, 145, 89, 40, 8},
    {1188, K::Edit, "", kEdit, 145, 96, 46, 12},
    {kLabel, K::GroupBox, "SetRefPRN", WS_VISIBLE, 198, 80, 95, 29},
    {kLabel, K::Static, "GPS", WS_VISIBLE, 202, 89, 28, 8},
    {1340, K::Edit, "", kEdit, 202, 96, 28, 12},
    {kLabel, K::Static, "GLO", WS_VISIBLE, 233, 89, 28, 8},
    {1341, K::Edit, "", kEdit, 233, 96, 28, 12},
    {kLabel, K::Static, "BD2", WS_VISIBLE, 264, 89, 28, 8},
    {1342, K::Edit, "", kEdit, 264, 96, 26, 12},
    {kLabel, K::GroupBox, "CutTime", WS_VISIBLE, 296, 80, 43, 29},
    {kLabel, K::Static, "hour", WS_VISIBLE, 300, 89, 30, 8},
    {1187, K::Edit, "", kEdit, 300, 96, 35, 12},
    {kLabel, K::GroupBox, "Interval", WS_VISIBLE, 342, 80, 45, 29},
    {kLabel, K::Static, "Interval/ms", WS_VISIBLE, 345, 89, 40, 8},
    {1330, K::Edit, "", kEdit, 345, 96, 38, 12},
    {kLabel, K::GroupBox, "Self-Noise", WS_VISIBLE, 8, 110, 90, 17},
    {1308, K::CheckBox, "BR-R", kCheck, 12, 116, 35, 10},
    {1213, K::CheckBox, "RH-R", kCheck, 52, 116, 35, 10},
    {kLabel, K::GroupBox, "Mutual-Noise", WS_VISIBLE, 103, 110, 92, 17},
    {1214, K::CheckBox, "OnlyRH", kCheck, 107, 116, 40, 10},
    {1413, K::CheckBox, "Time", kCheck, 150, 116, 35, 10},
    {kLabel, K::GroupBox, "Dual Diff Configuration", WS_VISIBLE, 3, 131, 388, 119},
    {1002, K::Edit, "", kEdit, 8, 141, 300, 12},
    {1087, K::PushButton, "Open Binary File", kButton, 312, 140, 75, 14},
    {1003, K::Edit, "", kEdit, 8, 155, 300, 12},
    {1001, K::PushButton, "Set Save Path", kButton, 312, 154, 75, 14},
    {kLabel, K::GroupBox, "Binary Files", WS_VISIBLE, 8, 168, 168, 79},
    {1028, K::ListView, "", kList, 12, 177, 160, 50},
    {1054, K::PushButton, "DeleteOneItem", kButton, 12, 230, 60, 14},
    {1046, K::PushButton, "DeleteAllItem", kButton, 76, 230, 60, 14},
    {kLabel, K::Static, "->", WS_VISIBLE, 179, 200, 10, 8},
    {kLabel, K::GroupBox, "DD Files", WS_VISIBLE, 190, 168, 197, 79},
    {1027, K::ListView, "", kList, 194, 177, 189, 50},
    {1053, K::PushButton, "DeleteOneItem", kButton, 194, 230, 60, 14},
    {1040, K::PushButton, "DeleteAllItem", kButton, 258, 230, 60, 14},
    {kLabel, K::Static, "BaseStation", WS_VISIBLE, 8, 254, 40, 8},
    {1006, K::ComboBox, "", kCombo, 50, 252, 60, 60},
    {IDOK, K::PushButton, "Process", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 115, 251, 50, 14},
    {1013, K::Static, "Status:", WS_VISIBLE, 170, 254, 110, 8},
    {1052, K::PushButton, "ClearAll", kButton, 335, 251, 50, 14},
    {1173, K::CheckBox, "SBAS/IRNSS", kCheck, 8, 268, 55, 10},
    {1182, K::CheckBox, "Del TXT", kCheck, 66, 268, 40, 10},
    {1184, K::CheckBox, "Del FIG", kCheck, 109, 268, 40, 10},
    {1414, K::CheckBox, "Report", kCheck, 152, 268, 38, 10},
    {1201, K::CheckBox, "OnlyTXT", kCheck, 193, 268, 42, 10},
    {1216, K::CheckBox, "INS", kCheck, 238, 268, 30, 10},
    {kLabel, K::GroupBox, "MFG", WS_VISIBLE, 3, 279, 388, 53},
    {1190, K::Edit, "", kEdit, 8, 289, 250, 12},
    {1191, K::PushButton, "Open Folder", kButton, 262, 288, 58, 14},
    {1193, K::Edit, "", kEdit, 8, 303, 250, 12},
    {1194, K::PushButton, "Golden File", kButton, 262, 302, 58, 14},
    {1192, K::PushButton, "MFGProcess", kButton, 325, 288, 60, 29},
    {kLabel, K::Static, "Threshold", WS_VISIBLE, 8, 320, 34, 8},
    {kLabel, K::Static, "SubSatNum", WS_VISIBLE, 44, 320, 38, 8},
    {1300, K::Edit, "", kEdit, 82, 318, 30, 12},
    {kLabel, K::Static, "SubObsNum", WS_VISIBLE, 116, 320, 38, 8},
    {1301, K::Edit, "", kEdit, 155, 318, 30, 12},
    {kLabel, K::Static, "SubMaxCNO", WS_VISIBLE, 189, 320, 40, 8},
    {1302, K::Edit, "", kEdit, 230, 318, 30, 12},
    {kLabel, K::Static, "SubTotalCNO", WS_VISIBLE, 264, 320, 42, 8},
    {1303, K::Edit, "", kEdit, 307, 318, 30, 12},
};
}  // namespace

// The layout fills the page. "Configuration" ends at y 129, the next group runs from 131 to 250,
// the "Process" row starts at 251, the check boxes end at 278 and "MFG" runs from 279 to 332 of
// 334. A new row needs space taken from one of these, and each control below it has to be moved by
// hand, since the positions are plain numbers.
const platform::DialogTemplate kNoisePage = {IDD_NOISE, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
