/*
 * Hands the dialog templates, strings and icon to the platform layer: two lists are built on first
 * use, and RegisterResources walks both before it registers the icon.
 */
#include "app/resources/resources.h"

#include "app/resources/program_icon.h"
#include "app/resources/templates.h"

namespace resources {

// The list holds pointers, so a template must outlive it, as the namespace-scope constants do. The
// returned reference stays good until the program's static objects are destroyed.
const std::vector<const platform::DialogTemplate*>& DialogTemplates() {
    // One line per dialog: the main dialog and each page add theirs here.
    static const std::vector<const platform::DialogTemplate*> templates = {
        &kAboutDialog,   &kMainDialog,  &kStaticPage,    &kDynamicPage,   &kNoisePage,
        &kNemaPage,      &kInitialPage, &kContinuePage,  &kHeadingPage,   &kSimulatorPage,
        &kRangePlotPage, &kAutoPage,    &kInsPage,      &kProgressDialog,
    };
    return templates;
}

const std::vector<std::pair<UINT, const char*>>& StringTable() {
    static const std::vector<std::pair<UINT, const char*>> strings = {
        {IDS_ABOUTBOX, "&About Quorvix..."},
    };
    return strings;
}

void RegisterResources() {
    for (const platform::DialogTemplate* t : DialogTemplates()) platform::RegisterDialogTemplate(t);
    for (const auto& [id, text] : StringTable()) platform::RegisterString(id, text);
    RegisterProgramIcon();
}

}  // namespace resources
