// Template of the "Nema" page: the log list with its colour, data type and
// board type, the "Generate KML" group, the "Get Data" group with the time
// window, the "Split File" group and "Process".
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// The automatic style keeps one button of a group marked without any handler, but the template
// marks none at the start, so code has to set the first choice.
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// Nothing can be typed into these boxes, so until code fills them and selects an item they stay
// blank.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr int kLabel = -1;

// The split radios 1289 and 1123 form one group although edit 1290 lies between them: a group runs
// from a WS_GROUP control to the next one, and the edit does not have that flag. Adding WS_GROUP
// to 1290 or 1123 would let both radios be marked at once. The time window is 1185 for the start
// and 1228 for the end, while 1229 and 1230 are its labels. The three lower groups are each 46
// high and start 50 apart, at 136, 186 and 236, so a taller group means moving those below it.
constexpr platform::ControlTemplate kControls[] = {
    {1198, K::Edit, "", kEdit, 5, 5, 300, 12},
    {1087, K::PushButton, "Open", kButton, 310, 4, 50, 14},
    {kLabel, K::GroupBox, "Nema File List", WS_VISIBLE, 5, 20, 385, 112},
    {1199, K::ListView, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 30, 375, 80},
    {1221, K::PushButton, "Delete One Item", kButton, 10, 114, 70, 14},
    {1222, K::PushButton, "Delete All Item", kButton, 85, 114, 70, 14},
    {1217, K::CheckBox, "CRC", kCheck, 165, 116, 35, 10},
    {1218, K::CheckBox, "NEMACRC", kCheck, 205, 116, 50, 10},
    {1219, K::PushButton, "Process", kButton, 315, 114, 70, 14},
    {1207, K::GroupBox, "Generate KML", WS_VISIBLE, 5, 136, 385, 46},
    {1216, K::CheckBox, "KML", kCheck, 10, 148, 35, 10},
    {1209, K::Static, "Color", WS_VISIBLE, 50, 149, 25, 8},
    {1214, K::ComboBox, "", kList, 75, 147, 60, 100},
    {1211, K::Static, "DataType", WS_VISIBLE, 140, 149, 35, 8},
    {1215, K::ComboBox, "", kList, 178, 147, 90, 150},
    {kLabel, K::Static, "BoardType", WS_VISIBLE, 273, 149, 40, 8},
    {1234, K::ComboBox, "", kList, 315, 147, 70, 100},
    {kLabel, K::Static, "LineWidth", WS_VISIBLE, 10, 167, 40, 8},
    {1223, K::Edit, "", kEdit, 52, 165, 30, 12},
    {kLabel, K::Static, "Frequency(Hz)", WS_VISIBLE, 90, 167, 55, 8},
    {1232, K::Edit, "", kEdit, 148, 165, 30, 12},
    {1224, K::GroupBox, "Get Data", WS_VISIBLE, 5, 186, 385, 46},
    {1140, K::CheckBox, "NEMA", kCheck, 10, 198, 40, 10},
    {1225, K::CheckBox, "GGA", kCheck, 55, 198, 35, 10},
    {1213, K::CheckBox, "GGA_E4", kCheck, 95, 198, 45, 10},
    {1226, K::CheckBox, "GGA_E5", kCheck, 145, 198, 45, 10},
    {1231, K::CheckBox, "GGA_E45", kCheck, 195, 198, 50, 10},
    {1230, K::Static, "StartTime", WS_VISIBLE, 10, 215, 40, 8},
    {1185, K::Edit, "", kEdit, 52, 213, 50, 12},
    {1229, K::Static, "EndTime", WS_VISIBLE, 110, 215, 35, 8},
    {1228, K::Edit, "", kEdit, 148, 213, 50, 12},
    {kLabel, K::GroupBox, "Split File", WS_VISIBLE, 5, 236, 385, 46},
    {1291, K::CheckBox, "SPLIT", kCheck, 10, 248, 40, 10},
    {1289, K::RadioButton, "ByFixedString", kRadio | WS_GROUP, 55, 248, 65, 10},
    {1290, K::Edit, "", kEdit, 122, 246, 80, 12},
    {1123, K::RadioButton, "ByFixedTimePeriod", kRadio, 55, 265, 80, 10},
    {1292, K::ComboBox, "", kList, 138, 263, 64, 120},
    {1220, K::Static, "Status:", WS_VISIBLE, 5, 290, 385, 8},
};
}  // namespace

// The status text ends at y 298, so the page has 36 free below it although it keeps the common
// page size.
const platform::DialogTemplate kNemaPage = {IDD_NEMA, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
