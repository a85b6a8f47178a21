// Template of the "Heading" page: the source, reference and pair lists in
// the "File List" group, the test type, the output folder, the base, ANT1 and
// ANT2 positions with their stations (static tests), the heading kinds of the
// two logs (dynamic tests), the true heading, the status line and "Process".
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// CBS_DROPDOWN has an edit field, so a station name can be typed as well as picked. Code that
// reads it must expect text that is not in the list.
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL;
// With CBS_DROPDOWNLIST the value is one of the list's items, or nothing while no item is
// selected.
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
// Report view shows rows under column headings. The columns are not part of the template and have
// to be added at run time before rows can show.
constexpr DWORD kLogList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr int kLabel = -1;

// The page starts with the reference file row hidden and the reference and pair lists disabled,
// with their buttons. The "Source" and "Ref" boxes, 1407 and 1408, lie on the same line as the
// "Base" row at y 224, so one set must be hidden before the other is shown. CBS_SORT orders the
// items of those two by text, so an item's index need not be the order in which it was added.
// Position fields run latitude, longitude, height: 1253 to 1255 for the base, 1259 to 1261 for
// ANT1, 1270 to 1272 for ANT2.
constexpr platform::ControlTemplate kControls[] = {
    {1235, K::Edit, "", kEdit, 5, 5, 230, 12},
    {1087, K::PushButton, "Open", kButton, 240, 4, 40, 14},
    {kLabel, K::Static, "Type", WS_VISIBLE, 288, 7, 20, 8},
    {1236, K::ComboBox, "", kDropList, 310, 5, 70, 60},
    {1267, K::Static, "Reffer File", 0, 5, 23, 40, 8},
    {1238, K::Edit, "", kEdit & ~WS_VISIBLE, 48, 21, 187, 12},
    {1088, K::PushButton, "Open", kButton & ~WS_VISIBLE, 240, 20, 40, 14},
    {1248, K::PushButton, "SaveAs", kButton, 5, 36, 40, 14},
    {1249, K::Edit, "", kEdit, 50, 37, 230, 12},
    {1251, K::PushButton, "ClearAll", kButton, 288, 36, 45, 14},
    {1140, K::CheckBox, "Report", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 338, 38, 50, 10},
    {1043, K::GroupBox, "File List", WS_VISIBLE, 3, 52, 389, 168},
    {1044, K::GroupBox, "Source Files", WS_VISIBLE, 6, 60, 190, 92},
    {1239, K::ListView, "", kLogList, 10, 70, 182, 62},
    {1242, K::PushButton, "Delete One Item", kButton, 10, 135, 65, 14},
    {1244, K::PushButton, "Delete All Item", kButton, 80, 135, 65, 14},
    {1045, K::GroupBox, "Reffer Files", WS_VISIBLE | WS_DISABLED, 199, 60, 190, 92},
    {1240, K::ListView, "", kLogList | WS_DISABLED, 203, 70, 182, 62},
    {1243, K::PushButton, "Delete One Item", kButton | WS_DISABLED, 203, 135, 65, 14},
    {1245, K::PushButton, "Delete All Item", kButton | WS_DISABLED, 273, 135, 65, 14},
    {1047, K::GroupBox, "Paired Processing FileList", WS_VISIBLE | WS_DISABLED, 6, 154, 383, 64},
    {1241, K::ListView, "", kLogList | WS_DISABLED, 10, 164, 300, 50},
    {1246, K::PushButton, "Delete One Item", kButton | WS_DISABLED, 315, 164, 65, 14},
    {1247, K::PushButton, "Delete All Item", kButton | WS_DISABLED, 315, 182, 65, 14},
    {1256, K::Static, "Base", WS_VISIBLE, 5, 226, 24, 8},
    {1269, K::ComboBox, "", kCombo, 30, 224, 70, 100},
    {1257, K::Static, "Latitude", WS_VISIBLE, 104, 226, 32, 8},
    {1253, K::Edit, "", kEdit, 138, 224, 60, 12},
    {1258, K::Static, "Longitude", WS_VISIBLE, 201, 226, 36, 8},
    {1254, K::Edit, "", kEdit, 239, 224, 60, 12},
    {1262, K::Static, "Height", WS_VISIBLE, 302, 226, 24, 8},
    {1255, K::Edit, "", kEdit, 328, 224, 55, 12},
    {1263, K::Static, "ANT1", WS_VISIBLE, 5, 242, 24, 8},
    {1268, K::ComboBox, "", kCombo, 30, 240, 70, 100},
    {1264, K::Static, "Latitude", WS_VISIBLE, 104, 242, 32, 8},
    {1259, K::Edit, "", kEdit, 138, 240, 60, 12},
    {1265, K::Static, "Longitude", WS_VISIBLE, 201, 242, 36, 8},
    {1260, K::Edit, "", kEdit, 239, 240, 60, 12},
    {1266, K::Static, "Height", WS_VISIBLE, 302, 242, 24, 8},
    {1261, K::Edit, "", kEdit, 328, 240, 55, 12},
    {1276, K::Static, "ANT2", WS_VISIBLE, 5, 258, 24, 8},
    {1277, K::ComboBox, "", kCombo, 30, 256, 70, 100},
    {1274, K::Static, "Latitude", WS_VISIBLE, 104, 258, 32, 8},
    {1270, K::Edit, "", kEdit, 138, 256, 60, 12},
    {1273, K::Static, "Longitude", WS_VISIBLE, 201, 258, 36, 8},
    {1271, K::Edit, "", kEdit, 239, 256, 60, 12},
    {1275, K::Static, "Height", WS_VISIBLE, 302, 258, 24, 8},
    {1272, K::Edit, "", kEdit, 328, 256, 55, 12},
    {1409, K::Static, "Source", 0, 5, 226, 28, 8},
    {1407, K::ComboBox, "", (kDropList & ~WS_VISIBLE) | CBS_SORT, 35, 224, 70, 60},
    {1410, K::Static, "Ref", 0, 115, 226, 20, 8},
    {1408, K::ComboBox, "", (kDropList & ~WS_VISIBLE) | CBS_SORT, 137, 224, 70, 60},
    {kLabel, K::GroupBox, "True Heading(/\xC2\xB0)", WS_VISIBLE, 5, 274, 120, 30},
    {1402, K::Edit, "", kEdit, 12, 286, 100, 12},
    {1250, K::Static, "Status:", WS_VISIBLE, 5, 322, 250, 10},
    {1237, K::PushButton, "Process", kButton, 325, 318, 60, 14},
};
}  // namespace

// The caption of the true heading group holds the degree sign as the two UTF-8 bytes C2 B0, so the
// table's text has to be read as UTF-8. A hex escape takes in each hex digit that follows, and
// here the closing bracket ends it; a letter from A to F in that place would become part of the
// escape.
const platform::DialogTemplate kHeadingPage = {IDD_HEADING, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
