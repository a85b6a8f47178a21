// The real user dialogs of the window backend: message boxes, file open and
// save, the folder browser and the font dialog, shown in GTK 3 windows.
//
// A question is always shown on the thread that runs GTK (the one that
// installed the service). Asked there, the dialog runs modally in a nested
// main loop; asked from a worker, the dialog is handed to the GTK thread and
// the worker waits until a person answers it.
//
// The rules that need no display (filter strings, button sets, font
// descriptions) are plain functions so that they can be checked headless.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/user_dialogs.h"

namespace platform::gtk {

// Installs the GTK dialogs as the process's user-dialog service. Call it on
// the thread that opened the display and runs the GTK main loop, after
// OpenDisplay; calling it again installs it again.
void InstallUserDialogs();

// The window a dialog is kept above: given the owner's handle, the backend
// answers with its GtkWindow (as a void*, so this header needs no GTK) or
// null. Without a resolver, or when it answers null, the active window of the
// program is the parent.
using OwnerWindowResolver = void* (*)(HWND owner);
void SetOwnerWindowResolver(OwnerWindowResolver resolver);

// ---- message boxes ----

enum class MessageIcon { None, Error, Question, Warning, Information };

struct MessageButton {
    int id;             // IDOK, IDCANCEL, IDYES ...
    std::string label;  // with its mnemonic: "_Yes"
};

// The type's buttons, left to right, as the MB_ button set gives them.
std::vector<MessageButton> MessageBoxButtonSet(UINT type);
MessageIcon MessageBoxIconOf(UINT type);
// The answer when the box is closed (Esc or the title bar's close): Cancel
// when the box has it, OK for a box with OK alone; none when the box offers
// neither (Yes/No, Abort/Retry/Ignore): such a box cannot be closed and
// waits for one of its buttons.
std::optional<int> MessageBoxCloseAnswer(UINT type);
// The text as a label shows it: CR LF and lone CR line ends become LF.
std::string MessageBoxDisplayText(std::string_view text);

// ---- file dialogs ----

// One entry of a filter string: the name shown and its patterns.
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;  // "*.txt", "*" ...
};

// Parses a filter string of name|patterns pairs ("Text (*.txt)|*.txt|All
// Files (*.*)|*.*||"): patterns within a pair are separated by ";" (blanks
// around them ignored), "*.*" means every file, and the list ends at the first
// empty name or pattern or at a name left without patterns.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);
// A pattern that matches names whatever the case of their letters, as file
// names are compared on the system the filters were written for:
// "*.log" -> "*.[lL][oO][gG]".
std::string CaseBlindPattern(std::string_view pattern);
// The path a save dialog returns: `path` with "." and the default extension
// added when the file name has no extension of its own.
std::string WithDefaultExtension(const std::string& path, std::string_view defaultExtension);

// ---- font dialog ----

// A font as the font chooser describes it.
struct FontChoice {
    std::string family;
    double points = 0;  // size in points; 0 = not given
    int weight = 400;   // 100 .. 1000
    bool italic = false;
};

// The font description after a choice: face, height in pixels at 96 dots per
// inch as a negative lfHeight (character height), weight and italic come from
// the choice, width 0; the other fields (underline, strike-out, character
// set, ...) stay as in `base`. The face is cut to 31 bytes at a character
// boundary.
LOGFONTA LogFontFromChoice(const FontChoice& choice, const LOGFONTA& base);
// The chooser's starting font for a description (either sign of lfHeight is
// taken as a pixel height; 0 leaves the size open).
FontChoice ChoiceFromLogFont(const LOGFONTA& font);

}  // namespace platform::gtk
