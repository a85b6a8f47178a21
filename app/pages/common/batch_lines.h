// The lines of the batch files the pages write (program lines, "cd", "copy",
// "del", "move"). Every path goes through here and is written in double
// quotes, so that the batch runner (platform/base/batch_runner.h) hands it to
// the program or command as one word whatever blanks, "&", "|", "%", ";" or
// leading "-" it holds. Words that are no path (program names, switches,
// numbers) are written as they stand. A line is returned without its line
// end: the pages end their lines as their files always have.
#pragma once

#include <string>
#include <string_view>

namespace pages {

// Why `path` cannot be carried whole by a batch line, empty when it can. A
// carriage return or a line feed breaks the line whatever quotes surround it,
// and a double quote followed by a blank or a tab ends the runner's quoted
// word early; either would hand a program a split name, so such a path is
// refused before any batch file is written.
std::string BatchPathRefusal(std::string_view path);

// The refusal of such a path: `what` "<path>" and why, with its carriage
// returns and line feeds shown as \r and \n; empty when the path can be
// carried.
std::string BatchPathRefusalText(std::string_view what, std::string_view path);

// `path` as a quoted batch word: "<path>".
std::string BatchQuoted(std::string_view path);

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
