// Template of the "Initial" page: the controls the shell and the batch modes reach;
// the page's own work adds the rest here.
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr platform::ControlTemplate kControls[] = {
    {1287, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 10, 10, 90, 100},
    {1281, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 105, 10, 85, 12},
    {1282, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 195, 10, 85, 12},
    {1283, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 285, 10, 85, 12},
    {1297, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 10, 28, 90, 100},
    {1291, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 105, 28, 85, 12},
    {1292, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 195, 28, 85, 12},
    {1293, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 285, 28, 85, 12},
    {1290, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 10, 46, 90, 100},
    {1276, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 105, 46, 90, 100},
    {1278, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 200, 46, 90, 100},
    {1175, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 64, 60, 12},
    {1174, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 75, 64, 60, 12},
    {1004, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 140, 64, 60, 12},
    {1143, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 82, 300, 12},
    {1308, K::CheckBox, "Report", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 100, 60, 10},
};
}  // namespace

const platform::DialogTemplate kInitialPage = {IDD_INITIAL, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
