// Quorvix's resources: the dialog templates of the main dialog and the pages
// (control id, kind, caption, style flags, rectangle in dialog units, in the
// format of platform/ui/dialog_template.h) and the string table. Each page
// keeps its template beside it in this folder and adds it to the list in
// resources.cpp; the program registers them all once at start, before the
// main dialog is created, and dialogs are then made from them by resource id.
#pragma once

#include <utility>
#include <vector>

#include "platform/ui/dialog_template.h"

namespace resources {

// Registers every template and string of the program with the window model.
// Calling it again does no harm.
void RegisterResources();

// The program's dialog templates (for checks in tests).
const std::vector<const platform::DialogTemplate*>& DialogTemplates();

// The string table: (id, text).
const std::vector<std::pair<UINT, const char*>>& StringTable();

}  // namespace resources
