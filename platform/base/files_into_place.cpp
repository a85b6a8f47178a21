#include "platform/base/files_into_place.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/whole_read.h"

namespace platform {

namespace {

// How one file went into place, so that it can be taken back.
enum class Move {
    Added,      // nothing was under its name
    Exchanged,  // swapped with the file that was there, which now lies in `from`
    Replaced,   // the file that was there was renamed aside into `from` first
};

struct Done {
    std::string name;
    Move how;
};

// Where a replaced file waits in `from` when the file system cannot swap two
// names in one step.
std::string AsideName(const std::string& name) { return ".replaced." + name; }

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file system without the flag says so by EINVAL.
bool FlagUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

bool Undo(const std::string& from, const std::string& to, const Done& done) {
    const std::string staged = joinPath(from, done.name);
    const std::string placed = joinPath(to, done.name);
    switch (done.how) {
        case Move::Added:
            if (::renameat2(AT_FDCWD, placed.c_str(), AT_FDCWD, staged.c_str(), RENAME_NOREPLACE) == 0) return true;
            return FlagUnsupported(errno) && ::rename(placed.c_str(), staged.c_str()) == 0;
        case Move::Exchanged:
            return ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, placed.c_str(), RENAME_EXCHANGE) == 0;
        case Move::Replaced:
            return ::rename(placed.c_str(), staged.c_str()) == 0 &&
                   ::rename(joinPath(from, AsideName(done.name)).c_str(), placed.c_str()) == 0;
    }
    return false;
}

// Puts one file into place; false with errno set.
bool PutOne(const std::string& staged, const std::string& placed, const std::string& aside, bool keep,
            std::vector<Done>& done, const std::string& name) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st;
        if (::lstat(placed.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, placed.c_str(), RENAME_NOREPLACE) == 0) {
                done.push_back({name, Move::Added});
                return true;
            }
            if (errno == EEXIST) continue;  // made meanwhile: look again
            if (!FlagUnsupported(errno)) return false;
            if (::rename(staged.c_str(), placed.c_str()) != 0) return false;
            done.push_back({name, Move::Added});
            return true;
        }
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (keep) return true;
        if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, placed.c_str(), RENAME_EXCHANGE) == 0) {
            // What came out must be the file looked at, not a folder put there meanwhile.
            if (IsFolder(staged)) {
                ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, placed.c_str(), RENAME_EXCHANGE);
                errno = EISDIR;
                return false;
            }
            done.push_back({name, Move::Exchanged});
            return true;
        }
        if (errno == ENOENT) continue;  // removed meanwhile: look again
        if (!FlagUnsupported(errno)) return false;
        if (::rename(placed.c_str(), aside.c_str()) != 0) return false;
        if (::rename(staged.c_str(), placed.c_str()) != 0) {
            const int error = errno;
            ::rename(aside.c_str(), placed.c_str());
            errno = error;
            return false;
        }
        done.push_back({name, Move::Replaced});
        return true;
    }
    errno = EBUSY;
    return false;
}

}  // namespace

bool moveFilesInto(const std::string& from, const std::string& to, const std::vector<std::string>& keepExisting,
                   std::string& failure) {
    failure.clear();
    const std::optional<std::vector<FolderEntry>> entries = listFolder(from);
    if (!entries) {
        failure = "cannot read the folder " + from;
        return false;
    }
    std::vector<Done> done;
    for (const FolderEntry& entry : *entries) {
        if (entry.isFolder) continue;
        const bool keep = std::find(keepExisting.begin(), keepExisting.end(), entry.name) != keepExisting.end();
        const std::string placed = joinPath(to, entry.name);
        if (PutOne(joinPath(from, entry.name), placed, joinPath(from, AsideName(entry.name)), keep, done, entry.name))
            continue;
        failure = "cannot put " + placed + " in place: " + readErrorWords(errno);
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (!Undo(from, to, *it)) failure += "; " + joinPath(to, it->name) + " could not be taken back";
        }
        return false;
    }
    return true;
}

FileWrittenWhole::~FileWrittenWhole() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

std::FILE* FileWrittenWhole::open(const char* mode) {
    static std::atomic<unsigned> counter{0};
    std::string folder = parentPath(path_);
    if (folder.empty()) folder = ".";
    for (int attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
        const std::string temp = joinPath(folder, "." + fileName(path_) + "." + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter.fetch_add(1)));
        if (!createNewFile(temp)) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        temp_ = temp;
        file_ = openFile(temp_, mode);
        if (file_ == nullptr) return nullptr;
    }
    return file_;
}

bool FileWrittenWhole::commit() {
    if (file_ == nullptr) return false;
    bool ok = std::ferror(file_) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok || ::rename(temp_.c_str(), path_.c_str()) != 0) return false;
    temp_.clear();
    return true;
}

}  // namespace platform
