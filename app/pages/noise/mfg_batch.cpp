#include "app/pages/noise/mfg_batch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pages/common/unattended.h"
#include "app/pages/noise/noise_page.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/process.h"

namespace {

void refuse(const std::string& text, int status) { pages::RefuseUnattendedRun(status, text); }

bool ReadNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end != text.c_str() && *end == '\0';
}

}  // namespace

void RunMfgBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    GenNoise* page = dialog.m_pNoise;
    if (page == nullptr || !page->SetUpComplete) {
        refuse("the \"Noise\" page could not be set up (is EXE/Vimbrel.exe there?); nothing was processed",
               kNoiseExitProgramMissing);
        return;
    }
    // Arguments 4 and 9 to 13 are numbers.
    double numbers[6] = {};
    const std::size_t numbered[6] = {3, 8, 9, 10, 11, 12};
    for (int i = 0; i < 6; ++i) {
        if (!ReadNumber(args[numbered[i]], numbers[i])) {
            refuse("argument " + std::to_string(numbered[i] + 1) + " \"" + args[numbered[i]] + "\" is not a number",
                   kNoiseExitRefused);
            return;
        }
    }
    page->SetDlgItemText(GenNoise::IDC_GOLDEN_PATH, args[0].c_str());
    page->SetDlgItemText(GenNoise::IDC_MFG_FOLDER, args[1].c_str());
    page->GoldenPath = args[0].c_str();
    page->MfgFolder = args[1].c_str();
    page->BoardText = args[2].c_str();
    page->ElevationMask = numbers[0];
    const int thresholds[4] = {GenNoise::IDC_SUB_SAT_NUM, GenNoise::IDC_SUB_OBS_NUM, GenNoise::IDC_SUB_MAX_CNO,
                               GenNoise::IDC_SUB_TOTAL_CNO};
    for (int i = 0; i < 4; ++i) page->SetDlgItemText(thresholds[i], args[4 + i].c_str());
    page->RefLat = page->InitLat = numbers[1];
    page->RefLon = page->InitLon = numbers[2];
    page->RefHeight = page->InitHeight = numbers[3];
    page->MfgStartOffset = static_cast<int>(numbers[4]) * 60;
    if (static_cast<int>(numbers[5]) != 0) page->CheckDlgButton(GenNoise::IDC_INS, 1);
    page->MfgBatchFlag = 1;
    page->UpdateData(FALSE);
    page->OnBnClickedMfgProcess();
}
