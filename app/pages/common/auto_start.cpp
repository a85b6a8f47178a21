/*
 * Decides whether an automatic run may start from a test folder and hands the logs its
 * configuration names to the page. ListAutoStartLogs drives the rest: it checks the configuration
 * files, then the loss noted while the configuration was read, then the page's own flag, then
 * every name, and only after that calls the page's add function. Each stop returns its own kind of
 * result, having told the reason in a message box or, when nothing was asked, on standard error.
 */
#include "app/pages/common/auto_start.h"

#include <cstdio>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/unattended.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace pages {

bool HasAutoTestConfiguration(const CString& folder) {
    return platform::fileExists(platform::joinPath(CAutoTestConfig::ConfigFolder(folder).str(), "filelist.ini"));
}

std::string UnreadableAutoTestFile(const CString& folder) {
    static constexpr const char* kConfigurationFiles[] = {"filelist.ini", "mode.ini", "realvalue.ini"};
    const std::string config = CAutoTestConfig::ConfigFolder(folder).str();
    for (const char* name : kConfigurationFiles) {
        const std::string path = platform::joinPath(config, name);
        // A missing file is passed over here; only something that exists under the name without
        // being a regular file is returned.
        if (platform::pathExists(path) && !platform::fileExists(path)) return path;
    }
    return {};
}

bool IsNameInsideTestFolder(const std::string& name) {
    // Since no "/" is allowed, only the two dot names could still lead out of the folder:
    // "run1.log" and "..a" pass, "sub/run1.log" does not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string NameOutsideTestFolderText(const std::string& name, const CString& folder) {
    return "The auto-test configuration names \"" + name + "\", which is no file of the test folder " + folder.str();
}

std::string ConfiguredNameRefusal(const std::string& name) {
    return BatchPathRefusalText("The auto-test configuration names", name);
}

void TellNothingAsked(const char* item, const CString& folder) {
    // Made absolute so that the message names the full path even when the folder was given
    // relative to the working directory.
    const CString absolute(AbsoluteArgumentPath(folder.str()));
    const std::string mode = platform::joinPath(CAutoTestConfig::ConfigFolder(absolute).str(), "mode.ini");
    std::fprintf(stderr, "quorvix: the auto-test configuration %s does not set the %s item (\"%s,1\"): nothing of it "
                 "was run\n", mode.c_str(), item, item);
    std::fflush(stderr);
}

AutoStartLogs ListAutoStartLogs(CWnd& page, const CAutoTestConfig& config, const CString& givenFolder, bool asked,
                                const char* item, const std::function<bool(const CString&)>& add) {
    const CString folder(AbsoluteArgumentPath(givenFolder.str()));
    // Must precede the test for a configuration: a folder in the place of filelist.ini also fails
    // fileExists and would be reported as no configuration at all.
    if (const std::string unreadable = UnreadableAutoTestFile(folder); !unreadable.empty()) {
        page.MessageBox((unreadable + " is not a regular file").c_str());
        return AutoStartLogs::Refused;
    }
    if (!HasAutoTestConfiguration(folder)) {
        page.MessageBox(("No auto-test configuration in " + folder).GetString());
        return AutoStartLogs::Refused;
    }
    if (!config.m_readLoss.empty()) {
        page.MessageBox(config.m_readLoss.c_str());
        return AutoStartLogs::Lost;
    }
    // Comes after the checks above, so a broken configuration is reported even to a page it asks
    // nothing of.
    if (!asked) {
        TellNothingAsked(item, folder);
        return AutoStartLogs::NothingAsked;
    }
    // All names are checked before the first one is added, so a bad last name leaves the page's
    // list untouched.
    for (int i = 0; i < config.m_fileCount; ++i) {
        if (!IsNameInsideTestFolder(config.m_fileNames[i].str())) {
            page.MessageBox(NameOutsideTestFolderText(config.m_fileNames[i].str(), folder).c_str());
            return AutoStartLogs::Refused;
        }
        if (const std::string refusal = ConfiguredNameRefusal(config.m_fileNames[i].str()); !refusal.empty()) {
            page.MessageBox(refusal.c_str());
            return AutoStartLogs::Refused;
        }
    }
    for (int i = 0; i < config.m_fileCount; ++i) {
        const std::string log = platform::joinPath(folder.str(), config.m_fileNames[i].str());
        // A refusal here does not take back earlier logs: if the third is refused, the first two
        // have already been handed to the page. With a file count of 0 nothing is added and the
        // result is still Listed.
        if (!add(CString(log))) {
            page.MessageBox(CannotListLogText(log).c_str());
            return AutoStartLogs::Refused;
        }
    }
    return AutoStartLogs::Listed;
}

}  // namespace pages
