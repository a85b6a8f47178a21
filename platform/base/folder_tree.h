// Deleting a whole folder tree. The walk works on open folder descriptors
// and never follows a symbolic link: a link inside the tree is removed as a
// link, whatever it points to, so nothing outside the folder is touched.
#pragma once

#include <string>

namespace platform {

// Deletes every entry of the folder, recursively, then the folder itself.
// Refuses (false, nothing deleted) an empty path, the root folder, a path
// ending in "." or "..", and a path that is itself a symbolic link or not a
// folder. True when the folder is gone afterwards; on a failure part of the
// tree may already be deleted.
bool deleteFolderTree(const std::string& path);

}  // namespace platform
