// The pieces every page's log list is made of: fixed-size text rows kept in
// parallel arrays beside a report list whose first column numbers the rows,
// the list's columns, the combo boxes of row types and the file dialog that
// adds logs.
//
// The arrays stay the page's own members; these functions only walk them.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>

#include "platform/ui/controls.h"
#include "platform/ui/cwnd.h"

namespace pages {

// Copies `text` into a fixed row with its terminating zero; false (and the
// row untouched) when it does not fit.
template <std::size_t N>
bool CopyText(char (&target)[N], const std::string& text) {
    if (text.size() >= N) return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

// Row `row` of `count` leaves the parallel arrays: every later row moves up
// one place. The last row keeps what it held; the page decides what it
// becomes (EmptyTextRow for text rows).
template <typename... Row>
void MoveRowsUp(int row, int count, Row*... arrays) {
    const auto moveUp = []<typename T>(T* rows, int i) {
        if constexpr (std::is_array_v<T>) {
            std::memcpy(rows[i], rows[i + 1], sizeof rows[i]);
        } else {
            rows[i] = rows[i + 1];
        }
    };
    for (int i = row; i < count - 1; ++i) (moveUp(arrays, i), ...);
}

// Row `row` of each fixed-size text array becomes the empty text.
template <std::size_t... N>
void EmptyTextRow(int row, char (*... rows)[N]) {
    ((rows[row][0] = '\0'), ...);
}

// A listed log's path in the pieces the pages keep: the folder with its
// trailing "/" (empty for a bare name), the name without its extension and
// the extension with its dot.
struct LogPath {
    std::string full;
    std::string folder;
    std::string name;
    std::string extension;
};
LogPath SplitLogPath(const std::string& full);

// Why a listed log cannot be read, in the words every page uses: "does not
// exist", "is no regular file" (a folder, a FIFO, a device) or "cannot be
// read" (the system does not let this program read it); empty when it can
// be read. Nothing but a regular file is opened to find out, so no check
// waits.
std::string LogReadProblem(const std::string& path);

// How every mode names a log it could not read: "Cannot read the log <path>:
// it <reason>", the reason as LogReadProblem gives it now ("cannot be read"
// when the file looks readable again, as the read failed all the same).
std::string CannotReadLogText(const std::string& path);

// What a page says when a log's path or extension is too long for its texts.
std::string CannotListMessage(const CString& path);

// `log` as the page's last chosen path: path, drive (always empty: paths
// here have no drive), folder, name and extension. The page has checked
// that the path and the extension fit.
template <std::size_t P, std::size_t D, std::size_t F, std::size_t N, std::size_t E>
void KeepLastPath(const LogPath& log, char (&path)[P], char (&drive)[D], char (&folder)[F], char (&name)[N],
                  char (&extension)[E]) {
    CopyText(path, log.full);
    drive[0] = '\0';
    CopyText(folder, log.folder);
    CopyText(name, log.name);
    CopyText(extension, log.extension);
}

// `log` as one row of the page's log arrays: path, folder, name, and name
// with its extension.
template <std::size_t P, std::size_t F, std::size_t N, std::size_t X>
void KeepLogRow(const LogPath& log, char (&path)[P], char (&folder)[F], char (&name)[N], char (&nameExt)[X]) {
    CopyText(path, log.full);
    CopyText(folder, log.folder);
    CopyText(name, log.name);
    CopyText(nameExt, log.name + log.extension);
}

// The first selected row of a list; -1 when none is selected.
int FirstSelectedRow(const CListCtrl& list);

// The row a "delete one" button removes: the list's first selected row, or
// -1 once the page has said why there is none (`emptyMessage` when the list
// holds no log, `noneMessage` when no listed row is selected).
int RowToDelete(CWnd& page, const CListCtrl& list, int count, const char* emptyMessage,
                const char* noneMessage = "No item was selected!");

// Takes row `row` of `count` out of the list; the rows below it are numbered
// again from row + 1 in the first column.
void DeleteListRow(CListCtrl& list, int row, int count);

// One column of a report list: heading and width in pixels, left-aligned.
struct ListColumn {
    const char* heading;
    int width;
};

// Full-row selection and grid lines, then the columns from the left.
void SetUpReportList(CListCtrl& list, std::initializer_list<ListColumn> columns);

// The combo shows exactly `rows`, the first one chosen.
void FillCombo(CComboBox& combo, std::span<const char* const> rows);

// The file dialog that adds logs: `owner` is its parent, `bufferSize` the
// bytes it may fill with chosen names. Each chosen path goes to `add` in
// the dialog's order until `add` refuses one; nothing when it was cancelled.
void OpenLogFiles(CWnd* owner, const char* defaultExtension, DWORD flags, const char* filter,
                  std::size_t bufferSize, const std::function<bool(const CString&)>& add);

}  // namespace pages
