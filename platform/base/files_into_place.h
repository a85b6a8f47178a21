// Putting the files a run made in a folder of its own (beside their
// destination, on the same file system) into the folder a later run reads
// them from: all of them or none, so that a reader never finds some of one
// run's files among another run's.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Moves every entry of `from` that is no folder into the existing folder
// `to` under its own name, replacing a file of that name there, except the
// names of `keepExisting` that `to` holds already (those stay in `from`).
// Each file is renamed into place, so a reader of `to` sees the old file or
// the new one, never a part; a replaced file is kept in `from` (under its
// name) until every move is made. When a move fails (a folder stands in
// `to` under one of the names, the system refuses a rename), the moves made
// are undone, `to` holds what it held, and the reason is in `failure`
// (false). The caller removes `from` afterwards, whatever the result.
bool moveFilesInto(const std::string& from, const std::string& to, const std::vector<std::string>& keepExisting,
                   std::string& failure);

// A file that a later run reads, written under a name of its own beside it
// (".<name>.<process>-<n>", made exclusively) and put in its place by one
// rename once every byte was written: a reader finds the earlier file or the
// whole new one, never a cut one. Without commit() the new file is removed
// and the earlier one stays.
class FileWrittenWhole {
public:
    explicit FileWrittenWhole(std::string path) : path_(std::move(path)) {}
    ~FileWrittenWhole();
    FileWrittenWhole(const FileWrittenWhole&) = delete;
    FileWrittenWhole& operator=(const FileWrittenWhole&) = delete;

    // A stream opened as platform::openFile opens `mode` ("w", "wb"), onto
    // the new file; null when it cannot be made.
    std::FILE* open(const char* mode);
    // Closes the stream; true when every write reached the file and it was
    // put in place of the path.
    bool commit();
    // The new file's own name while it is written (empty before open()).
    const std::string& writtenPath() const { return temp_; }

private:
    std::string path_;
    std::string temp_;
    std::FILE* file_ = nullptr;
};

}  // namespace platform
