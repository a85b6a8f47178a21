#include "app/pages/accuracy/static_batch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pages/accuracy/reference_positions.h"
#include "app/pages/accuracy/static_page.h"
#include "app/pages/common/unattended.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/process.h"

namespace {

void refuse(const std::string& text) { pages::RefuseUnattendedRun(kStaticExitRefused, text); }

// A number at the start of the text, read as atof reads it (leading blanks
// skipped, anything after the number ignored); false when the text does not
// begin with a number.
bool ReadNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str();
}

}  // namespace

void RunStaticBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    llherroRTKStatic* page = dialog.m_pStatic;
    if (page == nullptr || !page->m_setUpComplete) {
        refuse("the \"Static\" page could not be set up; nothing was processed");
        return;
    }
    if (!page->m_realValueFileReady) {
        refuse("no readable and writable " + page->m_realValuePath.str() + "; nothing was processed");
        return;
    }
    const std::size_t n = args.size();
    const std::size_t logCount = n - 8;
    // Master latitude, longitude, height, then the slave's.
    double position[6] = {};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string& text = args[logCount + i];
        if (accuracy::HoldsMarkedText(text)) {
            refuse("Please click transfer button, transfer the value to original (argument " +
                   std::to_string(logCount + i + 1) + ": \"" + text + "\")");
            return;
        }
        if (!ReadNumber(text, position[i])) {
            refuse("argument " + std::to_string(logCount + i + 1) + " \"" + text + "\" is not a number");
            return;
        }
        const std::string outOfRange =
            pages::PositionArgumentRefusal(static_cast<int>(i % 3), position[i], logCount + i + 1, text);
        if (!outOfRange.empty()) {
            refuse(outOfRange);
            return;
        }
    }
    page->m_masterLat = position[0];
    page->m_masterLon = position[1];
    page->m_masterHeight = position[2];
    page->m_slaveLat = position[3];
    page->m_slaveLon = position[4];
    page->m_slaveHeight = position[5];

    const int boardType = static_cast<int>(std::atof(args[n - 2].c_str()));
    DlgControl<CComboBox>(page, llherroRTKStatic::IDC_BOARD_TYPE).SetCurSel(boardType);
    page->OnSelectBoardType();
    for (std::size_t i = 0; i < logCount; ++i) {
        if (!page->AddLogFile(CString(args[i]))) {
            refuse("cannot list the log \"" + args[i] + "\"");
            return;
        }
    }
    page->m_batchMode = 1;
    std::snprintf(page->m_timeText, sizeof page->m_timeText, "%s", BatchTimeText().GetString());
    page->CheckDlgButton(llherroRTKStatic::IDC_REPORT, 1);
    // "Process" reads the controls back: they must show the positions given here.
    page->UpdateData(FALSE);
    page->OnProcess();
}
