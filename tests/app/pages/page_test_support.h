// What the page tests share: the main dialog started in a working folder as
// the program started there without arguments starts it, the texts of a
// list, the entries of a folder, the message one step of a step table
// gives, and the refusals of a number field.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/ui/driver.h"
#include "platform/ui/user_dialogs.h"
#include "platform/ui/window_model.h"

namespace pagetest {

// Starts `dialog` (the main dialog) in `work`; `before` gets the folder the
// test returns to. Call it inside ASSERT_NO_FATAL_FAILURE.
inline void StartMainDialogIn(const std::string& work, CPelmoraDlg& dialog, std::string& before) {
    before = platform::currentFolder();
    ASSERT_EQ(::chdir(work.c_str()), 0);
    const char* words[] = {"quorvix"};
    platform::SetCommandLine(1, words);
    ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
    dialog.ShowWindow(SW_SHOW);
}

// The texts of a list, row by row, the first `columns` columns joined by "|".
inline std::vector<std::string> ListRows(const CListCtrl& list, int columns) {
    std::vector<std::string> rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        std::string row;
        for (int c = 0; c < columns; ++c) row += (c ? "|" : "") + list.GetItemText(r, c).str();
        rows.push_back(row);
    }
    return rows;
}

// The names in a folder, a folder's with a trailing "/".
inline std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        names.push_back(e.isFolder ? e.name + "/" : e.name);
    return names;
}

// One step of a step table told exactly the message `expected` ("" for
// none); `seen` counts the messages told before the step and after it.
inline void ExpectStepMessage(const platform::HeadlessDriver& driver, const char* expected, std::size_t& seen) {
    const std::vector<std::string> texts = driver.messageTexts();
    if (*expected != '\0') {
        ASSERT_EQ(texts.size(), seen + 1);
        EXPECT_EQ(texts.back(), expected);
    } else {
        EXPECT_EQ(texts.size(), seen) << (texts.empty() ? "" : texts.back());
    }
    seen = texts.size();
}

// A number field of a page: its control, the name its refusal gives it, a
// text it takes, and one more text it refuses besides those no number field
// takes (null: none).
struct NumberField {
    int id;
    const char* field;
    const char* good;
    const char* refused;
};

// While it lives, every message box takes the focus while it is up, as a
// modal box in the window does, and gives it back to no control: a page
// that is to leave the focus on a field must put it there after the box.
// The driver's scripted boxes still record and answer every question.
class FocusTakingMessageBoxes : public platform::UserDialogService {
public:
    explicit FocusTakingMessageBoxes(platform::ScriptedUserDialogs& scripted)
        : scripted_(scripted), previous_(platform::SetUserDialogs(this)) {}
    ~FocusTakingMessageBoxes() override { platform::SetUserDialogs(previous_); }
    FocusTakingMessageBoxes(const FocusTakingMessageBoxes&) = delete;
    FocusTakingMessageBoxes& operator=(const FocusTakingMessageBoxes&) = delete;

    int messageBox(const platform::MessageBoxRequest& request) override {
        platform::SetFocusWindow(nullptr);
        return scripted_.messageBox(request);
    }
    std::vector<std::string> fileDialog(const platform::FileDialogRequest& request) override {
        return scripted_.fileDialog(request);
    }
    std::optional<std::string> browseFolder(const platform::FolderRequest& request) override {
        return scripted_.browseFolder(request);
    }
    std::optional<LOGFONTA> chooseFont(const platform::FontRequest& request) override {
        return scripted_.chooseFont(request);
    }

private:
    platform::ScriptedUserDialogs& scripted_;
    platform::UserDialogService* previous_;
};

// Types into `f` each text it refuses (every text that is no finite number,
// then `f.refused`) and starts `run` (the click that reads the field): the
// run tells one message, which names the field and the text, the focus goes
// to the field (also when the message box took it, as a box in the window
// does), and `nothingDone` checks what the page left as it was. The
// field is given its good text back at the end. Call it inside
// ASSERT_NO_FATAL_FAILURE.
template <typename Run, typename Check>
void ExpectFieldRefusesNonNumbers(platform::HeadlessDriver& driver, CWnd* page, const NumberField& f, Run run,
                                  Check nothingDone) {
    std::vector<const char*> typed = {"nan", "inf", "1e999", "abc"};
    if (f.refused != nullptr) typed.push_back(f.refused);
    for (const char* text : typed) {
        SCOPED_TRACE(std::string(f.field) + " " + text);
        ASSERT_TRUE(driver.type(page, f.id, text));
        const std::size_t told = driver.messageTexts().size();
        {
            FocusTakingMessageBoxes boxes(driver.dialogs());
            ASSERT_NO_FATAL_FAILURE(run());
        }
        ASSERT_EQ(driver.messageTexts().size(), told + 1);
        const std::string message = driver.messageTexts().back();
        EXPECT_EQ(message.rfind(std::string(f.field) + " \"" + text + "\" is ", 0), 0u) << message;
        EXPECT_EQ(CWnd::GetFocus(), page->GetDlgItem(f.id));
        nothingDone();
    }
    ASSERT_TRUE(driver.type(page, f.id, f.good));
}

}  // namespace pagetest
