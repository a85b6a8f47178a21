// Template of the "Heading" page: the controls the shell and the batch modes reach;
// the page's own work adds the rest here.
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr platform::ControlTemplate kControls[] = {
    {1239, K::ListView, "", WS_VISIBLE | WS_BORDER | LVS_REPORT, 5, 5, 385, 120},
    {1269, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 10, 130, 90, 100},
    {1268, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 10, 148, 90, 100},
    {1253, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 105, 130, 85, 12},
    {1254, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 195, 130, 85, 12},
    {1255, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 285, 130, 85, 12},
    {1259, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 105, 148, 85, 12},
    {1260, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 195, 148, 85, 12},
    {1261, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 285, 148, 85, 12},
    {1270, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 105, 166, 85, 12},
    {1271, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 195, 166, 85, 12},
    {1272, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 285, 166, 85, 12},
};
}  // namespace

const platform::DialogTemplate kHeadingPage = {IDD_HEADING, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
