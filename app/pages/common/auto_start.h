// How a page takes its command line and how a page that an automatic run
// starts ("<program> -RS -PATH <folder>", "-CT -PATH <folder>") lists the
// logs the folder's auto-test configuration names.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/auto_test_config.h"
#include "platform/ui/cwnd.h"
#include "platform/ui/window_model.h"

namespace pages {

// The program's command line, program first, into `words`; the count of
// words taken (at most N: later ones are left out).
template <std::size_t N>
int CopyCommandLine(CString (&words)[N]) {
    int count = 0;
    for (const std::string& word : platform::CommandLineWords()) {
        if (count == static_cast<int>(N)) break;
        words[count++] = word.c_str();
    }
    return count;
}

// Whether `folder` holds an auto-test configuration (its "filelist.ini").
bool HasAutoTestConfiguration(const CString& folder);

// The first file of the folder's auto-test configuration that is there but
// is no regular file (a FIFO, a device or a folder in its place), which is
// never read; "" when there is none.
std::string UnreadableAutoTestFile(const CString& folder);

// Whether a log name of a configuration names a file inside its test folder:
// not empty, no "/" and neither "." nor "..".
bool IsNameInsideTestFolder(const std::string& name);

// The refusal for a configured name that is not a file inside `folder`.
std::string NameOutsideTestFolderText(const std::string& name, const CString& folder);

// The refusal for a configured name that no batch line can carry whole (a
// line break in it, see batch_lines.h); empty when the name can be used.
std::string ConfiguredNameRefusal(const std::string& name);

// What an automatically started page found in its test folder.
enum class AutoStartLogs {
    Refused,       // no configuration (the page said so) or a log the page refused
    Lost,          // a file of the configuration was not read whole (the page said so): nothing of it runs
    NothingAsked,  // the configuration asks nothing of this page
    Listed,        // every configured log is in the page's list
};

// Says on standard error that the auto-test configuration of `folder` does
// not set the item `item` ("Static", "Continue", "Noise" of "mode.ini"), so
// the automatic run of that item runs nothing.
void TellNothingAsked(const char* item, const CString& folder);

// Hands every log `config` names (a path in `folder`) to `add` until it
// refuses one, which a message then names in full; `asked` is the
// configuration's flag for this page, whose item of "mode.ini" is `item` (a
// configuration that does not set it is said on standard error). A
// configuration file that is no regular file, a name that would leave the
// test folder or one that no batch line can carry, is refused (said in a message) before any log is handed on;
// a configuration file not read whole is a loss (said in a message), and no log is handed on.
AutoStartLogs ListAutoStartLogs(CWnd& page, const CAutoTestConfig& config, const CString& folder, bool asked,
                                const char* item, const std::function<bool(const CString&)>& add);

}  // namespace pages
