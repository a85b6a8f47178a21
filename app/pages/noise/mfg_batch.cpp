#include "app/pages/noise/mfg_batch.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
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
    return errno == 0 && end != text.c_str() && *end == '\0' && std::isfinite(value);
}

// Start offsets (minutes) whose seconds fit the page's integer.
constexpr double kMostOffsetMinutes = std::numeric_limits<int>::max() / 60;

}  // namespace

void RunMfgBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    GenNoise* page = dialog.m_pNoise;
    if (page == nullptr || !page->SetUpComplete) {
        refuse("the \"Noise\" page could not be set up (is EXE/Vimbrel.exe there?); nothing was processed",
               kNoiseExitProgramMissing);
        return;
    }
    // Arguments 4 to 13 are numbers (5 to 8 the thresholds, kept as texts).
    double numbers[6] = {};
    const std::size_t numbered[6] = {3, 8, 9, 10, 11, 12};
    for (std::size_t i = 3; i < 13; ++i) {
        double value = 0.0;
        if (!ReadNumber(args[i], value)) {
            refuse("argument " + std::to_string(i + 1) + " \"" + args[i] + "\" is not a number", kNoiseExitRefused);
            return;
        }
    }
    for (int i = 0; i < 6; ++i) ReadNumber(args[numbered[i]], numbers[i]);
    // The offset in whole minutes times 60 and the INS switch are integers.
    if (std::fabs(numbers[4]) > kMostOffsetMinutes) {
        refuse("argument 12 \"" + args[11] + "\" is no start offset in minutes (at most " +
                   std::to_string(static_cast<int>(kMostOffsetMinutes)) + ")",
               kNoiseExitRefused);
        return;
    }
    if (std::fabs(numbers[5]) > std::numeric_limits<int>::max()) {
        refuse("argument 13 \"" + args[12] + "\" is no INS switch (an integer)", kNoiseExitRefused);
        return;
    }
    // Taken from the working folder now: the batch files "cd" elsewhere.
    const std::string golden = pages::AbsoluteArgumentPath(args[0]);
    const std::string folder = pages::AbsoluteArgumentPath(args[1]);
    page->SetDlgItemText(GenNoise::IDC_GOLDEN_PATH, golden.c_str());
    page->SetDlgItemText(GenNoise::IDC_MFG_FOLDER, folder.c_str());
    page->GoldenPath = golden.c_str();
    page->MfgFolder = folder.c_str();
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
