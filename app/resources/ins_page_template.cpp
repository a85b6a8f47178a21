// Template of the "INS" page: the controls the shell and the batch modes reach;
// the page's own work adds the rest here.
#include "app/resources/templates.h"

namespace resources {
const platform::DialogTemplate kInsPage = {IDD_INS, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, {}};

}  // namespace resources
