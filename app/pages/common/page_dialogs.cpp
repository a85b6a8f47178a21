#include "app/pages/common/page_dialogs.h"

#include "platform/ui/user_dialogs.h"

namespace pages {

std::string BrowseForFolder(const char* title) {
    BROWSEINFO info;
    info.hwndOwner = nullptr;
    info.lpszTitle = title;
    info.ulFlags = BIF_EDITBOX;
    LPITEMIDLIST item = SHBrowseForFolder(&info);
    if (item == nullptr) return {};
    char folder[1024] = {};
    const BOOL found = SHGetPathFromIDListEx(item, folder, sizeof folder);
    CoTaskMemFree(item);
    return found ? std::string(folder) : std::string();
}

std::string RunProblemsText(const std::vector<std::string>& problems) {
    std::string text = "The run finished, but:";
    for (const std::string& problem : problems) text += "\n" + problem;
    return text;
}

}  // namespace pages
