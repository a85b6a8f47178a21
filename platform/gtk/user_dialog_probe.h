// Test access to the user dialogs on screen: tests of the window backend find
// the dialog a question opened, read it, answer it as a person would (the
// button is clicked, the chooser filled in) and take its picture. Every
// function runs on the GTK thread; "the dialog" is the newest user dialog
// that is shown.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gtk::probe {

struct ShownDialog {
    std::string title;
    std::string text;                  // a message box's text
    int missingGlyphs = 0;             // characters of the text no font could draw
    std::vector<std::string> buttons;  // labels without mnemonics, in their order
    std::string focusedButton;         // label of the button with the focus
    bool closable = true;              // the title bar offers a close
    bool fileChooser = false;
    bool fontChooser = false;
};

// Runs the GTK main loop until `done` answers true or the time is up.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
std::optional<ShownDialog> Shown();
// Runs `action` from the main loop once a user dialog that `is` accepts is
// the newest one shown (for questions asked on the GTK thread, which return
// only when answered).
void WhenShown(std::function<bool(const ShownDialog&)> is, std::function<void()> action);
// Destroys every user dialog shown (each question then takes its answer
// for a dialog that went away unanswered).
void DestroyAll();
// Destroys every user dialog still shown after `timeout`, so that a test
// whose answer went astray fails instead of hanging. Cancel with the id.
unsigned DestroyUserDialogsAfter(std::chrono::milliseconds timeout);
void CancelTimer(unsigned id);

bool ClickButton(std::string_view label);
// Closes the dialog as Esc or the title bar's close does.
bool Close();
// File choosers: the folder shown, the name typed into a save dialog, every
// file of the folder selected (Ctrl+A) and what it holds selected.
bool ShowFolder(const std::string& folder);
bool TypeName(const std::string& name);
bool SelectAll();
std::vector<std::string> SelectedFiles();
// Font chooser: a font as Pango writes it ("Sans Bold Italic 12").
bool SetFont(const std::string& description);
// Saves the dialog as it is drawn on the screen into a PNG file.
bool SavePicture(const std::string& pngPath);

}  // namespace platform::gtk::probe
