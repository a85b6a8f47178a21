// Template of the "Static" page: the log list with its board and process
// types, the save folder, the clean-up and check boxes, the "Real Value"
// group with the named reference positions and "Generate", the master and
// slave positions, the status line and "Process".
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// The path boxes are 245 units wide; ES_AUTOHSCROLL lets longer paths scroll instead of stopping
// the input at the edge.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// The field also takes typed text, which need not match an entry. It is used for the position
// names 1018, 1391 and 1394, so code that reads them can't count on a selected row.
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL;
// Used for the board type 1009 and the process type 1275, where only a listed entry can be chosen.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
// Several controls share this value, so a lookup by it can't tell them apart. "Lon" (1265) and
// "Slave" (1393) have ids of their own, unlike the captions around them.
constexpr int kLabel = -1;

// Ids are unique within this page only: 1006 is the log list here but an edit box on the
// "RangePlot" page, so an id constant must not be carried from page to page. In the position rows
// at the bottom, master boxes have the odd ids 1395, 1397 and 1399, and slave boxes the even ids
// 1396, 1398 and 1400. The slave row lies 15 units lower (290 and 305). The Lat, Lon and Height
// captions share the columns at 117, 202 and 287, so a moved column takes its caption and both
// boxes along.
constexpr platform::ControlTemplate kControls[] = {
    {1000, K::Edit, "", kEdit, 5, 5, 245, 12},
    {1001, K::PushButton, "Open ASCII File", kButton, 255, 4, 70, 14},
    {1002, K::Edit, "", kEdit, 5, 21, 245, 12},
    {1003, K::PushButton, "Set Save Path", kButton, 255, 20, 70, 14},
    {kLabel, K::Static, "ChangePath", WS_VISIBLE, 5, 39, 40, 8},
    {1405, K::Edit, "", kEdit, 48, 37, 100, 12},
    {1404, K::CheckBox, "PPP", kCheck, 155, 38, 30, 10},
    {kLabel, K::Static, "DayOfWeek", WS_VISIBLE, 190, 39, 40, 8},
    {1252, K::Edit, "", kEdit, 232, 37, 20, 12},
    {kLabel, K::Static, "Monday-Sunday:0-6", WS_VISIBLE, 256, 39, 75, 8},
    {1006, K::ListView, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 5, 53, 385, 110},
    {kLabel, K::Static, "BoardType", WS_VISIBLE, 5, 170, 40, 8},
    {1009, K::ComboBox, "", kList, 48, 168, 80, 100},
    {kLabel, K::Static, "Process Type", WS_VISIBLE, 135, 170, 45, 8},
    {1275, K::ComboBox, "", kList, 182, 168, 70, 100},
    {1308, K::CheckBox, "Report", kCheck, 260, 169, 50, 10},
    {1014, K::PushButton, "Delete One Item", kButton, 5, 184, 70, 14},
    {1007, K::PushButton, "Delete All Item", kButton, 80, 184, 70, 14},
    {1140, K::CheckBox, "Copy ASCII Files", kCheck, 160, 186, 75, 10},
    {1180, K::CheckBox, "Del TXT Files", kCheck, 240, 186, 65, 10},
    {1181, K::CheckBox, "Del FIG Files", kCheck, 310, 186, 65, 10},
    {1212, K::CheckBox, "CRC", kCheck, 5, 202, 35, 10},
    {1213, K::CheckBox, "NEMACRC", kCheck, 45, 202, 50, 10},
    {kLabel, K::GroupBox, "Real Value", WS_VISIBLE, 5, 214, 385, 64},
    {kLabel, K::Static, "RealValueType", WS_VISIBLE, 10, 222, 60, 8},
    {1018, K::ComboBox, "", kCombo, 10, 231, 80, 100},
    {1015, K::Edit, "", kEdit, 95, 231, 80, 12},
    {1016, K::Edit, "", kEdit, 180, 231, 80, 12},
    {1017, K::Edit, "", kEdit, 265, 231, 55, 12},
    {1170, K::PushButton, "Transfer", kButton, 325, 230, 60, 14},
    {1021, K::Edit, "", kEdit, 10, 247, 80, 12},
    {1019, K::PushButton, "Add", kButton, 95, 246, 40, 14},
    {1008, K::PushButton, "Modify", kButton, 140, 246, 40, 14},
    {1020, K::PushButton, "Delete", kButton, 185, 246, 40, 14},
    {1087, K::PushButton, "Generate", kButton, 325, 246, 60, 14},
    {1186, K::CheckBox, "MATCH", kCheck, 10, 264, 40, 10},
    {1187, K::CheckBox, "PSRPOS", kCheck, 55, 264, 45, 10},
    {1188, K::CheckBox, "RTKPOS", kCheck, 105, 264, 45, 10},
    {1189, K::CheckBox, "BESTPOS", kCheck, 155, 264, 45, 10},
    {1159, K::CheckBox, "PPPPOS", kCheck, 205, 264, 45, 10},
    {1403, K::CheckBox, "GGA", kCheck, 255, 264, 35, 10},
    {1406, K::CheckBox, "MATCH-H", kCheck, 295, 264, 50, 10},
    {kLabel, K::Static, "Lat", WS_VISIBLE, 117, 281, 40, 8},
    {1265, K::Static, "Lon", WS_VISIBLE, 202, 281, 40, 8},
    {kLabel, K::Static, "Height", WS_VISIBLE, 287, 281, 40, 8},
    {kLabel, K::Static, "Master", WS_VISIBLE, 5, 292, 25, 8},
    {1391, K::ComboBox, "", kCombo, 32, 290, 80, 100},
    {1395, K::Edit, "", kEdit, 117, 290, 80, 12},
    {1397, K::Edit, "", kEdit, 202, 290, 80, 12},
    {1399, K::Edit, "", kEdit, 287, 290, 50, 12},
    {1393, K::Static, "Slave", WS_VISIBLE, 5, 307, 25, 8},
    {1394, K::ComboBox, "", kCombo, 32, 305, 80, 100},
    {1396, K::Edit, "", kEdit, 117, 305, 80, 12},
    {1398, K::Edit, "", kEdit, 202, 305, 80, 12},
    {1400, K::Edit, "", kEdit, 287, 305, 50, 12},
    {1130, K::Static, "Status:", WS_VISIBLE, 5, 322, 250, 10},
    {1004, K::PushButton, "Process", kButton, 325, 318, 60, 14},
};
}  // namespace

// The page is nearly full: the status line ends at 322 + 10 = 332 and "Process" at 318 + 14 = 332,
// of 334 units. Another row needs space freed above, or a new height for the other pages and the
// main dialog too.
const platform::DialogTemplate kStaticPage = {IDD_STATIC, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
