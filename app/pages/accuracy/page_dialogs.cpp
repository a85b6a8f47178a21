/*
 * Turns a choice in the folder browser into a path string; the picked item list is freed once its
 * path is read, whether or not that reading succeeded.
 */
#include "app/pages/accuracy/page_dialogs.h"

#include "platform/ui/user_dialogs.h"

namespace accuracy {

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

}  // namespace accuracy
