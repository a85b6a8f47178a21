// Template of the "Static" page: the controls the shell and the batch modes reach;
// the page's own work adds the rest here.
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr platform::ControlTemplate kControls[] = {
    {1006, K::ListView, "", WS_VISIBLE | WS_BORDER | LVS_REPORT, 5, 5, 385, 150},
    {1009, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 10, 160, 90, 100},
    {1308, K::CheckBox, "Report", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 110, 161, 60, 10},
    {1004, K::PushButton, "Process", WS_VISIBLE | WS_TABSTOP, 320, 310, 60, 14},
};
}  // namespace

const platform::DialogTemplate kStaticPage = {IDD_STATIC, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
