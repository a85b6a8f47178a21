#include "app/pages/receiver_tests/initial_batch.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pages/common/unattended.h"
#include "app/pages/receiver_tests/initial_page.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/files.h"
#include "platform/base/process.h"

namespace {

void refuse(const std::string& text) { pages::RefuseUnattendedRun(kInitialExitRefused, text); }

// "%d_%d" as sscanf reads it; a missing second number stays 0.
void ReadPair(const std::string& text, int (&pair)[2]) {
    pair[0] = pair[1] = 0;
    std::sscanf(text.c_str(), "%d_%d", &pair[0], &pair[1]);
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void SelectRow(PPSReacquisition* page, int id, int row) {
    DlgControl<CComboBox>(page, id).SetCurSel(row);
}

// One pass: the controls it sets, then a set for every log whose path holds `mark`.
void AddPass(PPSReacquisition* page, const std::vector<std::string>& logs, const char* mark, int logTypeRow,
             int processTypeRow, int onTime, int offTime, int testTimes) {
    SelectRow(page, PPSReacquisition::IDC_LOG_TYPE, logTypeRow);
    SelectRow(page, PPSReacquisition::IDC_PROCESS_TYPE, processTypeRow);
    page->SetDlgItemInt(PPSReacquisition::IDC_ON_TIME, static_cast<UINT>(onTime), TRUE);
    page->SetDlgItemInt(PPSReacquisition::IDC_OFF_TIME, static_cast<UINT>(offTime), TRUE);
    page->SetDlgItemInt(PPSReacquisition::IDC_TEST_TIMES, static_cast<UINT>(testTimes), TRUE);
    for (const std::string& log : logs) {
        if (Upper(log).find(mark) == std::string::npos) continue;
        page->SetDlgItemText(PPSReacquisition::IDC_LOG_PATH, log.c_str());
        std::snprintf(page->m_chosenPath, sizeof page->m_chosenPath, "%s", log.substr(0, 1023).c_str());
        page->OnBnClickedAdd();
    }
}

}  // namespace

void RunTestBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    PPSReacquisition* page = dialog.m_pInitial;
    if (page == nullptr) {
        refuse("the \"Initial\" page could not be set up; nothing was processed");
        return;
    }
    dialog.Wizard(page);
    const std::size_t n = args.size();
    const int firstLogType = std::atoi(args[0].c_str());
    const int secondLogType = std::atoi(args[1].c_str());
    const int chipType = std::atoi(args[2].c_str());
    // Rows outside a combo would select nothing and make sets without a type.
    if (firstLogType < 0 || firstLogType > 10 || secondLogType < 0 || secondLogType > 10) {
        refuse("the log types (arguments 1 and 2) are rows 0 to 10 of \"LogType\"");
        return;
    }
    if (chipType < 0 || chipType > 1) {
        refuse("the chip type (argument 3) is row 0 (\"N2\") or 1 (\"N1\")");
        return;
    }
    const bool heading = firstLogType == 4 || firstLogType == 5;
    int onTimes[2], offTimes[2], testTimes[2];
    ReadPair(args[3], onTimes);
    ReadPair(args[4], offTimes);
    ReadPair(args[5], testTimes);

    // A position is read as atof reads it (a number and whatever follows);
    // a text without a number at its start is refused.
    const std::size_t positionCount = heading ? 6 : 3;
    for (std::size_t i = 6; i < 6 + positionCount; ++i) {
        char* end = nullptr;
        const double value = std::strtod(args[i].c_str(), &end);
        if (end == args[i].c_str()) {
            refuse("argument " + std::to_string(i + 1) + " \"" + args[i] + "\" is not a number");
            return;
        }
        const std::string outOfRange = pages::PositionArgumentRefusal(static_cast<int>((i - 6) % 3), value, i + 1, args[i]);
        if (!outOfRange.empty()) {
            refuse(outOfRange);
            return;
        }
    }
    page->m_lat1 = std::atof(args[6].c_str());
    page->m_lon1 = std::atof(args[7].c_str());
    page->m_height1 = std::atof(args[8].c_str());
    std::size_t firstLog = 9;
    if (heading) {
        page->m_lat2 = std::atof(args[9].c_str());
        page->m_lon2 = std::atof(args[10].c_str());
        page->m_height2 = std::atof(args[11].c_str());
        firstLog = 12;
    }
    // The edits show the numbers as read, so that "Add", which reads the
    // controls back, takes exactly them.
    page->UpdateData(FALSE);
    // Logs are taken from the working folder now (the batch files "cd"
    // elsewhere); each must be a regular file.
    std::vector<std::string> logs;
    for (std::size_t i = firstLog; i + 1 < n; ++i) {
        logs.push_back(pages::AbsoluteArgumentPath(args[i]));
        if (!platform::fileExists(logs.back())) {
            refuse("the log \"" + args[i] + "\" is no regular file");
            return;
        }
    }
    page->m_asciiSet = 1;
    page->m_batchFlag = 1;
    SelectRow(page, PPSReacquisition::IDC_CHIP_TYPE, chipType);
    AddPass(page, logs, "TTFF", firstLogType, 0, onTimes[0], offTimes[0], testTimes[0]);
    page->CheckDlgButton(PPSReacquisition::IDC_REPORT, 1);
    AddPass(page, logs, "REA", secondLogType, 1, onTimes[1], offTimes[1], testTimes[1]);
    page->m_batchFlag = 1;
    page->OnBnClickedProcess();
}
