/*
 * Cuts and joins paths as text, and asks the loader which file holds an address. lastSeparator()
 * finds the cut: parentPath() keeps what precedes it, fileName() what follows, and fileStem() and
 * fileExtension() split that name at its last dot.
 */
#include "platform/base/paths.h"

#include <dlfcn.h>

namespace platform {

namespace {

std::string_view::size_type lastSeparator(std::string_view path) {
    // The unsigned `i` stays one past the character examined, so the loop ends at 0 without
    // wrapping; "a/b" returns 1.
    for (auto i = path.size(); i > 0; --i) {
        if (isPathSeparator(path[i - 1])) return i - 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::string joinPath(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    std::string out(a);
    // Leading separators of `b` are dropped too: "a/" and "//b" give "a/b".
    if (!isPathSeparator(out.back())) out += '/';
    while (!b.empty() && isPathSeparator(b.front())) b.remove_prefix(1);
    out += b;
    return out;
}

std::string parentPath(std::string_view path) {
    auto pos = lastSeparator(path);
    if (pos == std::string_view::npos) return {};
    // The general cut would give "" here, which means no separator.
    if (pos == 0) return "/";
    return std::string(path.substr(0, pos));
}

std::string folderOfLoadedFile(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return ".";
    std::string folder = parentPath(info.dli_fname);
    return folder.empty() ? std::string(".") : folder;
}

std::string fileName(std::string_view path) {
    auto pos = lastSeparator(path);
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string fileStem(std::string_view path) {
    std::string name = fileName(path);
    auto dot = name.rfind('.');
    // A leading dot starts no extension: ".profile" is all stem. fileExtension() uses the same
    // test, so stem plus extension rebuilds the name.
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

std::string fileExtension(std::string_view path) {
    std::string name = fileName(path);
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot);
}

std::string withoutTrailingSeparator(std::string_view path) {
    // Only one goes: "a//" becomes "a/".
    if (path.size() > 1 && isPathSeparator(path.back())) path.remove_suffix(1);
    return std::string(path);
}

std::string withTrailingSeparator(std::string_view path) {
    std::string out(path);
    if (!out.empty() && !isPathSeparator(out.back())) out += '/';
    return out;
}

std::string toSlashes(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

}  // namespace platform
