// Template of the "Noise" page: the controls the shell and the batch modes reach;
// the page's own work adds the rest here.
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr platform::ControlTemplate kControls[] = {
    {1132, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 10, 10, 90, 100},
    {1144, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 10, 28, 90, 100},
    {1193, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 46, 300, 12},
    {1190, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 64, 300, 12},
    {1300, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 82, 60, 12},
    {1301, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 75, 82, 60, 12},
    {1302, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 140, 82, 60, 12},
    {1303, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 205, 82, 60, 12},
    {1216, K::CheckBox, "INS", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 100, 40, 10},
};
}  // namespace

const platform::DialogTemplate kNoisePage = {IDD_NOISE, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
