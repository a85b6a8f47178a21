#include "app/pages/nmea_kml/icon_pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <utility>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "platform/base/whole_read.h"

namespace nemakml {

namespace {

using FolderId = std::pair<unsigned long long, unsigned long long>;

bool IdOf(const std::string& path, FolderId& id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

std::string Reason(int error) { return platform::readErrorWords(error != 0 ? error : EIO); }

// `words`, where given, say why in place of the errno's (a random source that failed).
std::string CannotCopy(const std::string& from, const std::string& to, int error, const std::string& loss = "",
                       const std::string& words = "") {
    return "Cannot copy the icon picture " + from + " to " + to + ": " + (words.empty() ? Reason(error) : words) +
           (loss.empty() ? "" : "; " + loss);
}

std::function<void(const std::string&)>& FolderHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// A copy of the user's own that its mode keeps from being written: the new
// one is made beside it and takes its place by a rename (which the file's
// mode does not refuse), with the mode the copy there had.
std::string ReplaceOwnReadOnly(const std::string& from, const std::string& to, const std::string& bytes,
                               unsigned mode) {
    std::string temp, why;
    const int fd = platform::createFileBeside(to, temp, &why);
    if (fd < 0) return CannotCopy(from, to, errno, "", why);
    bool written = platform::writeAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0;
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temp.c_str(), to.c_str()) == 0) return "";
    if (written) error = errno;
    ::unlink(temp.c_str());
    return CannotCopy(from, to, error);
}

bool SameBytes(const std::string& path, const std::string& bytes) {
    const platform::WholeText there = platform::readWholeText(path);
    return there.end == platform::ReadEnd::Whole && there.bytes == bytes;
}

// A folder of pictures made here, or by another run meanwhile; false with
// errno set by the attempt to make it.
bool MakeFolder(const std::string& folder) {
    if (platform::folderExists(folder)) return true;
    if (FolderHook()) FolderHook()(folder);
    if (platform::createFolder(folder)) return true;
    const int error = errno;
    if (platform::folderExists(folder)) return true;
    errno = error;
    return false;
}

std::string CopyPicture(const std::string& from, const std::string& to) {
    const platform::WholeText source = platform::readWholeText(from);
    if (!source.opened) return "Cannot read the icon picture " + from + ": " + Reason(source.error);
    if (source.end != platform::ReadEnd::Whole)
        return platform::readLossText("icon picture", from, source.end, source.error);
    // The same picture stays (also through a link): nothing to write, whoever owns it.
    if (SameBytes(to, source.bytes)) return "";
    struct stat there {};
    if (::lstat(to.c_str(), &there) == 0 && S_ISREG(there.st_mode) && there.st_uid == ::geteuid() &&
        ::faccessat(AT_FDCWD, to.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        return ReplaceOwnReadOnly(from, to, source.bytes, there.st_mode & 07777);
    errno = 0;
    const platform::WholeCopyEnd copied = platform::copyWholeFile(from, to, true);
    if (copied.written) return "";
    const int error = errno;
    if (copied.opened && copied.read != platform::ReadEnd::Whole)
        return platform::readLossText("icon picture", from, copied.read, copied.readError);
    // Another run beside the same log may have put the same picture there
    // meanwhile (its copy went in first): that is the picture this run was
    // to make.
    if (copied.lossWords.empty() && SameBytes(to, source.bytes)) return "";
    return CannotCopy(from, to, error, copied.lossWords, copied.writeFailure);
}

std::string CopyTree(const std::string& source, const std::string& target, std::set<FolderId>& ancestors,
                     const FolderId& targetId) {
    FolderId id;
    if (!IdOf(source, id)) return "Cannot read the folder of icon pictures " + source + ": " + Reason(errno);
    // A link back into the folders above would copy forever, and the target
    // met inside the source would receive its own copy again and again.
    if (!ancestors.insert(id).second || id == targetId) return "";
    if (!MakeFolder(target))
        return "Cannot make the folder of icon pictures " + target + ": " + Reason(errno);
    const auto entries = platform::listFolder(source);
    if (!entries) return "Cannot read the folder of icon pictures " + source + ": " + Reason(errno);
    std::string loss;
    for (const platform::FolderEntry& entry : *entries) {
        const std::string from = platform::joinPath(source, entry.name);
        const std::string to = platform::joinPath(target, entry.name);
        loss = entry.isFolder ? CopyTree(from, to, ancestors, targetId) : CopyPicture(from, to);
        if (!loss.empty()) break;
    }
    ancestors.erase(id);
    return loss;
}

}  // namespace

void setPictureFolderHook(std::function<void(const std::string& folder)> hook) { FolderHook() = std::move(hook); }

std::string CopyIconPictures(const std::string& source, const std::string& target) {
    const std::string from = platform::withoutTrailingSeparator(source);
    const std::string to = platform::withoutTrailingSeparator(target);
    FolderId sourceId, targetId{~0ull, ~0ull};
    if (!IdOf(from, sourceId)) return "Cannot read the folder of icon pictures " + from + ": " + Reason(errno);
    if (!MakeFolder(to))
        return "Cannot make the folder of icon pictures " + to + ": " + Reason(errno);
    if (!IdOf(to, targetId)) return "Cannot make the folder of icon pictures " + to + ": " + Reason(errno);
    if (targetId == sourceId) return "";  // the pictures are there already
    std::set<FolderId> ancestors;
    return CopyTree(from, to, ancestors, targetId);
}

}  // namespace nemakml
