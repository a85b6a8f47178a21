// File helpers of the extraction and the pages: the opener of table files
// with its console message, path pieces, the folder test and the folder-tree
// copy. Paths use "/" where the old tools used "\".
#pragma once

#include <cstdio>
#include <string>

// Opens a table or log: mode 1 for writing ("wb", created or emptied),
// mode 0 for reading ("rb"), any other mode for appending ("ab"). The stream
// (or null) is stored in `stream`; the caller closes it. On failure two lines
// go to standard output: "Cannot open write  file:\n" (or "Cannot open  read
// file:\n", "Cannot open  append  file:\n") and "***   " + the first 20
// characters of the path + "\n".
void OpenDataFile(int mode, const char* path, std::FILE*& stream);
void OpenDataFile(int mode, const std::string& path, std::FILE*& stream);

// A piece of a "/"-separated path. For n >= 0: the text before separator
// number (count - n), counting the separators from 0, so 1 gives the folder
// of a file, 2 the folder above, 0 the empty text (and n above the count the
// empty text). -1 gives the text after the last separator (the file name),
// -2 the text before the first one (empty for a path that starts with "/",
// and empty when there is no separator); other negative n the empty text.
std::string GetPathPiece(const std::string& path, int n);

// 1 when the path (one trailing "/" allowed) names an existing folder, else 0.
int FolderExists(const std::string& path);

// Copies every file and subfolder of `source` into `target` (created when
// missing, existing files overwritten). 1 on success; 1 at once for equal
// paths; 0 when a path is empty, the source is not a folder, the target lies
// inside the source, a folder cannot be created or listed, or a file cannot
// be copied (the copy stops there and keeps what it copied).
int CopyFolderTree(const std::string& source, const std::string& target);
