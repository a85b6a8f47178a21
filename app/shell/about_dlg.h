// CAboutDlg: the program's name and version and the address of the tools'
// documentation, which "GoToDocument" opens with the desktop's default
// opener. The address and the opener are settings: the environment values
// QUORVIX_DOCUMENT_ADDRESS and QUORVIX_DOCUMENT_OPENER replace the defaults
// (kDefaultDocumentAddress; "xdg-open" found on the PATH).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

constexpr const char* kDefaultDocumentAddress = "https://quorvix.example.org/docs/tools/";

// The documentation address in use.
std::string DocumentAddress();
// The argument vector that opens `address`; empty when no opener is found.
std::vector<std::string> DocumentOpenerCommand(const std::string& address);

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    BOOL OnInitDialog() override;

protected:
    afx_msg void OnGoToDocument();
    DECLARE_MESSAGE_MAP()
};
