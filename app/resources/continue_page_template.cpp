// Template of the "Continue" page: the log list with its buttons, the two
// check boxes, the group "LogType" with the 42 log-kind boxes, "SelectAllLog",
// "CancelAllLog" and "Other_GGA", the status line, "Process" and "Cancel".
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
// No BS_ flag is set, so this is a plain push button. WS_VISIBLE must be given because a control
// without it starts hidden.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
// BS_AUTOCHECKBOX makes the box flip its own mark on a click, so a click handler reads the new
// state and must not toggle it again.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// ES_AUTOHSCROLL lets the text run past the right edge. Without it typing stops when the field is
// full, which a long file path would soon reach.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// Shared by the texts and frames that need no id of their own. A lookup by -1 cannot tell them
// apart, so a control that code must change needs a real id, as the status text 1328 has.
constexpr int kLabel = -1;
// The log-kind boxes: six columns of seven rows.
constexpr short kBoxX(int i) { return static_cast<short>(10 + (i % 6) * 63); }
// Integer division gives the row and the remainder in kBoxX the column. Index 20 lands in column
// 2, row 3, at x 136, y 175. The last index, 41, gives x 325, y 214, so its box ends at y 224,
// above the row at 234. Index 42 would start an eighth row at y 227 and run into that row.
constexpr short kBoxY(int i) { return static_cast<short>(136 + (i / 6) * 13); }

