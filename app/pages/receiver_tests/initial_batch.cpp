#include "app/pages/receiver_tests/initial_batch.h"

#include <cctype>
#include <string>

#include "app/pages/common/log_list.h"
#include "app/pages/common/run_arguments.h"
#include "app/pages/common/unattended.h"
#include "app/pages/receiver_tests/initial_page.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/process.h"

namespace {

void refuse(const std::string& text) { pages::RefuseUnattendedRun(kInitialExitRefused, text); }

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
        page->m_chosenPath = log;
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
    // Rows outside a combo would select nothing and make sets without a type.
    const auto firstLogType = pages::ReadWholeNumber(1, args[0], 0, 10, "\"LogType\" row of the TTFF pass");
    const auto secondLogType = pages::ReadWholeNumber(2, args[1], 0, 10, "\"LogType\" row of the REACQ pass");
    const auto chipType = pages::ReadWholeNumber(3, args[2], 0, 1, "\"ChipType\" row");
    // On times, off times and test counts, the TTFF pass's first.
    const auto onTimes = pages::ReadOnOffPair(4, args[3], "pair of on times");
    const auto offTimes = pages::ReadOnOffPair(5, args[4], "pair of off times");
    const auto testTimes = pages::ReadOnOffPair(6, args[5], "pair of test counts");
    for (const std::string* refusal : {&firstLogType.refusal, &secondLogType.refusal, &chipType.refusal,
                                       &onTimes.refusal, &offTimes.refusal, &testTimes.refusal}) {
        if (!refusal->empty()) {
            refuse(*refusal);
            return;
        }
    }
    const bool heading = firstLogType.value == 4 || firstLogType.value == 5;

    // A position is read as atof reads it (a number and whatever follows);
    // a text without a number at its start is refused.
    const std::size_t positionCount = heading ? 6 : 3;
    double position[6] = {};
    for (std::size_t i = 0; i < positionCount; ++i) {
        const auto read =
            pages::ReadPositionPart(pages::PositionPartAt(i), 7 + i, args[6 + i], pages::NumberText::Leading);
        if (!read.ok()) {
            refuse(read.refusal);
            return;
        }
        position[i] = read.value;
    }
    page->m_lat1 = position[0];
    page->m_lon1 = position[1];
    page->m_height1 = position[2];
    std::size_t firstLog = 9;
    if (heading) {
        page->m_lat2 = position[3];
        page->m_lon2 = position[4];
        page->m_height2 = position[5];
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
        if (const std::string problem = pages::LogReadProblem(logs.back()); !problem.empty()) {
            refuse("the log \"" + logs.back() + "\" " + problem);
            return;
        }
    }
    page->m_asciiSet = 1;
    page->m_batchFlag = 1;
    SelectRow(page, PPSReacquisition::IDC_CHIP_TYPE, chipType.value);
    AddPass(page, logs, "TTFF", firstLogType.value, 0, onTimes.value[0], offTimes.value[0], testTimes.value[0]);
    page->CheckDlgButton(PPSReacquisition::IDC_REPORT, 1);
    AddPass(page, logs, "REA", secondLogType.value, 1, onTimes.value[1], offTimes.value[1], testTimes.value[1]);
    page->m_batchFlag = 1;
    page->OnBnClickedProcess();
}
