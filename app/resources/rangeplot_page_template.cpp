// Template of the "RangePlot" page: the plot mode, the source and reference
// file groups with their data type, board type and L2C mask, the save
// folder, the entry list, the progress bar, the status line and "Process".
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
// Without WS_TABSTOP the Tab key would pass these buttons by.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
// ES_AUTOHSCROLL lets text run past the right edge, so a path longer than the 300-unit box can
// still be entered.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// The user picks from the list and can't type a value. In the rectangles below, the height of 100
// is that of the opened list, not of the closed field.
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
// Shared by captions and frames, so it can't be used to find one of them. A caption to be changed
// at run time needs an id of its own, as 1013 has.
constexpr int kLabel = -1;

// The reference block repeats the source block 48 units lower (file box 41 and 89, button 40 and
// 88), so a row moved in one must move in the other. WS_GROUP on 1213 opens the radio group that
// 1359 joins, which makes the two exclude each other.
constexpr platform::ControlTemplate kControls[] = {
    {kLabel, K::GroupBox, "Plot Mode", WS_VISIBLE, 5, 2, 385, 26},
    {1213, K::RadioButton, "Single", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 15, 13, 50, 10},
    {1359, K::RadioButton, "Compare", WS_VISIBLE | BS_AUTORADIOBUTTON, 75, 13, 50, 10},
    {1308, K::CheckBox, "Simplify", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 140, 13, 50, 10},

    {kLabel, K::GroupBox, "Source File", WS_VISIBLE, 5, 30, 385, 46},
    {1002, K::Edit, "", kEdit, 10, 41, 300, 12},
    {1087, K::PushButton, "Add Source File", kButton, 315, 40, 70, 14},
    {kLabel, K::Static, "Data Type", WS_VISIBLE, 10, 60, 35, 8},
    {1338, K::ComboBox, "", kDropList, 47, 58, 70, 100},
    {kLabel, K::Static, "Board Type", WS_VISIBLE, 122, 60, 38, 8},
    {1340, K::ComboBox, "", kDropList, 162, 58, 85, 100},
    {kLabel, K::Static, "L2C Type", WS_VISIBLE, 252, 60, 32, 8},
    {1360, K::Edit, "", kEdit, 286, 58, 99, 12},

    {kLabel, K::GroupBox, "Reference File", WS_VISIBLE, 5, 78, 385, 46},
    {1003, K::Edit, "", kEdit, 10, 89, 300, 12},
    {1088, K::PushButton, "Add Reference File", kButton, 315, 88, 70, 14},
    {kLabel, K::Static, "Data Type", WS_VISIBLE, 10, 108, 35, 8},
    {1233, K::ComboBox, "", kDropList, 47, 106, 70, 100},
    {kLabel, K::Static, "Board Type", WS_VISIBLE, 122, 108, 38, 8},
    {1341, K::ComboBox, "", kDropList, 162, 106, 85, 100},
    {kLabel, K::Static, "L2C Type", WS_VISIBLE, 252, 108, 32, 8},
    {1361, K::Edit, "", kEdit | ES_READONLY, 286, 106, 99, 12},

    {1006, K::Edit, "", kEdit, 10, 129, 300, 12},
    {1040, K::PushButton, "Save", kButton, 315, 128, 34, 14},
    {1046, K::PushButton, "Clear", kButton, 351, 128, 34, 14},

    {1369, K::ListView, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 5, 146, 385, 140},
    {1358, K::ProgressBar, "", WS_VISIBLE | WS_BORDER, 5, 291, 385, 10},
    {1013, K::Static, "Status:", WS_VISIBLE, 5, 306, 300, 8},
    {1, K::PushButton, "Process", kButton, 315, 315, 70, 14},
};
}  // namespace

// Without WS_VISIBLE the page stays hidden until it is shown.
const platform::DialogTemplate kRangePlotPage = {IDD_RANGEPLOT, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
