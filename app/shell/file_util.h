// CFileUtil: path pieces, one cell of a delimited text file, counting,
// measuring, replacing and deleting lines of a text file, and the time text
// that names a run's output folders. The object holds nothing; every call
// stands alone, so pages may call it from their workers. Text files are read
// and written in Windows text mode (a written line ends in CR LF on disk).
// Paths use "/" as their separator.
#pragma once

#include <ctime>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/cstring.h"

// The clock the time texts read (the page's "%02d%02d%02d" and the batch
// modes' hour): seconds since the epoch as std::time gives them. Tests put in
// a clock of their own; null puts std::time back.
using TimeTextClock = std::time_t (*)();
void SetTimeTextClock(TimeTextClock clock);
std::time_t TimeTextNow();

// Makes the output folder of one run: `wanted` (a name formed from the time
// text) when nothing of that name exists yet, else the first free one of
// wanted + "_2", "_3", ... Each try is an exclusive create, so two runs
// started in one folder at the same time never share a folder. The folder
// made, or "" when none could be made.
std::string MakeOwnRunFolder(const std::string& wanted);

// The same for a file named by the time text ("MFGResult_143005.txt"):
// `wanted` when nothing of that name exists yet, else the first free one with
// "_2", "_3", ... before its extension ("MFGResult_143005_2.txt"), each taken
// with an exclusive create, so two runs never write into one file. The file
// made (empty), or "" when none could be made.
std::string MakeOwnRunFile(const std::string& wanted);

class CFileUtil {
public:
    CFileUtil() = default;
    ~CFileUtil() = default;

    // n > 0: the text before the n-th separator from the start (1 gives the
    // drive of "D:/logs/a.txt", "" for "/home/a.txt"); n < 0: the text after
    // the |n|-th separator from the end (-1 gives the file name). A path with
    // fewer separators than |n| is returned whole; n = 0 gives "".
    CString GetPathPart(CString path, signed char n);
    // The cell `column` (0-based) of line `row` (0-based), split at
    // `separator`, leading blanks of each cell removed; "" when the file
    // cannot be opened, row or column is negative, the line is missing or empty.
    CString ReadTableCell(CString path, int row, int column, CString separator);
    // The file as a text-mode reading in pieces of at most 1023 characters
    // gives it (each piece with its line feed, where it has one); false when
    // it could not be read whole as it was opened (nothing is given then).
    bool ReadLinePieces(CString path, std::vector<std::string>& pieces);
    // Lines that end with a line feed (read in pieces of at most 1023
    // characters, so a longer line counts once); -1 when the file cannot be
    // opened or read whole.
    std::int64_t CountLines(CString path);
    // Rewrites the file without line n (0-based); every line kept ends in
    // CR LF. The file is read whole and the rewrite goes in by the placing
    // rule of files_into_place.h (written beside it under a name of its own,
    // through a link, keeping its protection). 1 when it was rewritten or
    // there is no such file; 0 when it could not be read whole or the
    // rewrite could not be put in its place. Then `failure`, when given, says
    // why and what the file holds: "...; it is as it was", or where its
    // earlier text lies when it could not be put back.
    int DeleteLine(CString path, int n, std::string* failure = nullptr);
    // Like DeleteLine, but writes `text` in place of line n.
    int ReplaceLine(CString path, int n, CString text, std::string* failure = nullptr);
    // Characters of line n (0-based) without its line end, as read in pieces
    // of at most 1023 characters; 0 when the file is shorter, -1 when it
    // cannot be opened or read whole.
    int LineLength(CString path, int n);
    // "%02d%02d%02d" of the local hour, minute and second and a closing zero
    // (the buffer holds at least 7 bytes), read from TimeTextNow().
    void GetTimeStamp(char* buffer);

    // Deletes every file and subfolder of the folder, then the folder; 1 when
    // it is gone, 0 when not. Symbolic links inside are removed as links and
    // never followed; "" and "/" (and a folder that is itself a link) are refused.
    int DeleteFolderTree(CString folder);
    // Copies the file into the folder under its own name (replacing a file of
    // that name); TRUE when the copy is complete.
    BOOL CopyFileToFolder(CString file, CString folder);
    // 0 when the file exists, -1 when not.
    int FileExists(CString path);
    // Replaces the text of cell `column` of line `row` (both 0-based) with
    // `text`, keeping everything around it (the blanks after each separator
    // too), and rewrites the line through ReplaceLine. 1; -1 row negative,
    // -2 column negative, -3 the file has fewer than row + 1 lines (or cannot
    // be read), -4 the line has no cell `column`; 0 when ReplaceLine gave 0.
    int WriteTableCell(CString path, int row, int column, CString separator, CString text);
    // Rewrites the file without its empty lines (a line feed that starts the
    // file or follows another is dropped). 1 or 0 (and `failure`) as
    // DeleteLine gives them.
    int RemoveBlankLines(CString path, std::string* failure = nullptr);
    // Takes a text and returns 1; it does nothing with it.
    int IgnoreText(CString text);
    // Appends the text at the end of the file; 1, or 0 when it cannot be opened.
    int AppendText(CString path, CString text);
    // 1 when the value lies within +-0.000001 or has no fraction, else 0.
    int IsWholeNumber(float value);
    // x rounded half up to `digits` decimals; negative digits return x.
    double RoundTo(double x, int digits);
};
