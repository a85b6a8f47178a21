// The "Static" page without a usable reference-position table: the message
// says whether the file is missing or cannot be opened, and the page still
// sets itself up in full.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/pages/accuracy/static_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/ui/driver.h"
#include "platform/ui/window_model.h"
#include "tests/support/temp_folder.h"

namespace {

using Page = llherroRTKStatic;

// One way for the reference-position table to be unusable, with the message it must lead to.
struct Case {
    const char* what;
    bool folderInPlace;  // a folder stands where the table goes: there, but not readable as a file
    // The text that follows the table's full path in the message.
    const char* messageEnd;
};

// Builds the whole main dialog once for each case, in a fresh working folder, and checks that the
// message is the sole difference: the page's controls and paths must come out the same.
TEST(StaticPageSetUp, WithoutAUsableTableThePageIsStillSetUpInFull) {
    const Case cases[] = {
        {"missing", false, " doesn't exist"},
        {"a folder", true, " cannot be opened for reading and writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resources::RegisterResources();
        testsupport::TempFolder work;
        ASSERT_TRUE(platform::createFolder(work.file("Config")));
        if (c.folderInPlace) {
            // A folder under the table's name exists but can't be opened as a file, which sets it
            // apart from the missing table.
            ASSERT_TRUE(platform::createFolder(work.file("Config/AllRealValue.txt")));
        }
        const std::string before = platform::currentFolder();
        // The page builds its paths from the working folder, so the change must come before the
        // dialog is created.
        ASSERT_EQ(::chdir(work.path().c_str()), 0);
        const char* words[] = {"quorvix"};
        platform::SetCommandLine(1, words);
        {
            // The inner block ends the dialog and the driver before the working folder is changed
            // back and the temporary one goes away.
            platform::HeadlessDriver driver;
            CPelmoraDlg dialog;
            ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
            Page* page = dialog.m_pStatic;
            ASSERT_NE(page, nullptr);
            // The comparison covers the whole list, so a second message would fail the test too.
            EXPECT_EQ(driver.messageTexts(),
                      (std::vector<std::string>{work.path() + "/Config/AllRealValue.txt" + c.messageEnd}));
            EXPECT_FALSE(page->m_realValueFileReady);
            // Every part of the set-up happened: columns, combo rows, defaults, boxes.
            auto* board = static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_BOARD_TYPE));
            EXPECT_EQ(board->GetCount(), 11);
            EXPECT_EQ(board->GetCurSel(), 0);
            auto* process = static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_PROCESS_TYPE));
            EXPECT_EQ(process->GetCount(), 5);
            EXPECT_EQ(process->GetCurSel(), 0);
            EXPECT_TRUE(page->IsDlgButtonChecked(Page::IDC_CRC));
            EXPECT_TRUE(page->IsDlgButtonChecked(Page::IDC_NMEA_CRC));
            EXPECT_FALSE(page->IsDlgButtonChecked(Page::IDC_COPY_ASCII));
            CString day;
            page->GetDlgItemText(Page::IDC_DAY_OF_WEEK, day);
            EXPECT_EQ(day, "0");
            EXPECT_EQ(page->m_plotToolPath, CString(work.path() + "/EXE/Zembrik.exe"));
            EXPECT_EQ(page->m_reportTemplatePath, CString(work.path() + "/Config/Static_report.xlsx"));
            EXPECT_EQ(page->m_fileList.GetHeaderCtrl()->GetItemCount(), 4);
            EXPECT_EQ(page->m_fileList.GetColumnWidth(3), 350);
            EXPECT_NE(page->m_fileList.GetExtendedStyle() & LVS_EX_GRIDLINES, 0u);
            dialog.DestroyWindow();
        }
        EXPECT_EQ(::chdir(before.c_str()), 0);
        // The table is kept outside the dialog and would otherwise carry over into the next case.
        ClearRealValueTable();
    }
}

}  // namespace