// Each log-kind box passes one index to both kBoxX and kBoxY, and a repeated index would lay two
// boxes on top of each other. The ids do not follow the index: indexes 1, 2 and 4 have ids 1310,
// 1325 and 1316, so an id cannot be computed from a position. Ids are unique within this page but
// not between pages: 1140 is "CRCCheck" here and "Report" on the Dynamic page. Ids 1 and 2 are the
// values of IDOK and IDCANCEL, the commands a Windows dialog also gets for Enter and Escape.
constexpr platform::ControlTemplate kControls[] = {
    {kLabel, K::Static, "File:", WS_VISIBLE, 5, 7, 20, 8},
    {1001, K::Edit, "", kEdit, 28, 5, 262, 12},
    {1000, K::PushButton, "Select ASCII File", kButton, 300, 4, 85, 14},
    {kLabel, K::GroupBox, "ASCII Files List", WS_VISIBLE, 5, 22, 385, 102},
    {1271, K::ListView, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 32, 375, 70},
    {1272, K::PushButton, "Delete One Item", kButton, 10, 106, 70, 14},
    {1273, K::PushButton, "Delete All Item", kButton, 85, 106, 70, 14},
    {1140, K::CheckBox, "CRCCheck", kCheck, 170, 108, 55, 10},
    {1308, K::CheckBox, "NemaCRCCheck", kCheck, 230, 108, 70, 10},
    {kLabel, K::GroupBox, "LogType", WS_VISIBLE, 5, 126, 385, 126},
    {1213, K::CheckBox, "Rangea", kCheck, kBoxX(0), kBoxY(0), 60, 10},
    {1310, K::CheckBox, "BaseRangea", kCheck, kBoxX(1), kBoxY(1), 60, 10},
    {1325, K::CheckBox, "BestPosa", kCheck, kBoxX(2), kBoxY(2), 60, 10},
    {1326, K::CheckBox, "BestVela", kCheck, kBoxX(3), kBoxY(3), 60, 10},
    {1316, K::CheckBox, "PsrPosa", kCheck, kBoxX(4), kBoxY(4), 60, 10},
    {1317, K::CheckBox, "PsrVela", kCheck, kBoxX(5), kBoxY(5), 60, 10},
    {1319, K::CheckBox, "RTKPosa", kCheck, kBoxX(6), kBoxY(6), 60, 10},
    {1320, K::CheckBox, "RTKVela", kCheck, kBoxX(7), kBoxY(7), 60, 10},
    {1323, K::CheckBox, "MatchedPosa", kCheck, kBoxX(8), kBoxY(8), 60, 10},
    {1322, K::CheckBox, "ALL_GGA", kCheck, kBoxX(9), kBoxY(9), 60, 10},
    {1315, K::CheckBox, "Headinga", kCheck, kBoxX(10), kBoxY(10), 60, 10},
    {1324, K::CheckBox, "AHGH", kCheck, kBoxX(11), kBoxY(11), 60, 10},
    {1311, K::CheckBox, "BD2Ephema", kCheck, kBoxX(12), kBoxY(12), 60, 10},
    {1312, K::CheckBox, "GPSEphema", kCheck, kBoxX(13), kBoxY(13), 60, 10},
    {1313, K::CheckBox, "GLOEphemerisa", kCheck, kBoxX(14), kBoxY(14), 60, 10},
    {1318, K::CheckBox, "PsrDopa", kCheck, kBoxX(15), kBoxY(15), 60, 10},
    {1314, K::CheckBox, "RAWEphema", kCheck, kBoxX(16), kBoxY(16), 60, 10},
    {1321, K::CheckBox, "RTKDopa", kCheck, kBoxX(17), kBoxY(17), 60, 10},
    {1329, K::CheckBox, "Rangeha", kCheck, kBoxX(18), kBoxY(18), 60, 10},
    {1330, K::CheckBox, "MatchedPosha", kCheck, kBoxX(19), kBoxY(19), 60, 10},
    {1331, K::CheckBox, "RTKDataa", kCheck, kBoxX(20), kBoxY(20), 60, 10},
    {1332, K::CheckBox, "RTKDataha", kCheck, kBoxX(21), kBoxY(21), 60, 10},
    {1333, K::CheckBox, "Timea", kCheck, kBoxX(22), kBoxY(22), 60, 10},
    {1334, K::CheckBox, "Versiona", kCheck, kBoxX(23), kBoxY(23), 60, 10},
    {1335, K::CheckBox, "RangeCmpa", kCheck, kBoxX(24), kBoxY(24), 60, 10},
    {1336, K::CheckBox, "IonUtca", kCheck, kBoxX(25), kBoxY(25), 60, 10},
    {1337, K::CheckBox, "SatVisa", kCheck, kBoxX(26), kBoxY(26), 60, 10},
    {1377, K::CheckBox, "RefStation", kCheck, kBoxX(27), kBoxY(27), 60, 10},
    {1378, K::CheckBox, "Drpva", kCheck, kBoxX(28), kBoxY(28), 60, 10},
    {1338, K::CheckBox, "GalEphemerisa", kCheck, kBoxX(29), kBoxY(29), 60, 10},
    {1339, K::CheckBox, "Gyoacc", kCheck, kBoxX(30), kBoxY(30), 60, 10},
    {1340, K::CheckBox, "GNRMC", kCheck, kBoxX(31), kBoxY(31), 60, 10},
    {1341, K::CheckBox, "Heading2a", kCheck, kBoxX(32), kBoxY(32), 60, 10},
    {1342, K::CheckBox, "SubFrame", kCheck, kBoxX(33), kBoxY(33), 60, 10},
    {1343, K::CheckBox, "Sbas", kCheck, kBoxX(34), kBoxY(34), 60, 10},
    {1344, K::CheckBox, "Tdif/PdpPos", kCheck, kBoxX(35), kBoxY(35), 60, 10},
    {1345, K::CheckBox, "Tdif/PdpVel", kCheck, kBoxX(36), kBoxY(36), 60, 10},
    {1390, K::CheckBox, "Pppposa", kCheck, kBoxX(37), kBoxY(37), 60, 10},
    {1389, K::CheckBox, "Pppdopa", kCheck, kBoxX(38), kBoxY(38), 60, 10},
    {1394, K::CheckBox, "EventMark", kCheck, kBoxX(39), kBoxY(39), 60, 10},
    {1393, K::CheckBox, "EventAll", kCheck, kBoxX(40), kBoxY(40), 60, 10},
    {1395, K::CheckBox, "RawImux", kCheck, kBoxX(41), kBoxY(41), 60, 10},
    {1309, K::CheckBox, "SelectAllLog", kCheck, 10, 234, 60, 10},
    {1327, K::CheckBox, "CancelAllLog", kCheck, 73, 234, 60, 10},
    {1371, K::CheckBox, "Other_GGA", kCheck, 136, 234, 60, 10},
    {1328, K::Static, "Status:", WS_VISIBLE, 5, 262, 240, 10},
    {1, K::PushButton, "Process", kButton, 255, 258, 60, 14},
    {2, K::PushButton, "Cancel", kButton, 325, 258, 60, 14},
};
}  // namespace

// WS_CHILD without WS_VISIBLE makes a page that stays hidden inside its parent until it is shown.
// The size, 395 by 334, matches the other page templates, so the pages can take the same place on
// the tab.
const platform::DialogTemplate kContinuePage = {IDD_CONTINUE, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8,
                                                kControls};

}  // namespace resources
