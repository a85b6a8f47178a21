// Template of the "RangePlot" page: the controls the shell and the batch modes reach;
// the page's own work adds the rest here.
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr platform::ControlTemplate kControls[] = {
    {1002, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 300, 12},
    {1003, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 28, 300, 12},
    {1006, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 46, 300, 12},
    {1338, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 10, 64, 90, 100},
    {1340, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 105, 64, 90, 100},
    {1233, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 200, 64, 90, 100},
    {1341, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 295, 64, 90, 100},
    {1369, K::ListView, "", WS_VISIBLE | WS_BORDER | LVS_REPORT, 5, 82, 385, 150},
};
}  // namespace

const platform::DialogTemplate kRangePlotPage = {IDD_RANGEPLOT, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
