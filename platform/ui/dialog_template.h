// Dialog templates and the string table: what a dialog is made of (its
// controls with id, kind, caption, style flags and rectangle in dialog
// units) and the texts that code loads by id. The program's own tables live
// in app/resources and are registered at start; dialogs are created from
// them by resource id.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/win_types.h"
#include "platform/ui/window_model.h"

namespace platform {

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* caption;
    DWORD style;    // WS_... and the kind's own styles; WS_VISIBLE shows it at creation
    short x, y, cx, cy;  // dialog units, in the dialog's client area
};

struct DialogTemplate {
    UINT resourceId;
    const char* caption;
    DWORD style;    // WS_CHILD for pages, WS_POPUP | WS_CAPTION ... for top-level dialogs
    short x, y, cx, cy;
    const char* fontFace;
    int fontPoints;
    std::span<const ControlTemplate> controls;

    const ControlTemplate* find(int controlId) const {
        for (const ControlTemplate& c : controls)
            if (c.id == controlId) return &c;
        return nullptr;
    }
};

// Registers a template (the object must live as long as the process; a
// second registration of the same id replaces the first).
void RegisterDialogTemplate(const DialogTemplate* dialogTemplate);
const DialogTemplate* FindDialogTemplate(UINT resourceId);

void RegisterString(UINT id, const char* text);
// The text of a string-table entry; false when there is none.
bool LoadStringResource(UINT id, std::string& text);

// Every id that code asked a dialog for (GetDlgItem, DDX, control
// operations by id) and the dialog's template did not hold, as pairs of
// (dialog resource id, control id). Tests drive a page and expect none.
std::vector<std::pair<UINT, int>> MissingControlLookups();
void ClearMissingControlLookups();
void RecordMissingControlLookup(UINT dialogId, int controlId);

// The ids of `wanted` that the template of `resourceId` does not hold (all of
// them when the template is not registered).
std::vector<int> IdsMissingFromTemplate(UINT resourceId, std::span<const int> wanted);

}  // namespace platform
