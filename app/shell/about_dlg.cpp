/*
 * Shows the documentation address and opens it in an outside program. The address and the command
 * are worked out again from the environment at each use, so the dialog keeps no state of its own.
 */
#include "app/shell/about_dlg.h"

#include <cstdlib>

#include "app/resources/templates.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/ui/user_dialogs.h"

namespace {
constexpr int IDC_DOCUMENT = 1128;
constexpr int IDC_GOTO_DOCUMENT = 1087;
}  // namespace

std::string DocumentAddress() {
    const char* setting = std::getenv("QUORVIX_DOCUMENT_ADDRESS");
    // An empty setting counts as unset.
    return setting && *setting ? setting : kDefaultDocumentAddress;
}

std::vector<std::string> DocumentOpenerCommand(const std::string& address) {
    const char* setting = std::getenv("QUORVIX_DOCUMENT_OPENER");
    // The setting is one program name, not a command line: it isn't split at spaces, so it can't
    // carry options.
    if (setting && *setting) return {setting, address};
    // The desktop's default opener, looked up on the PATH (no shell).
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // For "/a:/b" (length 5) start goes 0, 3, 6 and the loop ends. After a trailing colon start
    // equals the length, which substr accepts and returns as an empty folder.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = platform::joinPath(folder, "xdg-open");
            if (platform::fileExists(candidate)) return {candidate, address};
        }
        start = end + 1;
    }
    // Empty tells the caller that there is nothing to start.
    return {};
}

CAboutDlg::CAboutDlg() : CDialog(resources::IDD_ABOUTBOX, nullptr) {}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_BN_CLICKED(IDC_GOTO_DOCUMENT, &CAboutDlg::OnGoToDocument)
END_MESSAGE_MAP()

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_DOCUMENT, DocumentAddress().c_str());
    return TRUE;
}

void CAboutDlg::OnGoToDocument() {
    const std::vector<std::string> command = DocumentOpenerCommand(DocumentAddress());
    // The opener and the viewer it leaves are the person's, not a run's: a
    // later stop leaves them alone.
    platform::StartOptions options;
    options.partOfRun = false;
    platform::ProcessHandle opener =
        command.empty() ? platform::ProcessHandle() : platform::StartProgram(command, options);
    // Covers both cases: no opener found, and one that failed to start.
    if (!opener.started())
        AfxMessageBox("IE Address Error, you need to copy the link to your browser to get document");
}
