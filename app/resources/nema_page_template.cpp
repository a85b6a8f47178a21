// Template of the "Nema" page: the controls the shell and the batch modes reach;
// the page's own work adds the rest here.
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr platform::ControlTemplate kControls[] = {
    {1223, K::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 60, 12},
};
}  // namespace

const platform::DialogTemplate kNemaPage = {IDD_NEMA, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
