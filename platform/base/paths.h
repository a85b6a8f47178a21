// Path pieces. Paths use "/" as the only separator (a backslash is an ordinary
// character of a file name on this system). Plain text functions: nothing
// here touches the disk.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr bool isPathSeparator(char c) { return c == '/'; }

// a + "/" + b, without doubling a separator that a already ends with.
// An empty a gives b unchanged.
std::string joinPath(std::string_view a, std::string_view b);

// Everything before the last separator ("dir/sub/f.txt" -> "dir/sub");
// empty when the path holds no separator; "/" for "/f.txt".
std::string parentPath(std::string_view path);

// The folder of the loaded library (or program) that holds `address`, a
// function of it; "." when the loader cannot tell. Libraries that load a
// module from beside themselves find it there.
std::string folderOfLoadedFile(const void* address);

// Everything after the last separator ("dir/f.txt" -> "f.txt").
std::string fileName(std::string_view path);

// The file name without its last extension ("a/b.c.ASC" -> "b.c").
std::string fileStem(std::string_view path);

// The last extension with its dot ("b.ASC" -> ".ASC"); empty when none.
std::string fileExtension(std::string_view path);

// Removes one trailing separator (not the root "/" itself).
std::string withoutTrailingSeparator(std::string_view path);

// Adds a "/" unless the path already ends with a separator or is empty.
std::string withTrailingSeparator(std::string_view path);

// Turns every "\" into "/".
std::string toSlashes(std::string_view path);

}  // namespace platform
