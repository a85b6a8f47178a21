#include "app/pages/common/auto_start.h"

#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace pages {

bool HasAutoTestConfiguration(const CString& folder) {
    return platform::fileExists(platform::joinPath(CAutoTestConfig::ConfigFolder(folder).str(), "filelist.ini"));
}

AutoStartLogs ListAutoStartLogs(CWnd& page, const CAutoTestConfig& config, const CString& folder, bool asked,
                                const std::function<bool(const CString&)>& add) {
    if (!HasAutoTestConfiguration(folder)) {
        page.MessageBox(("No auto-test configuration in " + folder).GetString());
        return AutoStartLogs::Refused;
    }
    if (!asked) return AutoStartLogs::NothingAsked;
    for (int i = 0; i < config.m_fileCount; ++i) {
        if (!add(CString(platform::joinPath(folder.str(), config.m_fileNames[i].str())))) return AutoStartLogs::Refused;
    }
    return AutoStartLogs::Listed;
}

}  // namespace pages
