#include "platform/gtk/gtk_session.h"

#include <gtk/gtk.h>

namespace platform::gtk {

bool OpenDisplay(int* argc, char*** argv) {
    return gtk_init_check(argc, argv) != FALSE;
}

}  // namespace platform::gtk
