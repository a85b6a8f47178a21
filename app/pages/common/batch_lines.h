// The lines of the batch files the pages write (program lines, "cd", "copy",
// "del", "move"). Every path goes through here and is written in double
// quotes, so that the batch runner (platform/base/batch_runner.h) hands it to
// the program or command as one word whatever blanks, "&", "|", "%", ";" or
// leading "-" it holds. Words that are no path (program names, switches,
// numbers) are written as they stand. A line is returned without its line
// end: the pages end their lines as their files always have.
//
// A path that no batch line can carry whole never reaches a line: the writer
// puts a mark in its place (the path's refusal between two NUL bytes, which
// neither a path nor a program's argument can hold). The mark stays in every
// text the line is joined into, so no caller can lose it, and WriteBatchFile
// refuses a text that holds one before anything is written: such a line is
// never written, nor run.
#pragma once

#include <string>
#include <string_view>

namespace pages {

// Why `path` cannot be carried whole by a batch line, empty when it can. A
// carriage return or a line feed breaks the line whatever quotes surround it,
// and a double quote followed by a blank or a tab ends the runner's quoted
// word early; either would hand a program a split name, so such a path is
// refused before any batch file is written. A NUL byte cannot reach a program
// at all.
std::string BatchPathRefusal(std::string_view path);

// The refusal of such a path: `what` "<path>" and why, with its carriage
// returns, line feeds and NUL bytes shown as \r, \n and \0; empty when the
// path can be carried.
std::string BatchPathRefusalText(std::string_view what, std::string_view path);

// `path` as a quoted batch word: "<path>"; the mark of its refusal when no
// batch line can carry it.
std::string BatchQuoted(std::string_view path);

// The refusal of the first path in the batch text `text` that no batch line
// could carry ("the path "<path>" holds ..."), empty when there is none.
std::string BatchTextRefusal(std::string_view text);

// Writes the batch file `file` in text mode (each "\n" reaches the disk as
// CR LF). Returns "" when the file holds the whole text, otherwise what
// happened, naming the file: a text that holds a path no batch line can
// carry is refused before anything is written ("Cannot write <file>: the
// path "<path>" holds ..."; no file is made or changed), and a file that
// cannot be made or written whole ("Cannot write <file>") does not stay cut.
[[nodiscard]] std::string WriteBatchFile(const std::string& file, std::string_view text);

// One batch line built from its words in order.
//   BatchLine("Caskaro.exe static yes").Path(log).Path(control).Text("   0  1  ")
// gives: Caskaro.exe static yes "<log>" "<control>"   0  1
class BatchLine {
public:
    BatchLine() = default;  // a line that begins with a path (the program's)
    explicit BatchLine(std::string_view start) : text_(start) {}

    // The path quoted, after `gap` (one blank unless said).
    BatchLine& Path(std::string_view path, std::string_view gap = " ");
    // Words that are no path, with their blanks, as they stand.
    BatchLine& Text(std::string_view text);

    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }  // NOLINT: a line is its text

private:
    std::string text_;
};

// cd "<folder>"
std::string BatchCd(std::string_view folder);
// copy "<from>" "<to>"
std::string BatchCopy(std::string_view from, std::string_view to);
// move "<from>" "<to>"
std::string BatchMove(std::string_view from, std::string_view to);
// del "<path>"
std::string BatchDel(std::string_view path);

}  // namespace pages
