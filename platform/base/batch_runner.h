// Runs the batch files that the pages write, without a command interpreter.
//
// The runner understands the line shapes the pages write and nothing else:
//   - a drive line such as "C:" (ignored) and empty lines;
//   - "cd <folder>" or "cd "<folder>"" (also "chdir"), relative to the current folder;
//   - "copy <from> <to>" and "move <from> <to>" (overwrite; an unquoted <from>
//     may hold the wildcards * and ? in its file name: files of any folder for
//     copy, of the current folder for move); "copy <from>" copies into the
//     current folder;
//   - "del <pattern>..." for files of the current folder, or of the folder a
//     path names ("del "D:/a b/JPG/x.txt""; wildcards in the file name only);
//     a quoted path names the one file of that name, "*" and "?" included, so
//     a path the pages quote never matches other files;
//     the switches /s, /q, /f and /p are taken and change nothing (no
//     subfolder is visited);
//   - "exit" or "exit <status>";
//   - a program line: words split at blanks, a word that begins with a double
//     quote runs to the next double quote that is followed by a blank or a line
//     end (so paths may hold blanks, quotes and even line feeds). The first
//     word is the program, taken as a path when it holds a "/" and otherwise
//     from the current folder (the PATH is not searched); it is started
//     directly with the other words as its arguments and waited for.
// Nothing is ever expanded: "%", "$", backticks and the like reach the
// programs literally. A line of any other shape (echo, set, redirections,
// pipes, "&", unknown commands ...) is not run and is reported; so is an
// unclosed quote. A line that holds a NUL byte is reported and ends the
// batch: no line of it runs from there on. After a failed "cd" no "del", "move", "copy" or program line
// runs until a "cd" succeeds (they would act in the wrong folder). A "copy"
// whose wildcards match no file has failed and is reported, as is one whose
// file is not there, or is not read whole as it was opened (its target is
// then left as it was: a copy is put in place whole or not at all); a "move" whose wildcards match nothing does nothing.
// A program line whose program is the target of a copy or move that failed
// (its source not there or not read whole) is not started and is reported:
// it would run an earlier file, or none. The target is known as a file, not
// by its spelling: its absolute path without "." and ".." steps, and its
// device and inode where it exists, so "Tool.exe", "./Tool.exe", an absolute
// path or one through a linked folder are all caught. A later good copy or
// move to the same file clears it.
// Command words are matched without regard to case, as the pages' files expect.
// Once a stop is requested (stop_request.h) the program being waited for is
// ended and no further line runs; the status is then the ended program's
// (128 + the signal), or 1 when none was running.
//
// Reported problems go to standard error (unless switched off) and into the
// result. The status of a run is the number given to "exit", else 1 when any
// line was not run or failed, else the exit status of the first program that
// ended with a status other than 0 (0 when every program ended with 0, or
// none ran): a later program that ends well does not hide an earlier failure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/process.h"

namespace platform {

struct BatchOptions {
    // Folder the batch starts in; empty = this process's current folder.
    std::string workingFolder;
    bool reportToStandardError = true;
};

struct BatchResult {
    int status = 0;
    // One text per line that was not run or failed: "line <n>: <what>".
    std::vector<std::string> problems;
};

// Runs batch text that is already in memory (line ends LF).
BatchResult RunBatchText(std::string_view text, const BatchOptions& options = {});

// Reads a batch file as the pages wrote it (CR LF line ends become LF) and
// runs it. A file that cannot be read, or is not read whole as it was opened
// (a read that fails partway, a file that changes while it is read), gives
// status -1 and one problem, and none of its lines runs.
BatchResult RunBatchFile(const std::string& path, const BatchOptions& options = {});

// Starts a batch file in a worker of its own and returns at once, like
// starting a program; wait() on the handle gives the batch's status. A file
// that cannot be read, or is not read whole (said on standard error), gives
// a handle that is not started.
ProcessHandle StartBatchFile(const std::string& path, const BatchOptions& options = {});

}  // namespace platform
