/*
 * Holds the steps the pages share for their log lists: adding logs through a dialog, splitting
 * their paths, choosing and deleting rows, and setting up columns and combos. Nothing is kept here
 * between calls; the page passes in its controls and its own row count. For a deletion RowToDelete
 * picks the row and reports why there is none, and DeleteListRow then changes only the list
 * control, so the page's arrays have to be moved up separately.
 */
#include "app/pages/common/log_list.h"

#include <vector>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/ui/user_dialogs.h"

namespace pages {

std::string LogReadProblem(const std::string& path) {
    switch (platform::checkFileToRead(path)) {
        case platform::FileToRead::Readable: return "";
        case platform::FileToRead::Missing: return "does not exist";
        case platform::FileToRead::NotRegular: return "is no regular file";
        case platform::FileToRead::Unreadable: return "cannot be read";
    }
    // Reached only for a value outside the listed cases; it counts as a failure, as an empty text
    // would mean readable.
    return "cannot be read";
}

std::string CannotReadLogText(const std::string& path) {
    const std::string problem = LogReadProblem(path);
    return "Cannot read the log " + path + ": it " + (problem.empty() ? std::string("cannot be read") : problem);
}

LogPath SplitLogPath(const std::string& full) {
    LogPath log;
    log.full = full;
    log.name = platform::fileStem(full);
    log.extension = platform::fileExtension(full);
    const std::string folder = platform::parentPath(full);
    // A bare name keeps an empty folder instead of gaining a separator. "/data/run1.log" splits
    // into "/data/", "run1" and ".log".
    log.folder = folder.empty() ? std::string() : platform::withTrailingSeparator(folder);
    return log;
}

std::string CannotListMessage(const CString& path) {
    return ("Cannot list " + path + ": the path is longer than 1023 characters or its extension longer than 9").str();
}

int FirstSelectedRow(const CListCtrl& list) {
    POSITION p = list.GetFirstSelectedItemPosition();
    return p != nullptr ? list.GetNextSelectedItem(p) : -1;
}

int RowToDelete(CWnd& page, const CListCtrl& list, int count, const char* emptyMessage, const char* noneMessage) {
    if (count == 0) {
        page.MessageBox(emptyMessage);
        return -1;
    }
    const int selected = FirstSelectedRow(list);
    // The upper bound guards the page's arrays, which hold count rows, against a selection beyond
    // them.
    if (selected < 0 || selected >= count) {
        page.MessageBox(noneMessage);
        return -1;
    }
    return selected;
}

void DeleteListRow(CListCtrl& list, int row, int count) {
    list.DeleteItem(row);
    // count is the number of rows before the deletion. With count 5 and row 1, rows 1 to 3 remain
    // below the gap and are numbered 2, 3 and 4.
    for (int i = row; i < count - 1; ++i) {
        CString id;
        id.Format("%d", i + 1);
        list.SetItemText(i, 0, id);
    }
}

void SetUpReportList(CListCtrl& list, std::initializer_list<ListColumn> columns) {
    // Adds to the styles already set instead of replacing them.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    int column = 0;
    for (const ListColumn& c : columns) list.InsertColumn(column++, c.heading, LVCFMT_LEFT, c.width);
}

void FillCombo(CComboBox& combo, std::span<const char* const> rows) {
    combo.ResetContent();
    for (const char* row : rows) combo.AddString(row);
    combo.SetCurSel(0);
}

void OpenLogFiles(CWnd* owner, const char* defaultExtension, DWORD flags, const char* filter,
                  std::size_t bufferSize, const std::function<bool(const CString&)>& add) {
    CFileDialog dialog(TRUE, defaultExtension, nullptr, flags, filter, owner);
    // The dialog writes the chosen names into this buffer and GetNextPathName reads them back, so
    // it must live until the loop ends. The zero fill also means that no file name is preset.
    std::vector<char> names(bufferSize, '\0');
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
    if (dialog.DoModal() != IDOK) return;
    // GetNextPathName moves p on and makes it null after the last name, which ends the loop.
    for (POSITION p = dialog.GetStartPosition(); p;) {
        if (!add(dialog.GetNextPathName(p))) break;
    }
}

}  // namespace pages
