#include "app/pages/common/page_dialogs.h"

#include "platform/ui/user_dialogs.h"

#include <cstddef>
#include <vector>

namespace pages {

namespace {
// Far past what the system lets a path be: the buffer grows no further.
constexpr std::size_t kLongestChosenFolder = 1 << 20;
}  // namespace

std::string BrowseForFolder(const char* title) {
    BROWSEINFO info;
    info.hwndOwner = nullptr;
    info.lpszTitle = title;
    info.ulFlags = BIF_EDITBOX;
    LPITEMIDLIST item = SHBrowseForFolder(&info);
    if (item == nullptr) return {};
    // A folder deeper than the first buffer is taken whole in a larger one,
    // never given back as if the choice had been cancelled.
    std::vector<char> folder(1024);
    BOOL found = FALSE;
    while (!(found = SHGetPathFromIDListEx(item, folder.data(), static_cast<DWORD>(folder.size()))) &&
           folder.size() < kLongestChosenFolder)
        folder.resize(folder.size() * 4);
    CoTaskMemFree(item);
    return found ? std::string(folder.data()) : std::string();
}

std::string RunProblemsText(const std::vector<std::string>& problems) {
    std::string text = "The run finished, but:";
    for (const std::string& problem : problems) text += "\n" + problem;
    return text;
}

}  // namespace pages
